#pragma once
// What the readers of a simulated display description's statements share:
// the statement's keys and values, and the description as read so far.
// A statement that cannot be read throws StatementError with the reason.

#include "display_system.h"
#include "edid_builder.h"
#include "sim_statements.h"
#include "sim_vendor_description.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace edid::platform {

struct StatementError {
    std::string reason;
};

[[noreturn]] void fail(std::string reason);

std::string inQuotes(const std::string& text);

// The keys of one statement, taken one by one; whatever is not taken is an error.
class Keys {
public:
    explicit Keys(const SimStatement& statement);

    std::optional<std::string> take(const std::string& key);
    std::string require(const std::string& key);
    void finish() const;

private:
    std::map<std::string, std::string> values_;
};

int64_t number(const std::string& key, const std::string& text, int64_t minimum, int64_t maximum);
uint32_t hexField(const std::string& key, const std::string& text, size_t digits);
std::wstring wideText(const std::string& text);
DisplayMode mode(const std::string& text);
void expectWords(const SimStatement& s, size_t minimum, size_t maximum);

struct SimAdapter {
    Adapter adapter;
    bool luidGiven = false;
};

struct SimMonitor {
    std::string label;
    std::wstring id;
    std::wstring adapter;
    Connector connector = Connector::unknown;
    std::vector<uint8_t> edid;
    std::optional<EdidBlockSpec> generated;
    std::optional<DisplayMode> screenMode;
    int32_t x = 0;
    int32_t y = 0;
    std::optional<std::vector<DisplayMode>> modes;
    std::optional<std::vector<DisplayMode>> rawModes;
};

struct Builder {
    std::filesystem::path folder;
    std::vector<SimAdapter> adapters;
    std::vector<SimMonitor> monitors;
    std::string primary;
    SimVendorDescription vendor;
    std::vector<SimFault> faults;
    std::vector<std::string> seen; // "<keyword> <monitor>" of the statements allowed once per monitor

    SimMonitor& monitor(const std::string& label);
    bool hasAdapter(const std::wstring& name) const;
};

// The readers of the vendor-driver and fault statements.
void readDriver(const SimStatement& s, Builder& builder);
void readNvidia(const SimStatement& s, Builder& builder);
void readCustomDisplays(const SimStatement& s, Builder& builder);
void readMosaic(const SimStatement& s, Builder& builder);
void readAmd(const SimStatement& s, Builder& builder);
void readIntel(const SimStatement& s, Builder& builder);
void readWmi(const SimStatement& s, Builder& builder);
void readFault(const SimStatement& s, Builder& builder);

} // namespace edid::platform
