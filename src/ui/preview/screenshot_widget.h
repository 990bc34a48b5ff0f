#pragma once
// The capture view: every 100 ms it copies the SLM screen's rectangle from
// the desktop and paints the copy, fitted, or zoomed and scrolled like the
// real-time preview. What it cannot show of the SLM screen it says in a note
// above the picture, and in the log when that changes.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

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
    const QPixmap& capture() const { return capture_; }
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

    SLMRenderer* renderer_ = nullptr;
    QColor background_{0, 0, 0, 255};
    QPixmap capture_;
    int timerId_ = -1;
    float zoom_ = 1.0f;
    int scrollX_ = 0;
    int scrollY_ = 0;
    bool fit_ = false;
    // The desktop's pixels of the last tick, RGB24; kept for the next.
    std::vector<uint8_t> pixels_;
    QString note_;
    Reading reading_ = Reading::NotYet;
    std::string failure_;
};
