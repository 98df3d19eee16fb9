#include "window/qt/number_button.h"

#include "window/qt/plain_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

NumberButton::NumberButton(const QString &caption, const QColor &face, QWidget *parent)
    : QAbstractButton(parent), face(face)
{
    setText(caption);
}

void NumberButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool pressed = isDown() || isChecked();
    drawEdgeAndFace(painter, pressed);

    // A pressed face shows its caption one pixel down and to the right, as the edge sinks.
    const int shift = pressed ? 1 : 0;
    painter.setPen(palette().color(QPalette::ButtonText));
    drawPlainLine(painter, rect().translated(shift, shift), Qt::AlignCenter, text());

    // The focused button always shows a dotted rectangle inside its edge: the board is used from
    // the keyboard as much as with the mouse, and the focus starts on a button.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 0, Qt::DotLine));
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void NumberButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        click();
    else
        QAbstractButton::keyPressEvent(event);
}

// The classic push-button edge, two lines of light and shadow outside and two of button face and
// dark inside, turned round while sunk, around the face: plain rectangles, filled without pens.
void NumberButton::drawEdgeAndFace(QPainter &painter, bool sunken) const
{
    const QPalette &colours = palette();
    const QColor outerLit = sunken ? colours.shadow().color() : colours.light().color();
    const QColor outerShade = sunken ? colours.light().color() : colours.shadow().color();
    const QColor innerLit = sunken ? colours.dark().color() : colours.button().color();
    const QColor innerShade = sunken ? colours.button().color() : colours.dark().color();
    // On a scaled screen the edge stays one device pixel per line, as Qt's own Windows-style
    // edge does, and the face fills the rest.
    const qreal ratio = painter.device()->devicePixelRatio();
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);
    const int w = qRound(width() * ratio);
    const int h = qRound(height() * ratio);
    painter.fillRect(0, 0, 1, h - 1, outerLit);
    painter.fillRect(0, 0, w - 1, 1, outerLit);
    painter.fillRect(0, h - 1, w, 1, outerShade);
    painter.fillRect(w - 1, 0, 1, h, outerShade);
    painter.fillRect(1, 1, 1, h - 3, innerLit);
    painter.fillRect(1, 1, w - 3, 1, innerLit);
    painter.fillRect(1, h - 2, w - 2, 1, innerShade);
    painter.fillRect(w - 2, 1, 1, h - 2, innerShade);
    painter.fillRect(2, 2, w - 4, h - 4, face);
    painter.restore();
}
