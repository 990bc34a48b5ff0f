#pragma once
// A tool button that reports a right press as rightClicked() and nothing
// else; every other press is an ordinary tool button press.

#include <QToolButton>

class QRightClickButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

signals:
    void rightClicked();

public slots:
    void mousePressEvent(QMouseEvent* e) override;
};
