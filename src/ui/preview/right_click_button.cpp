/*
 * Sends a right press to rightClicked() alone, skipping the tool button's handling.
 */
#include "right_click_button.h"

#include <QMouseEvent>

void QRightClickButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        emit rightClicked();
        return;
    }
    QToolButton::mousePressEvent(e);
}
