#pragma once
// The capture view: every 100 ms it reads the part of the SLM screen's
// rectangle of the desktop that it shows and paints it, fitted, or zoomed and
// scrolled like the real-time preview. It costs the main thread what it
// must: the pixels go from the X server into the picture without a copy
// where the server shares memory, and a tick is skipped while the picture
// before still waits to be painted or while a modal dialog runs its loop on
// the main thread. What it cannot show of the SLM screen it says in a note
// above the picture, and in the log when that changes.

#include "SLMRendererBGFX/platform/desktop_reader.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class SLMRenderer;

class SLMRendererScreenshotWidget : public QWidget {
    Q_OBJECT

public:
    explicit SLMRendererScreenshotWidget(QWidget* parent);

    void setRenderer(SLMRenderer* renderer);
    void setCapturing(bool on);
    void setZoom(float zoom);
    void setFit(bool fit);
    void setScroll(int x, int y);

    // -1 while not capturing.
    int timerId() const { return timerId_; }
    // The part of the SLM screen read last (its pixels change with the next
    // read), and where it lies in the SLM screen.
    const QImage& capture() const { return capture_; }
    QRect capturedPart() const { return capturedPart_; }
    // What the view says above the picture; empty while it shows the whole SLM screen.
    const QString& note() const { return note_; }

    QPaintEngine* paintEngine() const override;

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the last capture could read, as far as the user is told of it.
    enum class Reading { NotYet, Screen, XWindows, XWindowsInPart, Nothing };
    void tell(Reading reading, const std::string& shortfall);
    // Reads what the view shows of the SLM screen now.
    void captureShownPart();
    // A setting changed what the view shows: read it and paint it at once.
    void showAnew();
    // Where the picture goes: the view below the note.
    QRect pictureArea() const;

    SLMRenderer* renderer_ = nullptr;
    QColor background_{0, 0, 0, 255};
    // While capturing: it keeps the memory it shares with the X server.
    std::unique_ptr<DesktopReader> reader_;
    // The reader's pixels, not copied.
    QImage capture_;
    QRect capturedPart_;
    // The SLM screen's size at the last read.
    QSize slmSize_;
    // The picture read last has not been painted yet.
    bool paintPending_ = false;
    int timerId_ = -1;
    float zoom_ = 1.0f;
    int scrollX_ = 0;
    int scrollY_ = 0;
    bool fit_ = false;
    QString note_;
    Reading reading_ = Reading::NotYet;
    std::string failure_;
};
