#include "window/win32/fonts.h"

#include "window/font_faces.h"

#include <cwchar>
#include <string_view>

namespace {

LOGFONTW logFontOf(const form::Font &font, int dpi, std::u16string_view face)
{
    LOGFONTW logFont{};
    // A negative height asks for the character height rather than the cell height. For example,
    // 1200 hundredths at 96 dpi give −MulDiv(1200, 96, 7200) = −16 pixels.
    logFont.lfHeight = -MulDiv(font.hundredthsOfPoint, dpi, 7200);
    logFont.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = font.italic ? TRUE : FALSE;
    logFont.lfCharSet = static_cast<BYTE>(font.charset);
    logFont.lfOutPrecision = OUT_TT_PRECIS;
    logFont.lfQuality = DEFAULT_QUALITY;
    logFont.lfPitchAndFamily =
        VARIABLE_PITCH | (font.family == form::FontFamily::Roman ? FF_ROMAN : FF_SWISS);
    // At most LF_FACESIZE − 1 (31) characters are copied, leaving room for the terminator written
    // next. The cast relies on wchar_t being 16 bits on Windows.
    const std::size_t length = face.copy(reinterpret_cast<char16_t *>(logFont.lfFaceName),
                                         LF_FACESIZE - 1);
    logFont.lfFaceName[length] = L'\0';
    return logFont;
}

// True when the mapper gives this very face, with the asked character set.
bool mapsToItself(const LOGFONTW &logFont)
{
    HFONT font = CreateFontIndirectW(&logFont);
    if (!font)
        return false;
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE]{};
    // The screen DC serves only to ask which face and character set the mapper actually chose.
    GetTextFaceW(screen, LF_FACESIZE, face);
    const int charset = GetTextCharset(screen);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    // Face names are compared without regard to case, and the character set must match exactly.
    return _wcsicmp(face, logFont.lfFaceName) == 0 && charset == logFont.lfCharSet;
}

} // namespace

HFONT createFont(const form::Font &font, int dpi)
{
    LOGFONTW logFont = logFontOf(font, dpi, form::horizontalFace(font.face));
    if (mapsToItself(logFont))
        return CreateFontIndirectW(&logFont);
    for (std::u16string_view standIn : form::standInFaces(font.family)) {
        logFont = logFontOf(font, dpi, standIn);
        if (mapsToItself(logFont))
            return CreateFontIndirectW(&logFont);
    }
    // None of them: the mapper's best face of the family with the character set.
    logFont = logFontOf(font, dpi, u"");
    return CreateFontIndirectW(&logFont);
}
