/*
 * Draws one unshaped line by building a glyph run by hand: glyph indexes from the painter's font,
 * pen positions summed from kerned advances, then an origin picked inside the rectangle from the
 * alignment flags.
 */
#include "window/qt/plain_text.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

void drawPlainLine(QPainter &painter, const QRect &area, Qt::Alignment alignment,
                   const QString &text)
{
    const QRawFont font = QRawFont::fromFont(painter.font());
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(advances.size());
    qreal width = 0;
    // Each glyph starts where the previous advance ended, so advances 7, 7 and 3 give positions 0,
    // 7 and 14 and a total width of 17.
    for (const QPointF &advance : advances) {
        positions.append(QPointF(width, 0));
        width += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);

    qreal x = area.x();
    if (alignment & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x += area.width() - width;
    qreal y = area.y();
    const qreal height = font.ascent() + font.descent();
    if (alignment & Qt::AlignVCenter)
        y += (area.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        y += area.height() - height;
    // The run's positions sit on the baseline, so the origin is the top of the line box moved down
    // by the ascent.
    painter.drawGlyphRun(QPointF(x, y + font.ascent()), run);
}
