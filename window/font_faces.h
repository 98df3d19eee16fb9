#pragma once

#include "window/form_description.h"

#include <array>
#include <string_view>

// Which installed face draws a described font. Every front end asks for the described face
// first and then for these stand-ins, so the window looks alike wherever a face is missing.
namespace form {

// A leading '@' asks Windows for the vertical variant of a face; a horizontal line wants the
// face itself.
constexpr std::u16string_view horizontalFace(std::u16string_view face)
{
    if (face.starts_with(u'@'))
        face.remove_prefix(1);
    return face;
}

// Faces with Cyrillic of the same family, metric-compatible ones first.
constexpr std::array<std::u16string_view, 4> standInFaces(FontFamily family)
{
    if (family == FontFamily::Roman)
        return {u"Liberation Serif", u"Tinos", u"DejaVu Serif", u"FreeSerif"};
    return {u"Liberation Sans", u"Arimo", u"DejaVu Sans", u"FreeSans"};
}

} // namespace form
