#pragma once

#include <Qt>

class QPainter;
class QRect;
class QString;

// Draws one line of text in the painter's font and pen, aligned in the rectangle as drawText()
// aligns it, for texts that need no shaping: digits, Latin and Cyrillic letters, blanks and
// punctuation, without ligatures. The glyphs stand side by side at their kerned advances. This
// draws the very same pixels as drawText() while sparing its text layout and shaping pass.
void drawPlainLine(QPainter &painter, const QRect &area, Qt::Alignment alignment,
                   const QString &text);
