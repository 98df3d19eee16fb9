/*
 * Replays scripted window-manager behaviours against KeeperCore and checks its answers. Each
 * behaviour is a timed list of steps, each pairing an event with what the server shows at that
 * moment and the exact requests the keeper must answer with; one fresh core per behaviour sees the
 * steps in order, so the state it keeps between events is tested as well. Shows and Asks build
 * Facts and Requests with chained setters, and startedAndMapped prefixes most behaviours with the
 * common start. A second test follows coversMatter, which tells when the windows covering this one
 * must be read at all.
 */
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "placement/keeper_core.h"

#include <ostream>
#include <string>
#include <vector>

using namespace placement;

namespace {

// Id of the kept window, given to each core; a step whose active window equals it shows the window
// holding the focus.
constexpr std::uint32_t own = 10;
// A window of the user's that holds the focus before a restore or raise, and that the keeper is
// expected to hand the focus back to.
constexpr std::uint32_t userWindow = 99;
// Every Shows reports ownSize; a resized event with otherSize stands for a manager forcing another
// size on the window.
constexpr Size ownSize{420, 300};
constexpr Size otherSize{700, 500};

// What the server shows, built up as a person would say it.
struct Shows {
    Facts facts;
    // Every step starts from the same server picture: a manager offering the above state, a window
    // the toolkit shows at its own size, and the above state in the window's list. Each setter
    // changes only what it names and returns the builder, so calls chain.
    Shows()
    {
        facts.offer = Offer::AboveState;
        facts.shownByToolkit = true;
        facts.size = ownSize;
        facts.states.above = true;
    }
    Shows &offer(Offer value) { facts.offer = value; return *this; }
    // The program closing its window; the rows then expect no map and no come-back check.
    Shows &hiddenByToolkit() { facts.shownByToolkit = false; return *this; }
    // mapped, managedUnmapped and iconic set viewability and WmState together: viewable and
    // Normal, unviewable but still Normal, and unviewable and Iconic for a minimized window.
    Shows &mapped() { facts.viewable = true; facts.wmState = WmState::Normal; return *this; }
    Shows &managedUnmapped() { facts.viewable = false; facts.wmState = WmState::Normal; return *this; }
    // The manager has taken the window into its frame, after which an unanswered map check asks
    // nothing.
    Shows &adopted() { facts.adopted = true; return *this; }
    Shows &iconic() { facts.viewable = false; facts.wmState = WmState::Iconic; return *this; }
    Shows &noAbove() { facts.states.above = false; return *this; }
    Shows &below() { facts.states.below = true; return *this; }
    // The rows expect maximized, fullscreen and shaded to be undone, with the above state asked
    // again where the manager offers it.
    Shows &maximized() { facts.states.maximized = true; return *this; }
    Shows &fullscreen() { facts.states.fullscreen = true; return *this; }
    Shows &shaded() { facts.states.shaded = true; return *this; }
    // The window reported as active; the focus rows set it to own or to userWindow.
    Shows &active(std::uint32_t window) { facts.activeWindow = window; return *this; }
    // Each cover is a window stacked over this one, with a flag for whether it keeps itself above;
    // the rows expect a raise over a plain cover but none over one that keeps itself above.
    Shows &coveredBy(std::uint32_t window) { facts.covers.push_back({window, false}); return *this; }
    Shows &coveredByAnAboveWindow(std::uint32_t window) { facts.covers.push_back({window, true}); return *this; }
};

// What the keeper asks, built up the same way.
struct Asks {
    // Compared with the core's answer by ==, and printed through the operator<< below when they
    // differ.
    Requests requests;
    Asks &above() { requests.askAbove = true; return *this; }
    Asks &undoMaximized() { requests.undoMaximized = true; return *this; }
    Asks &undoFullscreen() { requests.undoFullscreen = true; return *this; }
    Asks &undoShaded() { requests.undoShaded = true; return *this; }
    Asks &raise() { requests.raise = true; return *this; }
    Asks &ownSizeAgain() { requests.resizeToOwn = true; return *this; }
    Asks &map() { requests.map = true; return *this; }
    Asks &unhide() { requests.unhide = true; return *this; }
    // The rows expect a minimized window to be brought back in stages, each 300 ms come-back check
    // apart: unhide, then a map without focus, then withdraw, then the above state with another
    // map without focus, and then nothing more.
    Asks &mapWithoutFocus() { requests.mapWithoutFocus = true; return *this; }
    Asks &withdraw() { requests.withdraw = true; return *this; }
    // The window to give the focus back to; zero is printed as no hand-back.
    Asks &focusBackTo(std::uint32_t window) { requests.focusBackTo = window; return *this; }
    // Each call adds one timer start, its delay in milliseconds.
    Asks &timer(Timer which, int ms) { requests.timers.push_back({which, Milliseconds{ms}}); return *this; }
};
// A default Requests, the answer expected where the keeper must ask nothing.
const Asks nothing;

// Events are filled in aggregate order, the kind, a new size, the frame's rectangle and the timer
// that fell due; fields not given are value-initialized.
Event happened(EventKind kind) { return {kind}; }
// The rows expect one ownSizeAgain for a forced size, none for repeats 10 ms apart, and another
// once the own size has returned in between.
Event resized(Size size) { return {EventKind::Resized, size}; }
// The rows treat the same rectangle seen again with a cover as the user lowering the frame, and a
// changed rectangle as a move that still earns a raise.
Event frameRestacked(Rect frame) { return {EventKind::OwnFrameRestacked, {}, frame}; }
// The core receives the timer whose delay ran out as a TimerDue event.
Event due(Timer timer) { return {EventKind::TimerDue, {}, {}, timer}; }

// One moment of a behaviour: the event, what the server shows once it happened, and the whole
// answer expected.
struct Step {
    int at; // milliseconds since the keeper began
    Event event;
    Shows shows;
    Asks asks;
};

struct Behaviour {
    const char *name;
    std::vector<Step> steps;
};

// Names timers for printed Requests; Timer::Count and any value outside the named ones print as
// '?'.
const char *nameOf(Timer timer)
{
    switch (timer) {
    case Timer::MapCheck: return "map check";
    case Timer::AboveLostCheck: return "above-lost check";
    case Timer::ComeBackCheck: return "come-back check";
    case Timer::Count: break;
    }
    return "?";
}

// The steps every row begins with: the program's start as it is today, the state written by the
// switch before the first map, which a manager that keeps the state honours. A manager that
// offers the state is asked for it at every map; where none offers it, the window's property
// only has to show it. A manager that announces the state and maps the window without it is
// looked at again a moment later.
std::vector<Step> startedAndMapped(Shows mappedAs = Shows().mapped())
{
    const bool offered = mappedAs.facts.offer == Offer::AboveState;
    Asks onMap;
    // Above is asked at the map whenever the manager offers the state, and otherwise only when the
    // window's list lacks it: with the default facts the map asks for above; with NoManager and
    // the state present it asks nothing.
    if (offered || !mappedAs.facts.states.above)
        onMap.above();
    // A manager that offers the state but maps without it is looked at again 300 ms later, as the
    // row where it drops the state shows at 320 ms.
    if (offered && !mappedAs.facts.states.above)
        onMap.timer(Timer::AboveLostCheck, 300);
    // Started and SwitchedOn at 0 ms ask nothing; the toolkit's show at 1 ms starts a 1000 ms map
    // check, and the map arrives at 20 ms, before that check falls due.
    return {{0, happened(EventKind::Started), Shows(), nothing},
            {0, happened(EventKind::SwitchedOn), Shows(), nothing},
            {1, happened(EventKind::ShownByToolkit), Shows(), Asks().timer(Timer::MapCheck, 1000)},
            {20, happened(EventKind::Mapped), mappedAs, onMap}};
}

// Appends a behaviour's own steps after a start taken by value, so each row gets its own copy.
std::vector<Step> then(std::vector<Step> start, const std::vector<Step> &more)
{
    start.insert(start.end(), more.begin(), more.end());
    return start;
}

// Each behaviour names what a manager or user does; times matter, since the answers depend on how
// long before things happened. Worked cases from the rows: map checks double from 1000 ms, so a
// lost map is asked again at 1001, 3001 and on to 63001, and at 127001 no more; three raises 100
// ms apart over window 42 are followed by none at 1300 or 9000, yet window 43 is raised over at
// 9100, while raises a second apart go on each time; a state change that only drops above starts a
// 300 ms above-lost check.
const std::vector<Behaviour> behaviours = {
    {"a manager that keeps the state: nothing more after the map",
     then(startedAndMapped(), {
         {400, happened(EventKind::SiblingRestacked), Shows().mapped(), nothing},
         {900, due(Timer::MapCheck), Shows().mapped(), nothing}})},

    {"a manager that drops a map request during its start is asked again, with growing pauses",
     {{0, happened(EventKind::Started), Shows().offer(Offer::NoManager), nothing},
      {0, happened(EventKind::SwitchedOn), Shows().offer(Offer::NoManager), nothing},
      {1, happened(EventKind::ShownByToolkit), Shows(), Asks().timer(Timer::MapCheck, 1000)},
      {1001, due(Timer::MapCheck), Shows(), Asks().map().timer(Timer::MapCheck, 2000)},
      {3001, due(Timer::MapCheck), Shows(), Asks().map().timer(Timer::MapCheck, 4000)},
      {7001, due(Timer::MapCheck), Shows(), Asks().map().timer(Timer::MapCheck, 8000)},
      {15001, due(Timer::MapCheck), Shows(), Asks().map().timer(Timer::MapCheck, 16000)},
      {31001, due(Timer::MapCheck), Shows(), Asks().map().timer(Timer::MapCheck, 32000)},
      {63001, due(Timer::MapCheck), Shows(), Asks().map().timer(Timer::MapCheck, 64000)},
      {127001, due(Timer::MapCheck), Shows(), nothing}}},

    {"a busy manager that took the window into its frame is not asked again",
     {{0, happened(EventKind::Started), Shows(), nothing},
      {1, happened(EventKind::ShownByToolkit), Shows(), Asks().timer(Timer::MapCheck, 1000)},
      {1001, due(Timer::MapCheck), Shows().adopted(), nothing}}},

    {"a map request the manager took is not asked again",
     {{0, happened(EventKind::Started), Shows(), nothing},
      {1, happened(EventKind::ShownByToolkit), Shows(), Asks().timer(Timer::MapCheck, 1000)},
      {1001, due(Timer::MapCheck), Shows().managedUnmapped(), nothing}}},

    {"a manager that arrives later learns the state, and a lost map is asked again",
     {{0, happened(EventKind::Started), Shows().offer(Offer::NoManager), nothing},
      {0, happened(EventKind::SwitchedOn), Shows().offer(Offer::NoManager), nothing},
      {500, happened(EventKind::ManagerChanged), Shows().noAbove(),
       Asks().above().timer(Timer::MapCheck, 1000)}}},

    {"a manager that drops the above state at the map although it announces it",
     then(startedAndMapped(Shows().mapped().noAbove()), {
         {320, due(Timer::AboveLostCheck), Shows().mapped().noAbove(), Asks().above()},
         {600, happened(EventKind::SiblingRestacked), Shows().mapped().noAbove().coveredBy(42),
          Asks().raise()},
         {700, happened(EventKind::StateChanged), Shows().mapped().noAbove(),
          Asks().timer(Timer::AboveLostCheck, 300)},
         {1000, due(Timer::AboveLostCheck), Shows().mapped().noAbove(), nothing},
         {5000, happened(EventKind::SiblingRestacked), Shows().mapped().noAbove().coveredBy(43),
          Asks().raise()}})},

    {"a manager that announces the state and never stacks by it: the raise does",
     then(startedAndMapped(), {
         {5000, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), Asks().raise()}})},

    {"no manager keeps anything above: the window raises itself over a later window",
     then(startedAndMapped(Shows().offer(Offer::NoManager).mapped()), {
         {900, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoManager).mapped().coveredBy(42), Asks().raise()}})},

    {"a window someone keeps raising over it wins after three raises",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped()), {
         {1000, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), Asks().raise()},
         {1100, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), Asks().raise()},
         {1200, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), Asks().raise()},
         {1300, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), nothing},
         {9000, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), nothing},
         {9100, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(43), Asks().raise()}})},

    {"a window covered now and then, each time long after the last, is raised over each time",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped()), {
         {1000, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), Asks().raise()},
         {2000, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), Asks().raise()},
         {3000, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), Asks().raise()},
         {4000, happened(EventKind::SiblingRestacked), Shows().mapped().coveredBy(42), Asks().raise()}})},

    {"a second window that keeps itself above is left above",
     then(startedAndMapped(Shows().offer(Offer::NoManager).mapped()), {
         {900, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoManager).mapped().coveredByAnAboveWindow(42), nothing}})},

    {"a user who lowers it through the manager's below state wins until the next map",
     then(startedAndMapped(), {
         {2000, happened(EventKind::StateChanged), Shows().mapped().noAbove().below(), nothing},
         {2100, happened(EventKind::SiblingRestacked), Shows().mapped().noAbove().below().coveredBy(42),
          nothing},
         {2200, happened(EventKind::Unmapped), Shows().managedUnmapped().noAbove().below(),
          Asks().timer(Timer::ComeBackCheck, 300)},
         {2300, happened(EventKind::Mapped), Shows().mapped().noAbove(),
          Asks().above().timer(Timer::AboveLostCheck, 300)}})},

    {"a user who takes it off the top through the manager wins",
     then(startedAndMapped(), {
         {2000, happened(EventKind::StateChanged), Shows().mapped().noAbove(),
          Asks().timer(Timer::AboveLostCheck, 300)},
         {2300, due(Timer::AboveLostCheck), Shows().mapped().noAbove(), nothing},
         {2400, happened(EventKind::SiblingRestacked), Shows().mapped().noAbove().coveredBy(42), nothing},
         {2500, happened(EventKind::Reparented), Shows().mapped().noAbove(), nothing}})},

    {"a user who takes it off the top at once after the start wins as well",
     then(startedAndMapped(), {
         {200, happened(EventKind::StateChanged), Shows().mapped().noAbove(),
          Asks().timer(Timer::AboveLostCheck, 300)},
         {500, due(Timer::AboveLostCheck), Shows().mapped().noAbove(), nothing},
         {600, happened(EventKind::SiblingRestacked), Shows().mapped().noAbove().coveredBy(42), nothing}})},

    {"a manager without the state that rewrites the window's list without it is answered",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped()), {
         {1000, happened(EventKind::StateChanged), Shows().offer(Offer::NoAboveState).mapped().noAbove(),
          Asks().above()},
         {1100, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoAboveState).mapped().noAbove().coveredBy(42), Asks().raise()}})},

    {"a user who lowers its frame where nothing keeps it above wins",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped()), {
         {1000, frameRestacked({10, 20, 424, 330}), Shows().offer(Offer::NoAboveState).mapped(), nothing},
         {2000, frameRestacked({10, 20, 424, 330}),
          Shows().offer(Offer::NoAboveState).mapped().coveredBy(42), nothing},
         {2100, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoAboveState).mapped().coveredBy(42), nothing}})},

    {"a frame moved and covered is no lowering",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped()), {
         {1000, frameRestacked({10, 20, 424, 330}), Shows().offer(Offer::NoAboveState).mapped(), nothing},
         {2000, frameRestacked({50, 20, 424, 330}),
          Shows().offer(Offer::NoAboveState).mapped().coveredBy(42), nothing},
         {2100, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoAboveState).mapped().coveredBy(42), Asks().raise()}})},

    {"maximize, fullscreen and shade are undone and the state asked for again",
     then(startedAndMapped(), {
         {1000, happened(EventKind::StateChanged), Shows().mapped().maximized(),
          Asks().undoMaximized().above()},
         {1100, happened(EventKind::StateChanged), Shows().mapped(), nothing},
         {2000, happened(EventKind::StateChanged), Shows().mapped().fullscreen().shaded(),
          Asks().undoFullscreen().undoShaded().above()}})},

    {"a manager that drops the state when it fills the screen gets it asked again",
     then(startedAndMapped(), {
         {3000, happened(EventKind::StateChanged), Shows().mapped().noAbove().fullscreen(),
          Asks().undoFullscreen().above()},
         {3100, happened(EventKind::StateChanged), Shows().mapped().noAbove(), Asks().above()},
         {3200, happened(EventKind::StateChanged), Shows().mapped(), nothing}})},

    {"a manager that drops the state alone just before it fills the screen",
     then(startedAndMapped(), {
         {3000, happened(EventKind::StateChanged), Shows().mapped().noAbove(),
          Asks().timer(Timer::AboveLostCheck, 300)},
         {3050, happened(EventKind::StateChanged), Shows().mapped().noAbove().fullscreen(),
          Asks().undoFullscreen().above()},
         {3100, happened(EventKind::StateChanged), Shows().mapped().noAbove(), Asks().above()},
         {3300, due(Timer::AboveLostCheck), Shows().mapped().noAbove(), Asks().above()}})},

    {"a manager without the state fills the screen with the window and rewrites its list: no loop",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped()), {
         {3000, happened(EventKind::StateChanged), Shows().offer(Offer::NoAboveState).mapped().fullscreen(),
          Asks().undoFullscreen()},
         {3001, happened(EventKind::StateChanged), Shows().offer(Offer::NoAboveState).mapped().fullscreen(),
          Asks().undoFullscreen()},
         {3050, happened(EventKind::StateChanged), Shows().offer(Offer::NoAboveState).mapped().noAbove(),
          Asks().above()},
         {3051, happened(EventKind::StateChanged), Shows().offer(Offer::NoAboveState).mapped(), nothing}})},

    {"a manager that insists on another size meets no loop",
     then(startedAndMapped(), {
         {500, resized(otherSize), Shows().mapped(), Asks().ownSizeAgain()},
         {510, resized(otherSize), Shows().mapped(), nothing},
         {520, resized(otherSize), Shows().mapped(), nothing},
         {900, resized(ownSize), Shows().mapped(), nothing},
         {1000, resized(otherSize), Shows().mapped(), Asks().ownSizeAgain()}})},

    {"a minimize is undone by the end of the hidden state, and the focus stays the user's",
     then(startedAndMapped(Shows().mapped().active(userWindow)), {
         {1000, happened(EventKind::Unmapped), Shows().iconic().active(userWindow),
          Asks().timer(Timer::ComeBackCheck, 300)},
         {1001, happened(EventKind::WmStateChanged), Shows().iconic().active(userWindow),
          Asks().unhide().timer(Timer::ComeBackCheck, 300)},
         {1050, happened(EventKind::Mapped), Shows().mapped().active(userWindow),
          Asks().above()},
         {1051, happened(EventKind::WmStateChanged), Shows().mapped().active(userWindow), nothing},
         {1300, due(Timer::ComeBackCheck), Shows().mapped().active(userWindow), nothing}})},

    {"a manager that focuses a restored window gives the focus back to the user's",
     then(startedAndMapped(Shows().mapped().active(userWindow)), {
         {1000, happened(EventKind::WmStateChanged), Shows().iconic().active(userWindow),
          Asks().unhide().timer(Timer::ComeBackCheck, 300)},
         {1300, due(Timer::ComeBackCheck), Shows().iconic().active(userWindow),
          Asks().mapWithoutFocus().timer(Timer::ComeBackCheck, 300)},
         {1350, happened(EventKind::Mapped), Shows().mapped().active(userWindow),
          Asks().above()},
         {1360, happened(EventKind::ActiveChanged), Shows().mapped().active(own),
          Asks().focusBackTo(userWindow)},
         {1400, happened(EventKind::ActiveChanged), Shows().mapped().active(own), nothing}})},

    {"a focus the user gives the window long after a restore is left alone",
     then(startedAndMapped(Shows().mapped().active(userWindow)), {
         {1000, happened(EventKind::WmStateChanged), Shows().iconic().active(userWindow),
          Asks().unhide().timer(Timer::ComeBackCheck, 300)},
         {1050, happened(EventKind::Mapped), Shows().mapped().active(userWindow),
          Asks().above()},
         {9000, happened(EventKind::ActiveChanged), Shows().mapped().active(own), nothing}})},

    {"where the focus follows the pointer, the window raised under it takes the focus: it goes back",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped().active(userWindow)), {
         {1000, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoAboveState).mapped().active(userWindow).coveredBy(userWindow), Asks().raise()},
         {1001, happened(EventKind::ActiveChanged), Shows().offer(Offer::NoAboveState).mapped().active(own),
          Asks().focusBackTo(userWindow)},
         {1002, happened(EventKind::ActiveChanged),
          Shows().offer(Offer::NoAboveState).mapped().active(userWindow), nothing},
         {1500, happened(EventKind::ActiveChanged), Shows().offer(Offer::NoAboveState).mapped().active(own),
          nothing}})},

    {"a manager that raises the window the user activates before it writes the activation: "
     "the focus the raised window then gets goes to that window",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped().active(own)), {
         {1000, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoAboveState).mapped().active(own).coveredBy(userWindow), Asks().raise()},
         {1001, happened(EventKind::ActiveChanged),
          Shows().offer(Offer::NoAboveState).mapped().active(userWindow), nothing},
         {1002, happened(EventKind::ActiveChanged), Shows().offer(Offer::NoAboveState).mapped().active(own),
          Asks().focusBackTo(userWindow)},
         {1500, happened(EventKind::ActiveChanged),
          Shows().offer(Offer::NoAboveState).mapped().active(userWindow), nothing},
         {1600, happened(EventKind::ActiveChanged), Shows().offer(Offer::NoAboveState).mapped().active(own),
          nothing}})},

    {"the user's focus in the window stays when it raises itself",
     then(startedAndMapped(Shows().offer(Offer::NoAboveState).mapped().active(own)), {
         {1000, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoAboveState).mapped().active(own).coveredBy(42), Asks().raise()},
         {1001, happened(EventKind::ActiveChanged), Shows().offer(Offer::NoAboveState).mapped().active(own),
          nothing}})},

    {"a manager that drops the state and lowers the frame when another window takes the focus",
     then(startedAndMapped(Shows().mapped().active(own)), {
         {1000, frameRestacked({10, 20, 424, 330}), Shows().mapped().active(own), nothing},
         {5000, happened(EventKind::ActiveChanged), Shows().mapped().active(userWindow), nothing},
         {5001, frameRestacked({10, 20, 424, 330}),
          Shows().mapped().noAbove().active(userWindow).coveredBy(userWindow), nothing},
         {5002, happened(EventKind::StateChanged), Shows().mapped().noAbove().active(userWindow),
          Asks().timer(Timer::AboveLostCheck, 300)},
         {5302, due(Timer::AboveLostCheck), Shows().mapped().noAbove().active(userWindow), Asks().above()},
         {5400, happened(EventKind::SiblingRestacked), Shows().mapped().active(userWindow).coveredBy(userWindow),
          Asks().raise()}})},

    {"a manager that iconifies by unmapping and takes no way back but a new map",
     then(startedAndMapped(Shows().mapped().active(userWindow)), {
         {1000, happened(EventKind::Unmapped), Shows().managedUnmapped().active(userWindow),
          Asks().timer(Timer::ComeBackCheck, 300)},
         {1300, due(Timer::ComeBackCheck), Shows().managedUnmapped().active(userWindow),
          Asks().mapWithoutFocus().timer(Timer::ComeBackCheck, 300)},
         {1600, due(Timer::ComeBackCheck), Shows().managedUnmapped().active(userWindow),
          Asks().withdraw().timer(Timer::ComeBackCheck, 300)},
         {1601, happened(EventKind::Unmapped), Shows().managedUnmapped().active(userWindow), nothing},
         {1650, happened(EventKind::StateChanged), Shows().noAbove().active(userWindow), Asks().above()},
         {1900, due(Timer::ComeBackCheck), Shows().active(userWindow),
          Asks().above().mapWithoutFocus().timer(Timer::ComeBackCheck, 300)},
         {1950, happened(EventKind::Mapped), Shows().mapped().active(userWindow),
          Asks().above()},
         {2200, due(Timer::ComeBackCheck), Shows().mapped().active(userWindow), nothing}})},

    {"a manager that keeps a minimized window hidden whatever it asks meets no loop",
     then(startedAndMapped(), {
         {1000, happened(EventKind::WmStateChanged), Shows().iconic(),
          Asks().unhide().timer(Timer::ComeBackCheck, 300)},
         {1300, due(Timer::ComeBackCheck), Shows().iconic(),
          Asks().mapWithoutFocus().timer(Timer::ComeBackCheck, 300)},
         {1600, due(Timer::ComeBackCheck), Shows().iconic(), Asks().withdraw().timer(Timer::ComeBackCheck, 300)},
         {1900, due(Timer::ComeBackCheck), Shows().iconic(),
          Asks().above().mapWithoutFocus().timer(Timer::ComeBackCheck, 300)},
         {2200, due(Timer::ComeBackCheck), Shows().iconic(), nothing},
         {2300, happened(EventKind::WmStateChanged), Shows().iconic(), nothing}})},

    {"a manager that reparents the window maps it again at once: nothing to bring back",
     then(startedAndMapped(), {
         {1000, happened(EventKind::Unmapped), Shows().managedUnmapped(), Asks().timer(Timer::ComeBackCheck, 300)},
         {1001, happened(EventKind::Reparented), Shows().managedUnmapped(), nothing},
         {1002, happened(EventKind::Mapped), Shows().mapped(), Asks().above()},
         {1300, due(Timer::ComeBackCheck), Shows().mapped(), nothing}})},

    {"the window closed by the program is not brought back",
     then(startedAndMapped(), {
         {1000, happened(EventKind::Unmapped), Shows().managedUnmapped().hiddenByToolkit(), nothing},
         {1300, due(Timer::MapCheck), Shows().hiddenByToolkit(), nothing}})},

    {"switched off, the window asks for nothing and raises itself over nothing",
     then(startedAndMapped(Shows().offer(Offer::NoManager).mapped()), {
         {1000, happened(EventKind::SwitchedOff), Shows().offer(Offer::NoManager).mapped().noAbove(), nothing},
         {1100, happened(EventKind::SiblingRestacked),
          Shows().offer(Offer::NoManager).mapped().noAbove().coveredBy(42), nothing},
         {1200, happened(EventKind::StateChanged), Shows().offer(Offer::NoManager).mapped().noAbove(), nothing},
         {2000, happened(EventKind::SwitchedOn), Shows().offer(Offer::NoManager).mapped().coveredBy(42),
          Asks().raise()}})},
};

} // namespace

namespace placement {

// Lets doctest print a Requests when a CHECK fails; it sits in namespace placement so
// argument-dependent lookup finds it. Set flags print by name, a nonzero focusBackTo prints the
// window, and each timer its name and delay: Asks().above().timer(Timer::AboveLostCheck, 300)
// prints "{ above; above-lost check in 300 ms; }".
std::ostream &operator<<(std::ostream &out, const Requests &requests)
{
    out << "{";
    const std::pair<bool, const char *> flags[] = {
        {requests.askAbove, "above"}, {requests.undoMaximized, "undo maximized"},
        {requests.undoFullscreen, "undo fullscreen"}, {requests.undoShaded, "undo shaded"},
        {requests.raise, "raise"}, {requests.resizeToOwn, "own size"}, {requests.map, "map"},
        {requests.unhide, "unhide"}, {requests.mapWithoutFocus, "map without focus"},
        {requests.withdraw, "withdraw"}};
    // Flags print in this fixed order, whatever order a row set them in, so equal Requests print
    // alike.
    for (const auto &[set, name] : flags)
        if (set)
            out << " " << name << ";";
    if (requests.focusBackTo != 0)
        out << " focus back to " << requests.focusBackTo << ";";
    // Timers print in the order they were asked.
    for (const TimerStart &timer : requests.timers)
        out << " " << nameOf(timer.timer) << " in " << timer.delay.count() << " ms;";
    return out << " }";
}

} // namespace placement

TEST_CASE("the keeper answers each window manager's behaviour with its rule")
{
    // Each behaviour gets a fresh core for the same own window, so no behaviour leans on another's
    // state.
    for (const Behaviour &behaviour : behaviours) {
        const std::string name = behaviour.name;
        INFO(name);
        KeeperCore core{own};
        for (std::size_t i = 0; i < behaviour.steps.size(); ++i) {
            const Step &step = behaviour.steps[i];
            // CAPTURE and INFO are reported only with a failure, naming the behaviour, the step's
            // index and its time.
            CAPTURE(i);
            CAPTURE(step.at);
            // The X11 side leaves the covering windows out where the core says they do not
            // matter: without them, the answer must be the same.
            KeeperCore withoutCovers = core;
            Facts bare = step.shows.facts;
            bare.covers.clear();
            // coversMatter is asked before onEvent changes the core, and the copy above was taken
            // at the same point, so both answers start from one state.
            const bool coversMatter = core.coversMatter(step.event);
            // The step's time is the core's clock, so the gaps between steps are the delays the
            // keeper measures.
            const Requests asked = core.onEvent(step.event, step.shows.facts, Milliseconds{step.at});
            // Requests must match in every flag, the focus hand-back and each timer with its
            // delay.
            CHECK(asked == step.asks.requests);
            // The copy answers the same event with the covers removed and is then dropped; the
            // core under test goes on with the full facts.
            if (!coversMatter)
                CHECK(withoutCovers.onEvent(step.event, bare, Milliseconds{step.at}) == asked);
        }
    }
}

TEST_CASE("the covering windows matter only to a window that wants to be above by its own choice")
{
    // Before the switch is on, a restack needs no covers; the SwitchedOn event does, since
    // switching on can bring a raise over a covering window, as the last behaviour expects.
    KeeperCore core{own};
    // coversMatter takes only the event, so its answer comes from the event and the core's state;
    // these facts only feed onEvent.
    const Facts facts = Shows().mapped().facts;
    CHECK_FALSE(core.coversMatter(happened(EventKind::SiblingRestacked)));
    CHECK(core.coversMatter(happened(EventKind::SwitchedOn)));
    // Once switched on, restacks and the above-lost check need the covers; a map check and a state
    // change do not.
    core.onEvent(happened(EventKind::SwitchedOn), facts, Milliseconds{0});
    CHECK(core.coversMatter(happened(EventKind::SiblingRestacked)));
    CHECK(core.coversMatter(due(Timer::AboveLostCheck)));
    CHECK_FALSE(core.coversMatter(due(Timer::MapCheck)));
    CHECK_FALSE(core.coversMatter(happened(EventKind::StateChanged)));
    // A state change that shows the below state is the user lowering the window, and from then on
    // a restack no longer needs the covers.
    core.onEvent(happened(EventKind::StateChanged), Shows().mapped().below().facts, Milliseconds{10});
    CHECK_FALSE(core.coversMatter(happened(EventKind::SiblingRestacked)));
}
