// Checks the running Windows program from outside, as an assistive tool or a user would: it finds
// the window by its title, reads its controls through the window manager's own calls, and gives
// it real mouse and keyboard input. The program must have just started.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "board/number_table.h"
#include "window/form_description.h"

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// main searches for a window with this title; form1 then holds its handle, and every helper below
// reads it.
constexpr wchar_t title[] = L"KORVEX-DUVIDU RIVOVIV";
HWND form1 = nullptr;

// Used only to build readable doctest messages: characters at or above 0x80 become '?'.
std::string narrow(const std::wstring &text)
{
    std::string result;
    for (wchar_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// Polls the predicate every 10 ms until it returns true (result true) or the deadline passes
// (result false). The program handles injected input asynchronously, so the checks poll instead of
// reading once.
template <typename Predicate>
bool waitFor(Predicate predicate, DWORD milliseconds = 30000)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!predicate()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(10);
    }
    return true;
}

// The window's text, read whole in one message: a length asked for first may be stale by the
// time the text is copied, when the program handles input in between.
std::wstring textOf(HWND window)
{
    constexpr WPARAM room = 256; // more than any text of the program
    wchar_t text[room]{};
    DWORD_PTR copied = 0;
    // If the program is hung or does not answer within 2 seconds, copied stays 0 and an empty
    // string comes back. The callers that go through waitFor simply try again.
    SendMessageTimeoutW(window, WM_GETTEXT, room, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        2000, &copied);
    return std::wstring(text, copied);
}

std::wstring classOf(HWND window)
{
    wchar_t name[64]{};
    // 64 wide characters are enough for the class names compared here: "Edit", "Button" and
    // "Static".
    GetClassNameW(window, name, 64);
    return name;
}

// Direct children in z-order, which is the order they were made in.
std::vector<HWND> childrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// Holds a position and a size rather than two corners, so a failed comparison prints readable
// values. The defaulted == compares all four fields.
struct Rect {
    LONG left, top, width, height;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// doctest finds this overload for Rect and prints a value such as "0,8 457x41" when a check fails.
doctest::String toString(const Rect &rect)
{
    return (std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
            std::to_string(rect.width) + "x" + std::to_string(rect.height))
        .c_str();
}

Rect rectInParent(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // Treats the RECT as two POINTs and converts both from screen coordinates to the parent's
    // client coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT *>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// These three rely on the order of the children: the display first, the frame second, the label
// third, and inside the frame the buttons in value order. So button(17) is the frame's 18th child,
// and at throws if there are fewer.
HWND display() { return childrenOf(form1).at(0); }
HWND frame() { return childrenOf(form1).at(1); }
HWND button(int value) { return childrenOf(frame()).at(static_cast<std::size_t>(value)); }

// Widens the table's UTF-16 text into a std::wstring, whose wchar_t units are also UTF-16 on
// Windows.
std::wstring lineOf(int value)
{
    const std::u16string_view text = board::lookUp(value).text;
    return {text.begin(), text.end()};
}

// Focus belongs to a thread, so this asks the program's GUI thread rather than this process's. If
// the call fails, hwndFocus stays null.
HWND focused()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(form1, nullptr), &info);
    return info.hwndFocus;
}

void send(std::vector<INPUT> inputs)
{
    // Injects all the events into the system input stream in one call, so no other input comes
    // between them.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT mouse(DWORD flags, LONG x = 0, LONG y = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.dwFlags = flags;
    return input;
}

void click(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // The centre of the control in screen pixels.
    const LONG x = (rect.left + rect.right) / 2;
    const LONG y = (rect.top + rect.bottom) / 2;
    const LONG width = GetSystemMetrics(SM_CXSCREEN) - 1;
    const LONG height = GetSystemMetrics(SM_CYSCREEN) - 1;
    // Each event carries the point, so that no pointer motion from elsewhere comes between.
    const DWORD at = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // Absolute mouse coordinates run from 0 to 65535 across the primary screen. On a screen 1920
    // pixels wide, x = 960 becomes 960 * 65535 / 1919 = 32784.
    const LONG dx = x * 65535 / width;
    const LONG dy = y * 65535 / height;
    send({mouse(at, dx, dy), mouse(at | MOUSEEVENTF_LEFTDOWN, dx, dy),
          mouse(at | MOUSEEVENTF_LEFTUP, dx, dy)});
}

INPUT key(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    // The scan code is filled in alongside the virtual key, for receivers that read either one.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Sends the key's down and up events in one batch. With shift set, they are wrapped in Shift down
// and up, so Shift+Tab arrives as one chord.
void press(WORD virtualKey, bool shift = false)
{
    std::vector<INPUT> inputs;
    if (shift)
        inputs.push_back(key(VK_SHIFT, false));
    inputs.push_back(key(virtualKey, false));
    inputs.push_back(key(virtualKey, true));
    if (shift)
        inputs.push_back(key(VK_SHIFT, true));
    send(inputs);
}

// Waits for the focus to reach the button. On failure it reports the text of whichever window has
// the focus, which for a number button is its caption.
void requireFocusOn(int value)
{
    CAPTURE(value);
    const bool arrived = waitFor([&] { return focused() == button(value); });
    CAPTURE(narrow(textOf(focused())));
    REQUIRE(arrived);
}

// Waits until the display shows the line; on failure it reports both the expected text and the
// text actually shown.
void requireDisplay(const std::wstring &line)
{
    CAPTURE(narrow(line));
    const bool shown = waitFor([&] { return textOf(display()) == line; });
    CAPTURE(narrow(textOf(display())));
    REQUIRE(shown);
}

} // namespace

// Holds only at start, as main requires: later test cases change both the focus and the display
// text.
TEST_CASE("at start the display is empty and the focus is on 0")
{
    CHECK(textOf(display()).empty());
    requireFocusOn(0);
}

TEST_CASE("a fixed window with a close box only, above the others")
{
    const auto style = static_cast<DWORD>(GetWindowLongW(form1, GWL_STYLE));
    // WS_CAPTION combines two style bits, so all of it must be present, not just one of the bits.
    CHECK((style & WS_CAPTION) == WS_CAPTION);
    CHECK((style & WS_SYSMENU) != 0);
    CHECK((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) == 0);
    CHECK((GetWindowLongW(form1, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    CHECK(narrow(textOf(form1)) == "KORVEX-DUVIDU RIVOVIV");

    RECT client;
    GetClientRect(form1, &client);
    // The client area must be 457x248 pixels.
    CHECK(Rect{0, 0, client.right, client.bottom} == Rect{0, 0, 457, 248});

    // The system menu offers neither a new size nor a minimized or maximized window.
    HMENU menu = GetSystemMenu(form1, FALSE);
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
        CAPTURE(command);
        // GetMenuState returns -1 for a command the menu does not hold. A command that is either
        // absent or greyed passes.
        const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
        CHECK((state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)) != 0));
    }
}

TEST_CASE("every control: class, rectangle, state and text")
{
    const std::vector<HWND> controls = childrenOf(form1);
    REQUIRE(controls.size() == 3);

    struct Expected {
        const wchar_t *className;
        Rect rect;
        bool enabled;
        std::wstring text;
    };
    // The top-level children in z-order: the display, a disabled Edit with no text; the
    // Button-class frame holding the number buttons; and the Static label with its text.
    const Expected expected[] = {
        {L"Edit", {0, 8, 457, 41}, false, L""},
        {L"Button", {0, 48, 457, 153}, true, L""},
        {L"Static", {0, 208, 465, 33}, true, L"        ЗОЛОТЫЕ ЧИСЛА: 0,9,10,17,22,34"},
    };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        CAPTURE(i);
        CHECK(_wcsicmp(classOf(controls[i]).c_str(), expected[i].className) == 0);
        CHECK(rectInParent(controls[i]) == expected[i].rect);
        CHECK(static_cast<bool>(IsWindowEnabled(controls[i])) == expected[i].enabled);
        CHECK(textOf(controls[i]) == expected[i].text);
    }
    CHECK((GetWindowLongW(display(), GWL_STYLE) & ES_CENTER) != 0);
    CHECK((GetWindowLongW(frame(), GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX);

    const std::vector<HWND> buttons = childrenOf(frame());
    REQUIRE(buttons.size() == 37);
    for (int value = 0; value <= 36; ++value) {
        CAPTURE(value);
        HWND control = buttons[static_cast<std::size_t>(value)];
        // Value 0 is one tall button at the left. Values 1 to 36 fill 12 columns of 3, with the
        // lowest value of each column in the bottom row. Value 1 gets column 0 and row 2, at (56,
        // 96); value 3 gets row 0, at (56, 32); value 36 gets column 11 and row 0, at (408, 32).
        const int column = (value - 1) / 3;
        const int row = 2 - (value - 1) % 3;
        const Rect rect = value == 0 ? Rect{16, 32, 33, 89} : Rect{56 + 32 * column, 32 + 32 * row, 25, 25};
        CHECK(_wcsicmp(classOf(control).c_str(), L"Button") == 0);
        CHECK(rectInParent(control) == rect);
        CHECK(IsWindowEnabled(control));
        CHECK(narrow(textOf(control)) == std::to_string(value));
        const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        // Owner-drawn buttons are painted by the program itself rather than by the system.
        CHECK((style & BS_TYPEMASK) == BS_OWNERDRAW);
        CHECK((style & WS_TABSTOP) != 0);
    }
}

TEST_CASE("a real click on each number shows its line, replacing the one before")
{
    // Each click waits for its own line before the next click is sent, so every line is checked
    // after the click that should show it.
    for (int value = 0; value <= 36; ++value) {
        click(button(value));
        requireDisplay(lineOf(value));
    }
    click(button(5));
    requireDisplay(L"5-32-27-18");
    click(button(6));
    requireDisplay(L"6-18-15-5");
    CHECK(textOf(display()) == L"6-18-15-5");
    // The table line for value 1 keeps its leading blank, which the display check after Enter
    // below also expects.
    CHECK(lineOf(1) == L" 1-21-30-12");
}

TEST_CASE("Tab walks the numbers and wraps, Shift+Tab walks back, Space and Enter press")
{
    // A real click puts the focus on button 0 inside the program, so the key presses that follow
    // go to its buttons.
    click(button(0));
    requireFocusOn(0);
    for (int value = 1; value <= 36; ++value) {
        press(VK_TAB);
        requireFocusOn(value);
    }
    press(VK_TAB);
    requireFocusOn(0);
    press(VK_TAB, true);
    requireFocusOn(36);
    press(VK_TAB, true);
    requireFocusOn(35);

    press(VK_SPACE);
    requireDisplay(lineOf(35));
    // From 35, two Tabs pass 36 and wrap to 0.
    press(VK_TAB);
    press(VK_TAB);
    requireFocusOn(0);
    press(VK_TAB);
    requireFocusOn(1);
    press(VK_RETURN);
    requireDisplay(L" 1-21-30-12");
}

TEST_CASE("the display takes no focus and no typing")
{
    click(button(17));
    requireDisplay(lineOf(17));
    // The click on the display and the keys that follow must leave both the focus and 17's line
    // unchanged.
    click(display());
    for (WORD typed : {WORD('A'), WORD('7'), WORD(VK_BACK), WORD(VK_DELETE), WORD(VK_ESCAPE)})
        press(typed);
    // Input is taken in order: once Tab has moved the focus, the keys before it were handled.
    press(VK_TAB);
    // Tab lands on 18 only if the focus stayed on 17 through everything before it.
    requireFocusOn(18);
    CHECK(textOf(display()) == lineOf(17));
}

TEST_CASE("the version block of the program's file")
{
    DWORD processId = 0;
    GetWindowThreadProcessId(form1, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    REQUIRE(process);
    wchar_t path[MAX_PATH]{};
    DWORD size = MAX_PATH;
    REQUIRE(QueryFullProcessImageNameW(process, 0, path, &size));
    CloseHandle(process);

    // GetFileVersionInfoSizeW returns 0 for a file with no version resource, which leaves the
    // block empty.
    std::vector<char> block(GetFileVersionInfoSizeW(path, nullptr));
    REQUIRE(!block.empty());
    REQUIRE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // The path "\\" selects the fixed VS_FIXEDFILEINFO. Its MS word holds major << 16 | minor, so
    // 0x00010000 with an LS word of 0 is version 1.0.0.0.
    REQUIRE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    CHECK(fixed->dwFileVersionMS == 0x00010000);
    CHECK(fixed->dwFileVersionLS == 0);
    CHECK(fixed->dwProductVersionMS == 0x00010000);
    CHECK(fixed->dwProductVersionLS == 0);
    CHECK(fixed->dwFileType == VFT_APP);

    const auto stringValue = [&](const wchar_t *name) {
        wchar_t *value = nullptr;
        UINT characters = 0;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void **>(&value), &characters))
            return std::string("(missing)");
        return narrow(value);
    };
    CHECK(stringValue(L"FileVersion") == "1.00");
    CHECK(stringValue(L"ProductVersion") == "1.00");
    CHECK(stringValue(L"ProductName") == "Project1");
}

namespace {

// The window's controls in the order of the form description.
std::vector<HWND> describedControls()
{
    // The description order is: the display, the frame, the buttons in value order, then the
    // label. With 37 buttons that makes 40 handles, and their indices match form::Form1.controls.
    const std::vector<HWND> top = childrenOf(form1);
    std::vector<HWND> controls{top.at(0), top.at(1)};
    for (HWND button : childrenOf(frame()))
        controls.push_back(button);
    controls.push_back(top.at(2));
    return controls;
}

// The window's client area as the screen shows it.
class Screenshot {
public:
    // Copies the client area from the screen into a 32-bit DIB. The negative height makes the DIB
    // top-down, so row 0 is the top and pixel (x, y) sits at index y * width + x. Anything
    // covering the window on screen would be copied too.
    Screenshot()
    {
        RECT client;
        GetClientRect(form1, &client);
        POINT origin{0, 0};
        ClientToScreen(form1, &origin);
        width = client.right;
        height = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        void *bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
        const auto *first = static_cast<const DWORD *>(bits);
        // The pixels are copied out before the bitmap and both DCs are released, so only the
        // vector outlives the constructor.
        pixels.assign(first, first + width * height);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }

    // The rows from the first to the last that hold ink of the colour, inside a control; a pixel
    // is ink when it is nearer the ink's colour than the background's (smoothed edges count
    // from half coverage on).
    LONG inkHeight(HWND control, COLORREF ink, COLORREF background, LONG inset) const
    {
        RECT rect;
        GetWindowRect(control, &rect);
        // Converts the control's rectangle into form1's client coordinates, which are the
        // coordinates the screenshot uses.
        MapWindowPoints(nullptr, form1, reinterpret_cast<POINT *>(&rect), 2);
        InflateRect(&rect, -inset, -inset);
        LONG top = -1, bottom = -1;
        // Clipping to the screenshot keeps every index inside pixels, even for a control wider
        // than the client area, such as the 465-pixel label in a 457-pixel window.
        for (LONG y = std::max(rect.top, 0L); y < std::min(rect.bottom, height); ++y)
            for (LONG x = std::max(rect.left, 0L); x < std::min(rect.right, width); ++x) {
                const DWORD pixel = pixels[static_cast<std::size_t>(y * width + x)];
                // DIB pixels are stored as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the
                // channels are unpacked and rebuilt with RGB.
                const COLORREF colour = RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
                if (distance(colour, ink) < distance(colour, background)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        // A top still at -1 means no ink was found, which gives height 0. Ink on rows 12 to 25
        // gives 14.
        return top < 0 ? 0 : bottom - top + 1;
    }

private:
    // The squared Euclidean distance in RGB; it is only ever compared, so no square root is taken.
    static int distance(COLORREF one, COLORREF other)
    {
        const int red = GetRValue(one) - GetRValue(other);
        const int green = GetGValue(one) - GetGValue(other);
        const int blue = GetBValue(one) - GetBValue(other);
        return red * red + green * green + blue * blue;
    }

    LONG width = 0;
    LONG height = 0;
    std::vector<DWORD> pixels;
};

// The two system colours are read from the current theme with GetSysColor; any other colour comes
// from its literal RGB values.
COLORREF colourOf(const form::Colour &colour)
{
    if (colour.system == form::SystemColour::ButtonFace)
        return GetSysColor(COLOR_BTNFACE);
    if (colour.system == form::SystemColour::ButtonText)
        return GetSysColor(COLOR_BTNTEXT);
    return RGB(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

// The height of each control's lettering on the screen, in description order; 0 for the frame,
// whose font shows nowhere. Buttons are looked at inside their edge and focus rectangle.
std::vector<LONG> inkHeights()
{
    const Screenshot shot;
    const std::vector<HWND> controls = describedControls();
    std::vector<LONG> heights;
    for (std::size_t i = 0; i < form::controlCount; ++i) {
        const form::Control &control = form::Form1.controls[i];
        const LONG inset = control.kind == form::ControlKind::CommandButton ? 4 : 0;
        heights.push_back(control.kind == form::ControlKind::Frame
                              ? 0
                              : shot.inkHeight(controls[i], colourOf(control.foreground),
                                               colourOf(control.background), inset));
    }
    return heights;
}

// Tells the window that it is now on a monitor of the given dpi, with the rectangle that Windows
// suggests for it there. The message's rectangle is not carried between processes: it is written
// into the program's memory, where Windows itself would have put it.
void moveToDpi(int dpi, const RECT &suggested)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(form1, &processId);
    // wParam carries the new dpi in both halves, for x and for y. SendMessageTimeoutW waits up to
    // 5 seconds for the program to handle the message before the memory is released.
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    REQUIRE(process);
    void *remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
    REQUIRE(remote);
    REQUIRE(WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr));
    DWORD_PTR result = 0;
    SendMessageTimeoutW(form1, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                        reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &result);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
}

// The lettering of every control drawn at the size of its described font at that dpi: as tall
// as the text's ink at 96 dpi times the scale, give or take the rounding of both, and within
// the font's em.
void requireLetteredFor(int dpi, const std::vector<LONG> &at96)
{
    CAPTURE(dpi);
    std::vector<LONG> heights;
    // Retries until every control's ink height matches its 96-dpi height scaled to dpi, to within
    // dpi/96 of a pixel. At 144 dpi an at96 height of 12 expects 18: 17 and 19 pass, since |17 *
    // 96 - 1728| = 96 <= 144, while 16 fails at 192.
    const bool scaled = waitFor([&] {
        heights = inkHeights();
        for (std::size_t i = 0; i < heights.size(); ++i)
            if (std::abs(heights[i] * 96 - at96[i] * dpi) > dpi)
                return false;
        return true;
    });
    for (std::size_t i = 0; i < form::controlCount; ++i) {
        CAPTURE(i);
        CAPTURE(heights[i]);
        CAPTURE(at96[i]);
        // Pixels per em are points times dpi over 72; hundredths of a point divide by 7200. For
        // example, 825 hundredths (8.25 pt) at 96 dpi gives 11. A frame's height is 0, so it is
        // held only to the upper bound; the other controls must reach at least a third of the em.
        const LONG em = MulDiv(form::Form1.controls[i].font.hundredthsOfPoint, dpi, 7200);
        CHECK(heights[i] <= em);
        if (form::Form1.controls[i].kind != form::ControlKind::Frame)
            CHECK(heights[i] * 3 >= em);
    }
    // Placed after the per-control checks, so a failure first prints the figures for each control.
    REQUIRE(scaled);
}

void requireLaidOutFor(int dpi, const RECT &suggested)
{
    CAPTURE(dpi);
    RECT now;
    GetWindowRect(form1, &now);
    // The window must have taken exactly the rectangle that was suggested with the dpi change.
    CHECK(Rect{now.left, now.top, now.right - now.left, now.bottom - now.top} ==
          Rect{suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top});
    // Converts the description's twips to pixels at this dpi; MulDiv rounds to the nearest pixel.
    const auto pixels = [dpi](int twips) { return MulDiv(twips, dpi, form::twipsPerInch); };
    const std::vector<HWND> controls = describedControls();
    REQUIRE(controls.size() == form::controlCount);
    for (std::size_t i = 0; i < form::controlCount; ++i) {
        const form::Control &control = form::Form1.controls[i];
        CAPTURE(i);
        CHECK(rectInParent(controls[i]) == Rect{pixels(control.rect.left), pixels(control.rect.top),
                                                pixels(control.rect.width),
                                                pixels(control.rect.height)});
    }
}

} // namespace

TEST_CASE("moved to a monitor of 144 dpi and back, every control is laid out and lettered anew")
{
    // A line is shown first so that the display has ink to measure. The wait below holds until the
    // display, first in description order, shows a nonzero height.
    click(button(17));
    requireDisplay(lineOf(17));
    RECT at96;
    GetWindowRect(form1, &at96);
    requireLaidOutFor(96, at96);
    std::vector<LONG> lettering96;
    REQUIRE(waitFor([&] {
        lettering96 = inkHeights();
        return lettering96.front() > 0;
    }));

    // Windows suggests the frame around the client area scaled to the new dpi, where it was.
    RECT at144{0, 0, MulDiv(form::Form1.window.clientWidth, 144, form::twipsPerInch),
               MulDiv(form::Form1.window.clientHeight, 144, form::twipsPerInch)};
    // Grows the scaled client rectangle by the non-client frame of the window's current style. The
    // offset then keeps the top-left corner where the 96-dpi window was.
    AdjustWindowRectEx(&at144, static_cast<DWORD>(GetWindowLongW(form1, GWL_STYLE)), FALSE, 0);
    OffsetRect(&at144, at96.left - at144.left, at96.top - at144.top);
    moveToDpi(144, at144);
    requireLaidOutFor(144, at144);
    requireLetteredFor(144, lettering96);

    // Going back to 96 dpi with the original rectangle must restore the layout and the lettering.
    // A click afterwards checks that the program still responds.
    moveToDpi(96, at96);
    requireLaidOutFor(96, at96);
    requireLetteredFor(96, lettering96);
    click(button(5));
    requireDisplay(lineOf(5));
}

namespace {

// Handles of windows for which a value-change event arrived; onWinEvent appends to it on this
// thread while pumpMessages runs.
std::vector<HWND> valueChanges;

void CALLBACK onWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                         DWORD)
{
    // Only events about the control's client object itself count, not those about its child
    // elements.
    if (event == EVENT_OBJECT_VALUECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF)
        valueChanges.push_back(window);
}

// Takes the win events that have come for this thread.
void pumpMessages()
{
    MSG message;
    // Out-of-context win event callbacks are delivered through this thread's message queue, so
    // they run only while messages are dispatched here.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

std::wstring taken(BSTR text)
{
    // Takes ownership of the BSTR: it copies the text, treating null as empty, and then frees the
    // string.
    std::wstring result = text ? text : L"";
    SysFreeString(text);
    return result;
}

} // namespace

// As a screen reader meets the display through MSAA: a named, read-only text whose value is the
// line, whose changes are announced, and which no client can write.
TEST_CASE("the display's line and its changes reach accessibility clients")
{
    // Sets up a single-threaded COM apartment for the MSAA calls; it is paired with CoUninitialize
    // at the end.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible *accessible = nullptr;
    REQUIRE(AccessibleObjectFromWindow(display(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                       reinterpret_cast<void **>(&accessible)) == S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    // Calls one of IAccessible's BSTR getters through a member pointer, for the display object
    // itself (CHILDID_SELF), and returns the text as a std::wstring.
    const auto text = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*property)(VARIANT, BSTR *)) {
        BSTR value = nullptr;
        (accessible->*property)(self, &value);
        return taken(value);
    };
    const std::u16string_view name = form::display.name;
    CHECK(text(&IAccessible::get_accName) == std::wstring(name.begin(), name.end()));
    VARIANT role{};
    CHECK(accessible->get_accRole(self, &role) == S_OK);
    CHECK(role.lVal == ROLE_SYSTEM_TEXT);
    VARIANT state{};
    CHECK(accessible->get_accState(self, &state) == S_OK);
    CHECK((state.lVal & STATE_SYSTEM_READONLY) != 0);
    // The display must report itself as read-only but not as unavailable.
    CHECK((state.lVal & STATE_SYSTEM_UNAVAILABLE) == 0);

    DWORD processId = 0;
    GetWindowThreadProcessId(form1, &processId);
    // The hook watches every thread of the program's process (thread id 0). Being out of context,
    // it runs its callback in this process.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE,
                                         nullptr, onWinEvent, processId, 0,
                                         WINEVENT_OUTOFCONTEXT);
    REQUIRE(hook);
    click(button(22));
    requireDisplay(lineOf(22));
    // Win events arrive asynchronously, so the loop pumps messages and polls until the display's
    // handle has been recorded.
    const bool raised = waitFor([] {
        pumpMessages();
        return std::find(valueChanges.begin(), valueChanges.end(), display()) != valueChanges.end();
    });
    UnhookWinEvent(hook);
    CHECK(raised);
    CHECK(text(&IAccessible::get_accValue) == lineOf(22));

    BSTR written = SysAllocString(L"HACKED");
    // Any result other than S_OK passes, and the display must still show 22's line afterwards.
    CHECK(accessible->put_accValue(self, written) != S_OK);
    SysFreeString(written);
    CHECK(textOf(display()) == lineOf(22));
    accessible->Release();
    CoUninitialize();
}

// Prints the display's text, for a test that drives the program from elsewhere: once the
// program has handled the input it was sent and waits for more.
int printDisplay()
{
    DWORD processId = 0;
    GetWindowThreadProcessId(form1, &processId);
    if (HANDLE program = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId)) {
        // WaitForInputIdle returns once the program has no pending input and is waiting for more,
        // or after 5 seconds. If OpenProcess fails, the text is printed without waiting.
        WaitForInputIdle(program, 5000);
        CloseHandle(program);
    }
    const std::wstring text = textOf(display());
    std::printf("%s\n", narrow(text).c_str());
    return 0;
}

int main(int argc, char *argv[])
{
    // Polls for up to 20 seconds for a visible window with the title and exits with code 2 if none
    // appears.
    const bool found = waitFor([] {
        form1 = FindWindowW(nullptr, title);
        return form1 && IsWindowVisible(form1);
    }, 20000);
    if (!found) {
        std::fprintf(stderr, "no window titled \"%ls\"\n", title);
        return 2;
    }
    // With "--print-display" as the only argument, the program prints the display and no test case
    // runs. Otherwise doctest reads the arguments and runs the test cases.
    if (argc == 2 && std::string_view(argv[1]) == "--print-display")
        return printDisplay();
    doctest::Context context(argc, argv);
    return context.run();
}
