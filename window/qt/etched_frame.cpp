/*
 * Paints the frame as a sunken, one-pixel shaded rectangle.
 */
#include "window/qt/etched_frame.h"

#include <QPainter>
#include <qdrawutil.h>

EtchedFrame::EtchedFrame(QWidget *parent) : QWidget(parent) {}

void EtchedFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With a 16-pixel line height, 16 / 2 - 1 puts the top edge 7 pixels down.
    const QRect frame = rect().adjusted(0, fontMetrics().height() / 2 - 1, 0, 0);
    qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
}
