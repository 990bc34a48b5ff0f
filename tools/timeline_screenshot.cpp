// Saves a picture of the timeline dialog with three handles replayed on its
// own clock: one loaded from a file, shown and destroyed, one from memory
// still visible, one whose file could not be loaded.
//   pixolune-timeline-screenshot FILE.png
// Needs an X server (the make target runs it under its own Xvfb).

#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "SLMRendererBGFX/data/released_data_handles.h"
#include "SLMRendererBGFX/data/slm_data_bgfx.h"
#include "ui/timeline/timeline_dialog.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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
    std::vector<SLMDataRef> handles = {
        SLMDataBGFX::createFromFile(L"pattern_1.png", 1, 1.0f, 0, 40),
        SLMDataBGFX::createFromFile(L"", 2, 1.0f, 0, 300),
        SLMDataBGFX::createFromFile(L"missing.png", 3, 1.0f, 0, 560),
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
