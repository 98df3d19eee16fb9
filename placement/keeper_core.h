#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

// The window keeper's decisions: what to ask the window manager and the server so that the window
// stays shown, at its own size and, once switched on, above the ordinary windows, and when to
// yield to the user instead. It takes what happened, what the server shows and the time as
// plain values, and returns the requests to make; the X11 side gathers the one and sends the
// other. Nothing here talks to a server or reads a clock.
namespace placement {

using Milliseconds = std::chrono::milliseconds;

// What the window manager announces (EWMH _NET_SUPPORTING_WM_CHECK and _NET_SUPPORTED).
enum class Offer { NoManager, NoAboveState, AboveState };

// ICCCM WM_STATE, as the window manager keeps it on the window.
enum class WmState { Withdrawn, Normal, Iconic };

struct States {
    bool above = false;
    bool below = false;
    bool maximized = false;
    bool fullscreen = false;
    bool shaded = false;
    bool operator==(const States &) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size &) const = default;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect &) const = default;
};

// A mapped top-level that overlaps the window's own and stands above it in the server's
// stacking order.
struct Cover {
    std::uint32_t window = 0;
    bool keepsItselfAbove = false;
};

// What the server shows when the event arrives, read once.
struct Facts {
    Offer offer = Offer::NoManager;
    bool shownByToolkit = false;
    bool viewable = false;
    bool adopted = false; // a window manager took the window into a frame of its own
    WmState wmState = WmState::Withdrawn;
    States states;
    Size size;
    std::uint32_t activeWindow = 0;
    std::vector<Cover> covers; // topmost first; gathered only where coversMatter()
};

enum class Timer { MapCheck, AboveLostCheck, ComeBackCheck, Count };

enum class EventKind {
    Started,         // the keeper begins, before the first map
    SwitchedOn,      // the always-on-top switch was asked to put the window above
    SwitchedOff,
    ShownByToolkit,
    Mapped,
    Unmapped,
    Reparented,      // a window manager adopted the window, or let it go
    ManagerChanged,  // a manager arrived, left or replaced the old one
    StateChanged,    // the window's _NET_WM_STATE
    WmStateChanged,
    ActiveChanged,
    Resized,         // the window's own size, in the event's size
    SiblingRestacked,
    OwnFrameRestacked, // the window's top-level, with its geometry in the event's frame
    TimerDue,
};

struct Event {
    EventKind kind;
    Size size{};
    Rect frame{};
    Timer timer = Timer::MapCheck;
};

struct TimerStart {
    Timer timer;
    Milliseconds delay;
    bool operator==(const TimerStart &) const = default;
};

// What to send. A request for the above state goes, by the EWMH rule, into the window's own
// property while it is unmapped and to the window manager once it is mapped.
struct Requests {
    bool askAbove = false;
    bool undoMaximized = false;
    bool undoFullscreen = false;
    bool undoShaded = false;
    bool raise = false;           // over the siblings, without the focus
    bool resizeToOwn = false;
    bool map = false;
    bool unhide = false;          // EWMH: off _NET_WM_STATE_HIDDEN
    bool mapWithoutFocus = false; // ICCCM map from iconic, with a user time of 0 (EWMH)
    bool withdraw = false;        // ICCCM: unmapped and withdrawn, to be mapped anew
    std::uint32_t focusBackTo = 0;
    std::vector<TimerStart> timers;
    bool operator==(const Requests &) const = default;
};

class KeeperCore {
public:
    explicit KeeperCore(std::uint32_t window) : window(window) {}

    Requests onEvent(const Event &event, const Facts &facts, Milliseconds now);

    // Whether the event needs the covering windows among its facts: the X11 side then walks
    // the stacking order, which it spares itself otherwise.
    bool coversMatter(const Event &event) const;

    bool userChoseOtherwise() const { return userChose; }

private:
    void onStarted(const Facts &facts);
    void onMapped(const Facts &facts, Milliseconds now, Requests &requests);
    void onUnmapped(const Facts &facts, Requests &requests);
    void onStateChanged(const Facts &facts, Milliseconds now, Requests &requests);
    void onWmStateChanged(const Facts &facts, Milliseconds now, Requests &requests);
    void onActiveChanged(const Facts &facts, Milliseconds now, Requests &requests);
    void onResized(Size size, Requests &requests);
    void onOwnFrameRestacked(Rect frame, const Facts &facts);
    void onTimer(Timer timer, const Facts &facts, Milliseconds now, Requests &requests);
    void startMapChecks(const Facts &facts, Requests &requests);
    void retryMapping(const Facts &facts, Requests &requests);
    void onAboveLostSettled(const Facts &facts, Milliseconds now, Requests &requests);
    void comeBack(const Facts &facts, Milliseconds now, Requests &requests);
    void expectFocusFromManager(const Facts &facts, Milliseconds now);
    void ensureAbove(const Facts &facts, Requests &requests);
    void assertAbove(const Facts &facts, Requests &requests) const;
    bool undoStates(const Facts &facts, Milliseconds now, Requests &requests);
    void raiseWhereCovered(const Facts &facts, Milliseconds now, Requests &requests);
    bool choiceShowsInState(const Facts &facts) const;

    // The steps that bring a window back from a minimize, each tried when the one before did
    // not show it again.
    enum class ComeBack { Idle, Unhiding, Mapping, Withdrawn, Done };

    std::uint32_t window;
    bool wantsAbove = false;
    bool unmappedByOthers = false;
    bool userChose = false;
    bool managerDropsAbove = false;
    bool droppedAtMap = false;
    bool askedAgainSinceMap = false;
    Size ownSize;
    Size refusedSize;
    States lastStates;
    Rect frame;
    std::uint32_t lastRaisedOver = 0;
    Milliseconds lastRaise{-1'000'000};
    int raisesOverSibling = 0;
    std::vector<std::uint32_t> insisting;
    std::uint32_t focusToGiveBack = 0;
    bool focusAnswerAwaited = false;
    Milliseconds focusGivenBackUntil{-1'000'000};
    Milliseconds lastUndo{-1'000'000};
    Milliseconds otherFocused{-1'000'000};
    ComeBack comeBackStep = ComeBack::Idle;
    int mapAttempts = 0;
};

} // namespace placement
