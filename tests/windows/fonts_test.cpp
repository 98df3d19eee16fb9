// The fonts the Windows program draws with, as the font mapper of the machine gives them.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "window/form_description.h"
#include "window/win32/fonts.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace {

// Keeps each code unit below 0x80 and writes '?' for every other one, so each UTF-16 unit of a
// face name becomes exactly one char in the log.
std::string narrow(const wchar_t *text)
{
    std::string result;
    for (; *text; ++text)
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    return result;
}

} // namespace

TEST_CASE("every font is a face of its family, in its size and style, with Cyrillic glyphs")
{
    struct Case {
        std::string control;
        const form::Font &font;
        LONG pixelHeight;
        BYTE family;
    };
    // The heights are the point sizes at 96 dpi: 1800 hundredths is 18 pt, and 18 × 96 / 72 = 24
    // px; likewise 8.25 pt gives 11 px and 14.25 pt gives 19 px.
    const Case cases[] = {
        {"Text1", form::Form1.controls[0].font, 24, FF_ROMAN},
        {"Command1", form::numberButton(0).font, 11, FF_SWISS},
        {"Label1", form::Form1.controls[form::controlCount - 1].font, 19, FF_SWISS},
    };
    // Everything the program writes, and the golden line's Cyrillic above all.
    const std::wstring_view text = L"ЗОЛОТЫЕ ЧИСЛА: 0123456789-,";

    // Each font is selected into the screen's DC so that the font mapper picks a real face, whose
    // metrics are then checked.
    HDC screen = GetDC(nullptr);
    for (const Case &c : cases) {
        CAPTURE(c.control);
        HFONT font = createFont(c.font, 96);
        REQUIRE(font);
        LOGFONTW logFont{};
        GetObjectW(font, sizeof logFont, &logFont);
        CHECK(logFont.lfHeight == -c.pixelHeight);

        HGDIOBJ previous = SelectObject(screen, font);
        wchar_t face[LF_FACESIZE]{};
        GetTextFaceW(screen, LF_FACESIZE, face);
        MESSAGE("face: " << narrow(face));
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        CHECK(metrics.tmCharSet == form::cyrillicCharset);
        // The upper four bits hold the FF_ family, and the lower bits hold pitch flags.
        CHECK((metrics.tmPitchAndFamily & 0xF0) == c.family);
        CHECK((metrics.tmWeight >= FW_BOLD) == c.font.bold);
        CHECK((metrics.tmItalic != 0) == c.font.italic);

        // GGI_MARK_NONEXISTING_GLYPHS turns each character the face lacks into 0xFFFF; the 27
        // characters of the text fit in the 64 slots.
        WORD glyphs[64]{};
        GetGlyphIndicesW(screen, text.data(), static_cast<int>(text.size()), glyphs,
                         GGI_MARK_NONEXISTING_GLYPHS);
        for (std::size_t i = 0; i < text.size(); ++i) {
            CAPTURE(i);
            CHECK(glyphs[i] != 0xFFFF);
        }
        // The previous font goes back into the DC before the new one is deleted, because a font
        // must not be deleted while it is selected.
        SelectObject(screen, previous);
        DeleteObject(font);
    }
    ReleaseDC(nullptr, screen);
}
