/*
 * Draws a label's single line of plain text itself, in the foreground colour, within its contents
 * rectangle.
 */
#include "window/qt/plain_label.h"

#include "window/qt/plain_text.h"

#include <QPainter>

PlainLabel::PlainLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Text that looks like markup stays literal.
    setTextFormat(Qt::PlainText);
}

void PlainLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    drawPlainLine(painter, contentsRect(), alignment(), text());
}
