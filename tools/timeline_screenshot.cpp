// Saves a picture of the timeline dialog with three handles replayed on its
// own clock: one loaded from a file, shown and destroyed, one from memory
// still visible, one whose file could not be loaded.
//   pixolune-timeline-screenshot FILE.png
// Needs an X server (the make target runs it under its own Xvfb).

#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "SLMRendererBGFX/data/released_data_handles.h"
#include "SLMRendererBGFX/data/slm_data_ref.h"
#include "ui/timeline/timeline_dialog.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimerEvent>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

// A row head begins with its handle's address, of which the head column
// shows the first characters only; handles on the heap share them
// ("0X000055..."), so every row would look alike. The picture's handles live
// at addresses that differ there: 0X00001..., 0X00002..., 0X00003...
class PictureHandle : public SLMData {
public:
    // Registered under `id` and announced to the dialog, as the renderer's handles are.
    static SLMDataRef make(std::wstring fileName, uint32_t id, uint32_t issuedTime)
    {
        Start start;
        start.fileName = std::move(fileName);
        start.id = id;
        start.issuedTime = issuedTime;
        auto* handle = new PictureHandle(std::move(start));
        SLMDataRef reference(handle);
        handle->announce();
        return reference;
    }

    void releasePixelMemory() override {}
    ErrorCode clone(SLMDataRef&, bool, uint32_t, uint32_t) override { return ErrorInvalidArgument; }

    static void* operator new(size_t size)
    {
        static uintptr_t next = 0x100000000000;
        void* placed = ::mmap(reinterpret_cast<void*>(next), pages(size), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // Taken or refused: anywhere will do, the rows then only look alike.
        if (placed == MAP_FAILED)
            placed = ::mmap(nullptr, pages(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (placed == MAP_FAILED)
            throw std::bad_alloc();
        next += 0x100000000000;
        return placed;
    }
    static void operator delete(void* placed, size_t size) { ::munmap(placed, pages(size)); }

private:
    explicit PictureHandle(Start start) : SLMData(std::move(start)) {}

    static size_t pages(size_t size)
    {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        return (size + page - 1) / page * page;
    }
};

struct Step {
    int handle;
    SLMData::State state;
    uint32_t time;
};

// In time order.
const std::vector<Step> steps = {
    {0, SLMData::WaitingForProcessing, 45}, {0, SLMData::LoadingFile, 60},
    {0, SLMData::ConvertingData, 140},      {0, SLMData::ProcessingData, 170},
    {0, SLMData::WaitingForTransfer, 230},  {0, SLMData::TransferringData, 240},
    {0, SLMData::ReadyToRender, 280},       {0, SLMData::WaitingForRendering, 300},
    {1, SLMData::ProcessingData, 305},      {0, SLMData::Rendering, 310},
    {0, SLMData::WaitingToBecomeVisible, 330}, {0, SLMData::Visible, 347},
    {1, SLMData::WaitingForTransfer, 360},  {1, SLMData::TransferringData, 370},
    {1, SLMData::ReadyToRender, 400},       {1, SLMData::WaitingForRendering, 500},
    {1, SLMData::Rendering, 510},           {0, SLMData::Finished, 520},
    {1, SLMData::WaitingToBecomeVisible, 530}, {1, SLMData::Visible, 547},
    {2, SLMData::LoadingFile, 565},         {2, SLMData::Error, 600},
};
constexpr uint32_t destroyFirstAt = 640;
constexpr uint32_t pictureTime = 760;
constexpr uint32_t tickStep = 20;

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixolune-timeline-screenshot FILE.png\n");
        return 2;
    }
    uint32_t now = 0;
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr, [&now] { return int64_t(now); });
    // The ticks below are the dialog's only ones: a tick of its own timer,
    // due while a busy machine replays, would change the picture. The dialog
    // keeps a timer to stop when it goes, one that is never due here.
    dialog.killTimer(dialog.timerId);
    dialog.timerId = dialog.startTimer(24 * 60 * 60 * 1000);
    std::vector<SLMDataRef> handles = {
        PictureHandle::make(L"pattern_1.png", 1, 40),
        PictureHandle::make(L"", 2, 300),
        PictureHandle::make(L"missing.png", 3, 560),
    };
    const auto update = [&dialog] {
        QTimerEvent event(dialog.timerId);
        QApplication::sendEvent(&dialog, &event);
    };
    auto step = steps.begin();
    for (now = 0; now <= pictureTime; now += tickStep) {
        for (; step != steps.end() && step->time <= now; ++step) {
            SLMData& handle = *handles[size_t(step->handle)];
            handle.stateTimes[size_t(step->state)].store(step->time);
            handle.state.store(step->state);
        }
        if (now == destroyFirstAt) {
            handles[0].reset();
            DataHandleRegistry::release(1);
            deleteReleasedDataHandles();
        }
        update();
    }
    dialog.show();
    QApplication::processEvents();
    const QImage picture = dialog.grab().toImage();
    handles.clear();
    DataHandleRegistry::releaseAll();
    deleteReleasedDataHandles();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
