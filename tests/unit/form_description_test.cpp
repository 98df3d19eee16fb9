/*
 * Checks the form's description against the layout it must keep: the window's flags, every
 * control's rectangle in pixels, the 105-twip gaps of the number buttons, which container holds
 * each control, keyboard order, colours and fonts. Rectangles are stored in twips and compared in
 * whole pixels at 96 dots per inch, where fifteen twips make one pixel. Names go through narrow so
 * they compare as ASCII strings, and doctest supplies main.
 */
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "window/form_description.h"

#include <set>
#include <string>

using form::ControlKind;

namespace {

// Each UTF-16 unit below 0x80 is kept and any other becomes '?', so ASCII names compare as
// std::string; the label's Cyrillic text is compared as UTF-16 instead.
std::string narrow(std::u16string_view text)
{
    std::string result;
    for (char16_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

struct PixelRect {
    int left, top, width, height;
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

// At 96 dots per inch every rectangle of the form falls on whole pixels.
PixelRect at96Dpi(const form::Rect &twips)
{
    const auto pixels = [](int t) {
        // 1440 twips make an inch, so 96 dpi gives 15 twips a pixel; REQUIRE stops the test at
        // once when a value would fall between pixels. Example: 6855 twips become 457 pixels.
        REQUIRE(t % 15 == 0);
        return t / 15;
    };
    return {pixels(twips.left), pixels(twips.top), pixels(twips.width), pixels(twips.height)};
}

const form::Control &named(std::string_view name)
{
    for (const form::Control &control : form::Form1.controls)
        if (narrow(control.name) == name)
            return control;
    // FAIL stops the test case by throwing, so the bare throw after it is never reached and only
    // lets the function end without a return value.
    FAIL("no control named " << name);
    throw;
}

} // namespace

TEST_CASE("the window")
{
    const form::Window &window = form::Form1.window;
    CHECK(narrow(window.name) == "Form1");
    CHECK(narrow(window.title) == "KORVEX-DUVIDU RIVOVIV");
    CHECK(at96Dpi({0, 0, window.clientWidth, window.clientHeight}) == PixelRect{0, 0, 457, 248});
    CHECK(window.background.system == form::SystemColour::ButtonFace);
    CHECK(window.controlBox);
    CHECK_FALSE(window.minButton);
    CHECK_FALSE(window.maxButton);
    CHECK_FALSE(window.sizable);
}

TEST_CASE("every control's rectangle in pixels at 96 dpi")
{
    struct Case {
        std::string_view name;
        PixelRect pixels;
    };
    const Case cases[] = {
        {"Text1", {0, 8, 457, 41}},     {"Frame1", {0, 48, 457, 153}},
        {"Command1", {16, 32, 33, 89}}, {"Label1", {0, 208, 465, 33}},
        {"Command2", {56, 96, 25, 25}}, {"Command4", {56, 32, 25, 25}},
        {"Command35", {408, 96, 25, 25}}, {"Command37", {408, 32, 25, 25}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        CHECK(at96Dpi(named(c.name).rect) == c.pixels);
    }
    for (int value = 1; value <= 36; ++value) {
        CAPTURE(value);
        // Value v sits in column (v-1)/3, with rows counted from the top: value 1 gives column 0,
        // row 2, so left 56 and top 96; value 36 gives column 11, row 0, so left 408 and top 32.
        // The 32-pixel pitch is a 25-pixel button plus a 7-pixel gap.
        const int column = (value - 1) / 3;
        const int row = 2 - (value - 1) % 3;
        CHECK(at96Dpi(form::numberButton(value).rect) ==
              PixelRect{56 + 32 * column, 32 + 32 * row, 25, 25});
    }
}

TEST_CASE("the number buttons stand 105 twips apart in a grid of twelve by three")
{
    for (int value = 1; value <= 36; ++value) {
        CAPTURE(value);
        const form::Rect &button = form::numberButton(value).rect;
        // Value v+3 is the next column to the right, and v+1 is the button above within a column
        // unless v is already at the column's top; 105 twips are the 7-pixel gap.
        if (value + 3 <= 36)
            CHECK(form::numberButton(value + 3).rect.left - button.right() == 105);
        if ((value - 1) % 3 != 2)
            CHECK(button.top - form::numberButton(value + 1).rect.bottom() == 105);
    }
    // Button 0 is one tall button left of the grid, reaching from the top of button 3 to the
    // bottom of button 1: 32 to 121 pixels.
    const form::Rect &zero = form::numberButton(0).rect;
    CHECK(zero.top == form::numberButton(3).rect.top);
    CHECK(zero.bottom() == form::numberButton(1).rect.bottom());
    CHECK(form::numberButton(1).rect.left - zero.right() == 105);
}

TEST_CASE("nothing reaches past its container but the bottom line's overhang")
{
    const form::Window &window = form::Form1.window;
    for (const form::Control &control : form::Form1.controls) {
        CAPTURE(narrow(control.name));
        // A container equal to form::inForm means the form itself; any other value is taken here
        // as the frame.
        const bool inFrame = control.container != form::inForm;
        const int width = inFrame ? named("Frame1").rect.width : window.clientWidth;
        const int height = inFrame ? named("Frame1").rect.height : window.clientHeight;
        CHECK(control.rect.left >= 0);
        CHECK(control.rect.top >= 0);
        CHECK(control.rect.bottom() <= height);
        // Label1 is the one allowed overhang, exactly 120 twips (8 pixels: 465 against 457) past
        // the client width.
        if (narrow(control.name) == "Label1")
            CHECK(control.rect.right() - width == 120);
        else
            CHECK(control.rect.right() <= width);
    }
}

TEST_CASE("kinds, names, containers and keyboard order")
{
    std::set<std::string> names;
    for (std::size_t i = 0; i < form::controlCount; ++i) {
        const form::Control &control = form::Form1.controls[i];
        CAPTURE(narrow(control.name));
        names.insert(narrow(control.name));
        // Keyboard order is the storage order, and only the text box is disabled.
        CHECK(control.tabIndex == static_cast<int>(i));
        CHECK(control.enabled == (control.kind != ControlKind::TextBox));
    }
    CHECK(names.size() == form::controlCount);
    CHECK(named("Text1").kind == ControlKind::TextBox);
    CHECK(named("Frame1").kind == ControlKind::Frame);
    CHECK(named("Label1").kind == ControlKind::Label);
    CHECK(named("Label1").tabIndex == 39);
    // Command1 to Command37 carry the values 0 to 36, show their value as text, take tab indexes 2
    // to 38 and name Frame1 through their container index.
    for (int value = 0; value <= 36; ++value) {
        const form::Control &button = named("Command" + std::to_string(value + 1));
        CAPTURE(value);
        CHECK(&button == &form::numberButton(value));
        CHECK(button.kind == ControlKind::CommandButton);
        CHECK(button.value == value);
        CHECK(narrow(button.text) == std::to_string(value));
        CHECK(button.tabIndex == value + 2);
        CHECK(narrow(form::Form1.controls[static_cast<std::size_t>(button.container)].name) == "Frame1");
    }
}

TEST_CASE("colours, fonts and texts")
{
    const form::Control &display = named("Text1");
    CHECK(display.background.rgb == board::Rgb{192, 255, 255});
    CHECK(display.foreground.rgb == board::Rgb{255, 0, 0});
    CHECK(display.text.empty());
    CHECK(display.alignment == form::Alignment::Centre);
    CHECK(narrow(display.font.face) == "Times New Roman");
    // Font sizes are hundredths of a point, so 1800 is 18 points and 825 is 8.25.
    CHECK(display.font.hundredthsOfPoint == 1800);
    CHECK(display.font.bold);
    CHECK(display.font.family == form::FontFamily::Roman);

    const form::Control &label = named("Label1");
    // Compared as UTF-16, since narrow would turn these letters into question marks.
    CHECK(label.text == std::u16string_view(u"        ЗОЛОТЫЕ ЧИСЛА: 0,9,10,17,22,34"));
    CHECK(label.foreground.rgb == board::Rgb{0, 0, 255});
    CHECK(label.background.system == form::SystemColour::ButtonFace);
    CHECK(label.alignment == form::Alignment::Left);
    CHECK(narrow(label.font.face) == "@Arial Unicode MS");
    CHECK(label.font.hundredthsOfPoint == 1425);
    CHECK((label.font.bold && label.font.italic));

    CHECK(named("Frame1").text.empty());
    CHECK(named("Frame1").background.system == form::SystemColour::ButtonFace);

    for (const form::Control &control : form::Form1.controls) {
        CAPTURE(narrow(control.name));
        CHECK(control.font.charset == form::cyrillicCharset);
        if (control.kind != ControlKind::CommandButton)
            continue;
        // Each number button's background follows the colour class board::lookUp gives its value.
        CHECK(control.background.rgb == board::colourOf(board::lookUp(control.value).colourClass));
        CHECK(control.foreground.system == form::SystemColour::ButtonText);
        CHECK(narrow(control.font.face) == "MS Sans Serif");
        CHECK(control.font.hundredthsOfPoint == 825);
        CHECK_FALSE((control.font.bold || control.font.italic));
    }
}
