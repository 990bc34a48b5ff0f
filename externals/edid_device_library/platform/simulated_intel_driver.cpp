// The simulated Intel driver's interface and its data blocks.

#include "simulated_gpu_vendor_driver.h"

#include "clock.h"

namespace edid::platform {
namespace {

// The list block must carry this token unless it is a size request. Every answered list request
// writes the token back.
constexpr uint32_t listToken = 0x44;
// The error reported until a request succeeds. Success sets it to 0, while the returned HRESULT
// stays comOk either way.
constexpr uint32_t intelError = 1;

} // namespace

class SimulatedGpuVendorDriver::IntelInterface : public IntelDriverInterface {
public:
    explicit IntelInterface(SimulatedGpuVendorDriver& driver)
        : driver_(driver)
    {
    }
    ~IntelInterface() override { driver_.note("intelRelease"); }

    int32_t getData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error) override
    {
        return driver_.intelGetData(block, data, error);
    }
    int32_t setData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error) override
    {
        return driver_.intelSetData(block, data, error);
    }

private:
    SimulatedGpuVendorDriver& driver_;
};
std::unique_ptr<IntelDriverInterface> SimulatedGpuVendorDriver::intelCreate(int32_t& result)
{
    note("intelCreate");
    const bool present = hasDriver(GpuVendor::intel);
    if (!present || faults_->fails("intel-create")) {
        // An absent Intel driver and the "intel-create" fault give the same result: no interface
        // and comClassNotRegistered.
        result = comClassNotRegistered;
        return nullptr;
    }
    result = comOk;
    return std::make_unique<IntelInterface>(*this);
}

int32_t SimulatedGpuVendorDriver::intelGetData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error)
{
    const DisplayState state = displays_->state();
    const std::vector<Display> intel = displaysOf(state, GpuVendor::intel);
    error = intelError;
    if (block == IntelBlock::colorSetting) {
        note("intelGetData colorSetting");
        // A buffer too short for the colour block returns comOk with the error still set.
        if (data.size() < intelColorWords)
            return comOk;
        // The loop does not stop at the first match, so every display with the requested id is
        // answered, and the last one's value remains.
        for (const Display& d : intel) {
            if (intelDisplayIdOf(d) != data[intelColorDisplayId])
                continue;
            const SimIntelDisplay* described = intelDescription(d.monitor);
            // The described delay runs on activeClock before the lock is taken, so a slow read
            // does not hold mutex_.
            if (described && described->delayMs)
                activeClock()->sleep(std::chrono::milliseconds(described->delayMs));
            std::lock_guard<std::mutex> lock(mutex_);
            const auto setting = intelColorSetting_.find(d.monitor);
            // A monitor with no stored setting reads as 2.
            data[intelColorValue] = setting == intelColorSetting_.end() ? 2 : setting->second;
            error = 0;
        }
        return comOk;
    }

    note("intelGetData displayList");
    // A size request is accepted without the token. Any other request must present listToken.
    const bool sizeRequest = data.size() >= intelListHeaderWords && data[intelListRequest] == intelSizeRequest;
    if (data.size() < intelListHeaderWords || (!sizeRequest && data[intelListToken] != listToken))
        return comOk;
    std::vector<const Display*> listed;
    for (const Display& d : intel) {
        // Only outputs that have a source in the state are listed.
        if (state.sourceOf(state.outputs[d.output].name))
            listed.push_back(&d);
    }
    data[intelListToken] = listToken;
    // The "intel-count" fault can report a count that differs from the number of entries written.
    data[intelListCount] = uint32_t(faults_->count("intel-count").value_or(int64_t(listed.size())));
    // Entries are written only while they fit. With header size H and entry size E, a buffer of H
    // + 2E words gets at most 2 entries even when more are listed, and the count still reports
    // them all.
    for (size_t e = 0; e < listed.size() && intelListHeaderWords + (e + 1) * intelEntryWords <= data.size(); ++e) {
        const SourceState* source = state.sourceOf(state.outputs[listed[e]->output].name);
        uint32_t* entry = data.data() + intelListHeaderWords + e * intelEntryWords;
        entry[intelEntryDisplayId] = intelDisplayIdOf(*listed[e]);
        entry[intelEntryWidth] = source->width;
        entry[intelEntryHeight] = source->height;
        entry[intelEntryLeft] = uint32_t(source->x);
        // The right and bottom edges are summed in 64 bits, then truncated to 32.
        entry[intelEntryLeft + 1] = uint32_t(source->x + int64_t(source->width));
        entry[intelEntryTop] = uint32_t(source->y);
        entry[intelEntryTop + 1] = uint32_t(source->y + int64_t(source->height));
    }
    error = 0;
    return comOk;
}

int32_t SimulatedGpuVendorDriver::intelSetData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error)
{
    note(block == IntelBlock::colorSetting ? "intelSetData colorSetting" : "intelSetData displayList");
    error = intelError;
    // Only the colour block can be set. A displayList set, or a short buffer, returns with the
    // error still set.
    if (block != IntelBlock::colorSetting || data.size() < intelColorWords)
        return comOk;
    for (const Display& d : displaysOf(displays_->state(), GpuVendor::intel)) {
        if (intelDisplayIdOf(d) == data[intelColorDisplayId]) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Any value is stored as given, with no range check.
            intelColorSetting_[d.monitor] = data[intelColorValue];
            error = 0;
        }
    }
    return comOk;
}

} // namespace edid::platform
