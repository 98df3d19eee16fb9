#pragma once

#include "placement/keeper_core.h"
#include "placement/x11/atoms.h"

#include <xcb/xcb.h>

#include <functional>
#include <optional>

// The window keeper on X11: turns the server's events into the core's events, gathers what the
// server shows once per event, and sends what the core asks. The toolkit gives it the events,
// the time, whether it shows the window, and its timers.
namespace placement::x11 {

struct Toolkit {
    std::function<Milliseconds()> now;
    std::function<bool()> showsWindow;
    std::function<void(TimerStart)> startTimer;
};

class Keeper {
public:
    Keeper(xcb_connection_t *connection, xcb_window_t window, Toolkit toolkit);
    ~Keeper();
    Keeper(const Keeper &) = delete;
    Keeper &operator=(const Keeper &) = delete;

    void onServerEvent(const xcb_generic_event_t *event);
    void onShownByToolkit();
    void onTimer(Timer timer);

    // Watching the root also brings the client messages that pagers, taskbars and this program
    // send the window manager about this window (EWMH requests go to the root). They are not the
    // toolkit's: it would log each one as unknown. Only the messages a window gets for itself pass.
    bool isRequestToTheWindowManager(const xcb_generic_event_t *event) const;

private:
    void handle(const Event &event);
    Facts gather(const Event &event);
    std::vector<Cover> covers();
    struct TopLevel {
        xcb_window_t window;
        bool overrideRedirect;
        xcb_get_property_cookie_t state;
        xcb_get_property_cookie_t wmState;
        xcb_query_tree_cookie_t children;
    };
    TopLevel askTopLevel(xcb_window_t window, bool overrideRedirect);
    std::optional<Cover> coverOf(const TopLevel &topLevel);
    void send(const Requests &requests, const Facts &facts);
    void mapWithoutFocus();
    void withdraw();
    void discard(xcb_void_cookie_t request);
    xcb_window_t findTopLevel();

    xcb_connection_t *connection;
    xcb_window_t window;
    Toolkit toolkit;
    const Atoms &atoms;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    Offer offer = Offer::NoManager;
    Size ownSize;
    KeeperCore core;
};

} // namespace placement::x11
