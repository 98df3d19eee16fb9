// The floor of what this window costs: bare Xlib, the same layout, drawing its own rectangles
// and text with the server's built-in font. A reference for the benchmark, not a product.
#include "board/number_table.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <unistd.h>

namespace {

// A rectangle in window pixels. contains counts the right and bottom edges as outside.
struct Box {
    int x, y, width, height;
    bool contains(int px, int py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// The top of the frame that holds the keys, which all key positions are offset by.
constexpr int frameTop = 48;

Box buttonBox(int value)
{
    if (value == 0)
        return {16, frameTop + 32, 33, 89};
    // The keys fill columns of three from the bottom up: 1 lands at (56, 144), 3 at (56, 80) and
    // 10 at (152, 144).
    const int column = (value - 1) / 3;
    const int row = 2 - (value - 1) % 3;
    return {56 + 32 * column, frameTop + 32 + 32 * row, 25, 25};
}

unsigned long pixel(board::Rgb rgb)
{
    // Packs the channels as 0xRRGGBB, widening red first so its shift happens in unsigned long;
    // {212, 208, 200} gives 0xD4D0C8.
    return (static_cast<unsigned long>(rgb.red) << 16) | (rgb.green << 8) | rgb.blue;
}

class BoardWindow {
public:
    BoardWindow(Display *display) : display(display)
    {
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 457, 248, 0, 0,
                                     pixel({212, 208, 200}));
        XStoreName(display, window, "KORVEX-DUVIDU RIVOVIV");
        const long pid = getpid();
        // Xlib takes format-32 property data as an array of long, so the pid goes through a long.
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
        XSizeHints hints{};
        // Equal minimum and maximum ask the window manager to keep the window at 457 by 248.
        hints.flags = PMinSize | PMaxSize;
        hints.min_width = hints.max_width = 457;
        hints.min_height = hints.max_height = 248;
        XSetWMNormalHints(display, window, &hints);
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        // With WM_DELETE_WINDOW registered, closing the window arrives as a ClientMessage that
        // run() answers by returning.
        XSetWMProtocols(display, window, &deleteWindow, 1);
        XSelectInput(display, window, ExposureMask | ButtonPressMask);
        gc = XCreateGC(display, window, 0, nullptr);
        // If the server has no "fixed" font, the GC keeps its default font and drawDisplay centres
        // the text as if it had no width.
        font = XLoadQueryFont(display, "fixed");
        if (font)
            XSetFont(display, gc, font->fid);
        XMapWindow(display, window);
    }

    int run()
    {
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            // Only the last Expose of a series, the one with count 0, repaints, so an exposure
            // split into several rectangles draws once.
            if (event.type == Expose && event.xexpose.count == 0)
                drawAll();
            else if (event.type == ButtonPress)
                onPress(event.xbutton.x, event.xbutton.y);
            else if (event.type == ClientMessage &&
                     static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                return 0;
        }
    }

private:
    void fill(Box box, unsigned long colour)
    {
        XSetForeground(display, gc, colour);
        XFillRectangle(display, window, gc, box.x, box.y, static_cast<unsigned>(box.width),
                       static_cast<unsigned>(box.height));
    }

    // XDrawString16 takes a non-const pointer, so the line is copied first. Each char16_t is read
    // as an XChar2b, high byte first, so callers pass characters already in that order.
    void text(int x, int y, const std::u16string_view &line, unsigned long colour)
    {
        std::u16string copy(line);
        XSetForeground(display, gc, colour);
        XDrawString16(display, window, gc, x, y, reinterpret_cast<XChar2b *>(copy.data()),
                      static_cast<int>(copy.size()));
    }

    void drawDisplay()
    {
        fill({0, 8, 457, 41}, pixel({192, 255, 255}));
        // Every character is given the width of "0", which holds for a fixed-width font.
        const int width = font ? XTextWidth(font, "0", 1) * static_cast<int>(line.size()) : 0;
        std::u16string swapped;
        for (char16_t c : line)
            swapped += static_cast<char16_t>((c >> 8) | (c << 8));
        text((457 - width) / 2, 32, swapped, pixel({255, 0, 0}));
    }

    void drawAll()
    {
        drawDisplay();
        XSetForeground(display, gc, pixel({128, 128, 128}));
        XDrawRectangle(display, window, gc, 2, frameTop + 6, 452, 146);
        for (const board::NumberEntry &entry : board::numberTable) {
            const Box box = buttonBox(entry.value);
            fill(box, pixel({64, 64, 64}));
            // A dark full box, white one pixel short at the right and bottom, a grey inset, then
            // the face: light edges top-left, dark bottom-right.
            fill({box.x, box.y, box.width - 1, box.height - 1}, pixel({255, 255, 255}));
            fill({box.x + 1, box.y + 1, box.width - 2, box.height - 2}, pixel({128, 128, 128}));
            fill({box.x + 1, box.y + 1, box.width - 3, box.height - 3},
                 pixel(board::colourOf(entry.colourClass)));
            std::u16string caption;
            for (char16_t c : entry.caption.view())
                caption += static_cast<char16_t>(c << 8);
            // Centres at about 6 pixels a character: a two-digit caption in a key at x 152 starts
            // at 152 + 12 - 6 = 158.
            text(box.x + box.width / 2 - 3 * static_cast<int>(caption.size()),
                 box.y + box.height / 2 + 4, caption, 0);
        }
        std::u16string golden;
        for (char16_t c : std::u16string_view(u"        ЗОЛОТЫЕ ЧИСЛА: 0,9,10,17,22,34"))
            golden += static_cast<char16_t>((c >> 8) | (c << 8));
        text(0, 230, golden, pixel({0, 0, 255}));
    }

    void onPress(int x, int y)
    {
        for (const board::NumberEntry &entry : board::numberTable) {
            if (buttonBox(entry.value).contains(x, y)) {
                line = entry.text;
                drawDisplay();
                // XNextEvent flushes only when its queue is empty, so this flush sends the new
                // line even while events wait.
                XFlush(display);
            }
        }
    }

    Display *display;
    ::Window window;
    GC gc;
    XFontStruct *font;
    Atom deleteWindow;
    std::u16string_view line;
};

} // namespace

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int status = BoardWindow(display).run();
    XCloseDisplay(display);
    return status;
}
