#include "window/qt/fonts.h"

#include "window/font_faces.h"

#include <QFontDatabase>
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

// The first of the faces that is installed here, or none.
QString installedFace(const QStringList &faces)
{
    static const QStringList installed = QFontDatabase::families();
    for (const QString &face : faces)
        if (installed.contains(face, Qt::CaseInsensitive))
            return face;
    return {};
}

} // namespace

QFont qtFont(const form::Font &font)
{
    QFont result;
    const QStringList faces = faceNames(font);
    // A face that is installed draws every character of the window by itself: asking for it by
    // name spares the font matching its search for aliases and for fallback faces to merge.
    if (const QString face = installedFace(faces); !face.isEmpty()) {
        result.setFamily(face);
        result.setStyleStrategy(QFont::NoFontMerging);
    } else {
        result.setFamilies(faces);
    }
    result.setStyleHint(font.family == form::FontFamily::Roman ? QFont::Serif : QFont::SansSerif);
    result.setPointSizeF(font.hundredthsOfPoint / 100.0);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    return result;
}
