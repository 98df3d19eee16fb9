#include "window/qt_fonts.h"

#include "window/font_faces.h"

#include <QStringList>

namespace {

QString qtFace(std::u16string_view face)
{
    return QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size()));
}

QStringList faceNames(const form::Font &font)
{
    QStringList faces{qtFace(form::horizontalFace(font.face))};
    for (std::u16string_view standIn : form::standInFaces(font.family))
        faces.append(qtFace(standIn));
    return faces;
}

} // namespace

QFont qtFont(const form::Font &font)
{
    QFont result;
    result.setFamilies(faceNames(font));
    result.setStyleHint(font.family == form::FontFamily::Roman ? QFont::Serif : QFont::SansSerif);
    // The size is given in hundredths of a point, so 1200 becomes 12.0 points.
    result.setPointSizeF(font.hundredthsOfPoint / 100.0);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    return result;
}
