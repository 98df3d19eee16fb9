#include "placement/keeper_core.h"

#include <algorithm>
#include <utility>

namespace placement {
namespace {

// A window that keeps covering this one, again and again within moments of each raise over it,
// is kept above by someone on purpose: this window then leaves it there instead of fighting.
constexpr Milliseconds insistWindow{500};
constexpr int raisesBeforeYielding = 3;
constexpr int mapAttemptLimit = 6;
// Patience for a manager that is busy: a second map request reaches it as a new one.
constexpr Milliseconds firstMapCheck{1000};
constexpr Milliseconds comeBackPause{300};
// How long after the window's own restore or raise a focus it gets is the manager's answer.
constexpr Milliseconds focusAftermath{2000};
// How long after an undo, or after another window took the focus, a lost above state is the
// window manager's doing, not the user's.
constexpr Milliseconds managerAftermath{1500};
constexpr Milliseconds aboveLostPause{300};

bool onlyAboveLost(const States &before, const States &now)
{
    States without = before;
    without.above = false;
    return before.above && without == now;
}

} // namespace

Requests KeeperCore::onEvent(const Event &event, const Facts &facts, Milliseconds now)
{
    Requests requests;
    switch (event.kind) {
    case EventKind::Started: onStarted(facts); break;
    case EventKind::SwitchedOn:
        wantsAbove = true;
        userChose = false;
        raiseWhereCovered(facts, now, requests);
        break;
    case EventKind::SwitchedOff: wantsAbove = false; break;
    case EventKind::ShownByToolkit: startMapChecks(facts, requests); break;
    case EventKind::Mapped: onMapped(facts, now, requests); break;
    case EventKind::Unmapped: onUnmapped(facts, requests); break;
    case EventKind::Reparented: ensureAbove(facts, requests); break;
    case EventKind::ManagerChanged:
        ensureAbove(facts, requests);
        if (facts.shownByToolkit && !facts.viewable)
            startMapChecks(facts, requests);
        break;
    case EventKind::StateChanged: onStateChanged(facts, now, requests); break;
    case EventKind::WmStateChanged: onWmStateChanged(facts, now, requests); break;
    case EventKind::ActiveChanged: onActiveChanged(facts, now, requests); break;
    case EventKind::Resized: onResized(event.size, requests); break;
    case EventKind::SiblingRestacked: raiseWhereCovered(facts, now, requests); break;
    case EventKind::OwnFrameRestacked: onOwnFrameRestacked(event.frame, facts); break;
    case EventKind::TimerDue: onTimer(event.timer, facts, now, requests); break;
    }
    return requests;
}

bool KeeperCore::coversMatter(const Event &event) const
{
    switch (event.kind) {
    case EventKind::SwitchedOn: return true;
    case EventKind::Mapped:
    case EventKind::SiblingRestacked:
    case EventKind::OwnFrameRestacked: return wantsAbove && !userChose;
    case EventKind::TimerDue: return wantsAbove && !userChose && event.timer == Timer::AboveLostCheck;
    default: return false;
    }
}

void KeeperCore::onStarted(const Facts &facts)
{
    ownSize = facts.size;
    lastStates = facts.states;
}

void KeeperCore::onMapped(const Facts &facts, Milliseconds now, Requests &requests)
{
    unmappedByOthers = false;
    userChose = false;
    insisting.clear();
    comeBackStep = ComeBack::Idle;
    askedAgainSinceMap = false;
    // The window's own property said the state before the map; a manager that announces it
    // and maps the window without it dropped it, and may not stack by it either.
    droppedAtMap = wantsAbove && facts.offer == Offer::AboveState && !facts.states.above;
    if (droppedAtMap)
        managerDropsAbove = true;
    // Asked for on every map even where the property shows it: the property may be this
    // window's own write, which a manager that adopted the window meanwhile does not read.
    assertAbove(facts, requests);
    raiseWhereCovered(facts, now, requests);
    if (droppedAtMap)
        requests.timers.push_back({Timer::AboveLostCheck, aboveLostPause});
}

// A withdrawn window carries the state into its next map. Unmapped by someone else while the
// toolkit shows it: a minimize, or a manager that reparents it and maps it again at once.
void KeeperCore::onUnmapped(const Facts &facts, Requests &requests)
{
    if (comeBackStep == ComeBack::Withdrawn)
        return;
    unmappedByOthers = true;
    ensureAbove(facts, requests);
    if (facts.shownByToolkit && comeBackStep == ComeBack::Idle)
        requests.timers.push_back({Timer::ComeBackCheck, comeBackPause});
}

// Lowered through the window manager: the user's choice, which the window keeps. A state that
// puts the window out of its own size is undone, and the above state asked for again. A manager
// that offers no above state offers the user no way to take it off: it only rewrote the list.
void KeeperCore::onStateChanged(const Facts &facts, Milliseconds now, Requests &requests)
{
    const bool aboveAlone = onlyAboveLost(lastStates, facts.states);
    lastStates = facts.states;
    if (facts.states.below) {
        userChose = true;
        return;
    }
    if (facts.states.above)
        userChose = false;
    if (undoStates(facts, now, requests))
        assertAbove(facts, requests);
    else if (aboveAlone && wantsAbove && facts.offer == Offer::AboveState && facts.viewable &&
             facts.wmState != WmState::Withdrawn)
        requests.timers.push_back({Timer::AboveLostCheck, aboveLostPause}); // the user's, or a fullscreen's start
    else
        ensureAbove(facts, requests);
}

void KeeperCore::onWmStateChanged(const Facts &facts, Milliseconds now, Requests &requests)
{
    if (facts.wmState == WmState::Iconic) {
        if (comeBackStep == ComeBack::Idle)
            comeBack(facts, now, requests);
    } else if (comeBackStep != ComeBack::Idle && facts.wmState == WmState::Normal) {
        assertAbove(facts, requests); // some managers put a restored window back among the ordinary ones
    } else {
        ensureAbove(facts, requests);
    }
}

// Some window managers drop the above state when another window takes the focus (fluxbox, once
// it undid a fullscreen of this window). Some give the window the focus in answer to its own
// request: fluxbox focuses a window it shows again, and where the focus follows the pointer
// (evilwm) a window raised under the pointer takes it. That focus goes back to the window the
// user had.
// A manager may raise the window the user activates before it writes the activation down: a
// window activated while the answer is awaited is the one the user has.
void KeeperCore::onActiveChanged(const Facts &facts, Milliseconds now, Requests &requests)
{
    const bool awaited = focusAnswerAwaited && now <= focusGivenBackUntil;
    if (facts.activeWindow != window) {
        if (facts.activeWindow != 0) {
            otherFocused = now;
            if (awaited)
                focusToGiveBack = facts.activeWindow;
        }
        return;
    }
    if (!awaited)
        return;
    focusAnswerAwaited = false;
    requests.focusBackTo = std::exchange(focusToGiveBack, 0);
}

// A size other than its own is answered once by asking for its own again; a window manager that
// gives the same other size again insists, and is left alone until the size changes.
void KeeperCore::onResized(Size size, Requests &requests)
{
    if (size == ownSize) {
        refusedSize = {};
        return;
    }
    if (size == refusedSize)
        return;
    refusedSize = size;
    requests.resizeToOwn = true;
}

// The window's own frame went down among the others while it stayed where it was: someone
// lowered it on purpose through the window manager. Where the manager keeps the above state,
// the state says what the user chose: such a manager also restacks the frame when it drops
// the state on its own (fluxbox, at a later focus change), which the state rules judge.
void KeeperCore::onOwnFrameRestacked(Rect newFrame, const Facts &facts)
{
    const bool sameGeometry = newFrame == frame;
    frame = newFrame;
    const bool covered = std::any_of(facts.covers.begin(), facts.covers.end(),
                                     [](const Cover &cover) { return !cover.keepsItselfAbove; });
    if (sameGeometry && wantsAbove && !choiceShowsInState(facts) && covered)
        userChose = true;
}

void KeeperCore::onTimer(Timer timer, const Facts &facts, Milliseconds now, Requests &requests)
{
    switch (timer) {
    case Timer::MapCheck: retryMapping(facts, requests); break;
    case Timer::AboveLostCheck: onAboveLostSettled(facts, now, requests); break;
    case Timer::ComeBackCheck: comeBack(facts, now, requests); break;
    case Timer::Count: break;
    }
}

void KeeperCore::startMapChecks(const Facts &, Requests &requests)
{
    mapAttempts = 0;
    requests.timers.push_back({Timer::MapCheck, firstMapCheck});
}

// A window manager drops a map request that comes while it starts; the window asks again, a few
// times with growing pauses, while it is neither mapped nor managed, nor taken into a frame by a
// manager that has the request in hand however long it takes.
void KeeperCore::retryMapping(const Facts &facts, Requests &requests)
{
    if (!facts.shownByToolkit || facts.viewable || facts.adopted ||
        facts.wmState != WmState::Withdrawn || unmappedByOthers || mapAttempts >= mapAttemptLimit)
        return;
    ++mapAttempts;
    requests.map = true;
    requests.timers.push_back({Timer::MapCheck, firstMapCheck * (1 << mapAttempts)});
}

// Taken off the top alone, with nothing undone and no other window focused moments before: the
// user chose it through the window manager. Some managers drop the state when they fill the
// screen, and some at the map although they announce it: then the window asks once more, and
// raises itself where that is not enough.
void KeeperCore::onAboveLostSettled(const Facts &facts, Milliseconds now, Requests &requests)
{
    if (facts.states.above || !wantsAbove || userChose)
        return;
    if (droppedAtMap) {
        if (!askedAgainSinceMap) {
            askedAgainSinceMap = true;
            assertAbove(facts, requests);
        }
        raiseWhereCovered(facts, now, requests);
    } else if (now - lastUndo < managerAftermath || now - otherFocused < managerAftermath) {
        ensureAbove(facts, requests);
    } else {
        userChose = true;
    }
}

// Brings the window back without the focus, one way after another while it stays hidden:
// EWMH's end of the hidden state, which some managers answer; ICCCM's map request, which
// others take, with no focus when the user time is 0 (EWMH); last, a withdraw and a map anew,
// for a manager that keeps a minimized window unmapped whatever it asks.
void KeeperCore::comeBack(const Facts &facts, Milliseconds now, Requests &requests)
{
    if (facts.viewable || !facts.shownByToolkit) {
        comeBackStep = ComeBack::Idle;
        return;
    }
    if (comeBackStep == ComeBack::Idle) {
        expectFocusFromManager(facts, now);
        lastUndo = now;
    }
    switch (comeBackStep) {
    case ComeBack::Idle:
        if (facts.wmState == WmState::Iconic) {
            comeBackStep = ComeBack::Unhiding;
            requests.unhide = true;
            break;
        }
        [[fallthrough]];
    case ComeBack::Unhiding:
        comeBackStep = ComeBack::Mapping;
        requests.mapWithoutFocus = true;
        break;
    case ComeBack::Mapping:
        comeBackStep = ComeBack::Withdrawn;
        requests.withdraw = true;
        break;
    case ComeBack::Withdrawn:
        comeBackStep = ComeBack::Done;
        assertAbove(facts, requests);
        requests.mapWithoutFocus = true;
        break;
    case ComeBack::Done: return;
    }
    requests.timers.push_back({Timer::ComeBackCheck, comeBackPause});
}

// Remembers the window the user has the focus in, unless it is this one: the user's own focus
// in this window stays.
void KeeperCore::expectFocusFromManager(const Facts &facts, Milliseconds now)
{
    if (facts.activeWindow != window)
        focusToGiveBack = facts.activeWindow;
    focusAnswerAwaited = true;
    focusGivenBackUntil = now + focusAftermath;
}

void KeeperCore::ensureAbove(const Facts &facts, Requests &requests)
{
    if (!facts.states.above)
        assertAbove(facts, requests);
}

// Asked for again even where the property still shows it: some managers drop it from their own
// stacking while they fill the screen or hide the window. Without a manager that offers it
// there is no one to remind, and the window's own property only has to show it: written again
// whatever it shows, each write would be one more change of the property to answer.
void KeeperCore::assertAbove(const Facts &facts, Requests &requests) const
{
    if (!wantsAbove || userChose)
        return;
    if (facts.offer != Offer::AboveState && facts.states.above)
        return;
    requests.askAbove = true;
}

// Asks the window manager to take the window out of every state not its own; true if any.
bool KeeperCore::undoStates(const Facts &facts, Milliseconds now, Requests &requests)
{
    requests.undoMaximized = facts.states.maximized;
    requests.undoFullscreen = facts.states.fullscreen;
    requests.undoShaded = facts.states.shaded;
    const bool undone = requests.undoMaximized || requests.undoFullscreen || requests.undoShaded;
    if (undone)
        lastUndo = now;
    return undone;
}

// Whatever the manager announces, an ordinary window that covers this one and stands above it
// shows that the state was not enough: the window raises itself over it, without the focus. It
// leaves alone windows that keep themselves above too, and a window that someone keeps raising
// over it.
void KeeperCore::raiseWhereCovered(const Facts &facts, Milliseconds now, Requests &requests)
{
    if (!wantsAbove || userChose || !facts.viewable)
        return;
    const auto cover = std::find_if(facts.covers.begin(), facts.covers.end(),
                                    [](const Cover &each) { return !each.keepsItselfAbove; });
    if (cover == facts.covers.end() ||
        std::find(insisting.begin(), insisting.end(), cover->window) != insisting.end())
        return;
    if (cover->window != lastRaisedOver || now - lastRaise > insistWindow)
        raisesOverSibling = 0;
    if (++raisesOverSibling > raisesBeforeYielding) {
        insisting.push_back(cover->window);
        return;
    }
    lastRaisedOver = cover->window;
    lastRaise = now;
    requests.raise = true;
    expectFocusFromManager(facts, now);
}

bool KeeperCore::choiceShowsInState(const Facts &facts) const
{
    return facts.offer == Offer::AboveState && !managerDropsAbove;
}

} // namespace placement
