#pragma once
// "SLM Data Timeline": one row of stage bars for every data handle created
// while the dialog exists, on a common axis of one pixel per millisecond
// since the process time base, redrawn every 200 ms whether shown or not.
//
// Threads: handles are announced on the threads that build and destroy them;
// the notices only go into one list, in their order, under one mutex.
// Everything else runs on the main thread. A tick holds that mutex from
// applying the notices to the end of the bars, so a handle's destructor,
// which announces itself first, waits until the tick has stopped reading it.
// The listener list's lock is always taken before that mutex; the dialog
// holds no lock of its own while it adds or removes itself, and a tick takes
// no handle reference (dropping one could destroy the handle inside it).

#include "SLMRendererBGFX/data/slm_data_listener.h"
#include "SLMRendererBGFX/data/time_base.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class SLMRenderer;
class SLMRendererOpenGLTimelineDialogForm;
class SLMRendererOpenGLTimelineRenderWidget;
class SLMRendererOpenGLTimelineRow;

class SLMRendererOpenGLTimelineDialog : public QDialog, public SLMDataListener {
    Q_OBJECT

public:
    // Milliseconds since the process time base.
    using Clock = std::function<int64_t()>;

    SLMRendererOpenGLTimelineDialog(SLMRenderer* renderer, QWidget* parent, Clock clock = millisecondsSinceStart);
    ~SLMRendererOpenGLTimelineDialog() override;

    void dataCreated(SLMData* handle) override;
    void dataDestroyed(SLMData* handle) override;

    SLMRendererOpenGLTimelineDialogForm* ui;
    SLMRenderer* renderer;
    SLMRendererOpenGLTimelineRenderWidget* ruler;
    // In creation order; never removed.
    std::vector<SLMRendererOpenGLTimelineRow*> rows;
    int timerId = -1;
    // Where the next row goes inside rowsWidget (unscrolled).
    int nextRowY = 0;

protected:
    // The update, on every timer event.
    void timerEvent(QTimerEvent* event) override;

private:
    struct Notice {
        SLMData* handle;
        bool destroyed;
    };

    // Applies the notices in their order: a created handle gets its row, a
    // destroyed one finishes its rows. Needs noticesMutex held.
    void addPendingRows();
    void addRow(SLMData* handle);
    void finishRows(const SLMData* handle);
    // Grows every bar from the handles' time stamps. Needs noticesMutex held.
    void updateBars();
    // Rows and heads follow the vertical scroll bar.
    void placeRows();
    void updateScrollRange();

    std::mutex noticesMutex;
    std::vector<Notice> notices;
    const Clock clock;
    int firstRowY = 0;
};
