/*
 * Shows a live timeline of SLMData handles. The listener callbacks queue creation and destruction
 * notices under a mutex, and a 200 ms timer turns them into rows, then stretches each row's stage
 * bars to the clock. Rows and their heads are placed by hand below a ruler and moved by a separate
 * scroll bar. nextRowY tracks the content height, which both the scroll range and the placement of
 * later rows depend on.
 */
#include "timeline_dialog.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "timeline_dialog_form.h"
#include "timeline_item.h"
#include "timeline_render_widget.h"
#include "timeline_row.h"
#include "timeline_row_head.h"
#include "timeline_stage_duration.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int updateIntervalMs = 200;
constexpr int headOffsetY = 7;
constexpr int scrollStep = 40;  // one row
// Bars are placed in milliseconds since start; past about 4.6 hours they
// stop at the largest widget size instead of overflowing it.
constexpr int64_t largestWidgetSize = QWIDGETSIZE_MAX;

QString headText(const SLMData& handle)
{
    // toUpper also applies to the prefix, so the text starts with "0X" and 16 hex digits. The file
    // name and id are appended only when present.
    QString text = QStringLiteral("0x%1").arg(quintptr(&handle), 16, 16, QLatin1Char('0')).toUpper();
    if (!handle.fileName.empty())
        text += QStringLiteral(" File: ") + QString::fromStdWString(handle.fileName);
    if (const uint32_t id = handle.id())
        text += QStringLiteral(" ID: ") + QString::number(id);
    return text;
}

} // namespace

SLMRendererOpenGLTimelineDialog::SLMRendererOpenGLTimelineDialog(SLMRenderer* renderer, QWidget* parent, Clock clock)
    : QDialog(parent), ui(new SLMRendererOpenGLTimelineDialogForm), renderer(renderer), clock(std::move(clock))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    ruler = new SLMRendererOpenGLTimelineRenderWidget(ui->rulerWidget);
    // The first row starts just below the ruler's height.
    nextRowY = firstRowY = ui->rulerWidget->height();
    ui->rulerWidget->layout()->addWidget(ruler);
    // Rows scrolled upwards pass under the ruler.
    ui->rulerWidget->setAutoFillBackground(true);
    // The rows are not inside a scrolling widget, so every scroll value change moves them all
    // through placeRows.
    connect(ui->verticalScrollBar, &QScrollBar::valueChanged, this, [this] { placeRows(); });

    // Registration comes after the form is built and the timer starts last, so the first tick
    // finds the widgets in place.
    SLMDataListener::add(this);
    timerId = startTimer(updateIntervalMs, Qt::CoarseTimer);
}

SLMRendererOpenGLTimelineDialog::~SLMRendererOpenGLTimelineDialog()
{
    // The timer and the listener are stopped before the form is deleted.
    killTimer(timerId);
    SLMDataListener::remove(this);
    delete ui;
}

void SLMRendererOpenGLTimelineDialog::dataCreated(SLMData* handle)
{
    // The lock guards the queue that timerEvent reads and clears.
    std::lock_guard<std::mutex> lock(noticesMutex);
    notices.push_back({handle, false});
}

void SLMRendererOpenGLTimelineDialog::dataDestroyed(SLMData* handle)
{
    std::lock_guard<std::mutex> lock(noticesMutex);
    // A handle that goes before its row is built never gets one: it cannot be
    // read any more.
    const auto created = std::find_if(notices.begin(), notices.end(), [handle](const Notice& notice) {
        return notice.handle == handle && !notice.destroyed;
    });
    if (created != notices.end())
        notices.erase(created);
    else
        notices.push_back({handle, true});
}

void SLMRendererOpenGLTimelineDialog::timerEvent(QTimerEvent*)
{
    {
        // updateBars also runs under the lock, so no notice can be queued while it reads the
        // handles.
        std::lock_guard<std::mutex> lock(noticesMutex);
        addPendingRows();
        updateBars();
    }
    updateScrollRange();
}

void SLMRendererOpenGLTimelineDialog::addPendingRows()
{
    for (const Notice& notice : notices) {
        if (notice.destroyed)
            finishRows(notice.handle);
        else
            addRow(notice.handle);
    }
    notices.clear();
}

void SLMRendererOpenGLTimelineDialog::addRow(SLMData* handle)
{
    auto* head = new SLMRendererOpenGLTimelineRowHead(handle, ui->rowHeadsWidget);
    auto* row = new SLMRendererOpenGLTimelineRow(head, ui->rowsWidget);
    head->setText(headText(*handle));
    rows.push_back(row);

    const int scroll = ui->verticalScrollBar->value();
    // A new row is placed at the current scroll offset so it lines up with rows already moved by
    // placeRows. Its head sits 7 pixels lower than the row.
    head->move(0, nextRowY + headOffsetY - scroll);
    row->move(0, nextRowY - scroll);
    nextRowY += row->height();
    ui->rowHeadsWidget->resize(ui->rowHeadsWidget->width(), nextRowY);
    ui->rowsWidget->resize(ui->rowsWidget->width(), nextRowY);
    head->show();
    row->show();
    // Raising the ruler keeps it above the rows that scroll under it.
    ui->rulerWidget->raise();
}

void SLMRendererOpenGLTimelineDialog::finishRows(const SLMData* handle)
{
    // Every unfinished row of the handle is marked, so later bar updates skip it.
    for (SLMRendererOpenGLTimelineRow* row : rows)
        if (row->head->data == handle && !row->head->finished) {
            row->head->setDestroyed();
            row->head->finished = true;
        }
}

void SLMRendererOpenGLTimelineDialog::updateBars()
{
    // The clock's value is truncated to 32 bits to match the stored stage start times.
    const auto now = uint32_t(clock());
    int64_t commonWidth = 0;
    // commonWidth starts from the current row widths, so rows only ever grow.
    for (SLMRendererOpenGLTimelineRow* row : rows) {
        commonWidth = std::max<int64_t>(commonWidth, row->width());
        SLMRendererOpenGLTimelineRowHead* head = row->head;
        if (head->finished || head->lastStage == SLMData::Error)
            continue;
        const SLMData& handle = *head->data;
        const int32_t state = handle.state.load();
        // Stages are walked from the last one drawn. A stage with start time 0 gets no bar, and
        // the walk stops at the current state, whose bar grows with `now`. A stage that began at
        // 1500 ms and lasted 300 ms is drawn at x 1500 with width 300, which widens every row to
        // at least 1800.
        for (int stage = head->lastStage; stage < SLMRendererOpenGLTimelineRow::StageCount; ++stage) {
            const uint32_t start = handle.stateTimes[size_t(stage)].load();
            if (start == 0)
                continue;
            const int32_t duration =
                stage == state ? SLMData::timeSpan(start, now) : stageDuration(handle, stage, now);
            SLMRendererOpenGLTimelineItem* item = row->items[size_t(stage)];
            if (!item)
                item = row->createItem(stage);
            if (duration <= 0) {
                item->hide();
            } else {
                // Both position and width are clamped, so x + width never exceeds the largest
                // widget size.
                const int64_t x = std::min<int64_t>(start, largestWidgetSize);
                const int64_t width = std::min<int64_t>(duration, largestWidgetSize - x);
                item->setGeometry(int(x), 0, int(width), row->height());
                item->show();
                head->lastStage = stage;
                commonWidth = std::max(commonWidth, x + width);
            }
            if (stage == state)
                break;
        }
    }

    // All rows, the contents and the ruler get the same width, so the bars line up with the ruler.
    const int width = int(commonWidth);
    for (SLMRendererOpenGLTimelineRow* row : rows)
        row->resize(width, row->height());
    QWidget* contents = ui->rowsScrollAreaWidgetContents;
    contents->resize(width, contents->height());
    ui->rowsWidget->resize(width, contents->height());
    ui->rulerWidget->resize(width, ui->rulerWidget->height());
}

void SLMRendererOpenGLTimelineDialog::placeRows()
{
    // Positions are rebuilt from firstRowY by summing row heights, the same way addRow stacked
    // them.
    int y = firstRowY - ui->verticalScrollBar->value();
    for (SLMRendererOpenGLTimelineRow* row : rows) {
        row->move(0, y);
        row->head->move(0, y + headOffsetY);
        y += row->height();
    }
}

void SLMRendererOpenGLTimelineDialog::updateScrollRange()
{
    const int shownHeight =
        std::min(ui->rowsScrollArea->viewport()->height(), ui->rowsScrollAreaWidgetContents->height()) -
        ui->rowsWidget->y();
    // For example, 500 pixels of rows in a 300-pixel view give a range of 0 to 200 and a page step
    // of 300. The page step never drops below 1.
    ui->verticalScrollBar->setRange(0, std::max(0, nextRowY - shownHeight));
    ui->verticalScrollBar->setPageStep(std::max(1, shownHeight));
    ui->verticalScrollBar->setSingleStep(scrollStep);
}
