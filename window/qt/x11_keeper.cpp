#include "window/qt/x11_keeper.h"

#include "placement/module1.h"
#include "placement/x11/xcb_replies.h"

#include <QCoreApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

using placement::readProperty;
using placement::waitFor;

bool contains(const std::vector<std::uint32_t> &values, std::uint32_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

void addToEventMask(xcb_connection_t *connection, xcb_window_t window, std::uint32_t events)
{
    const auto attributes = waitFor(xcb_get_window_attributes_reply, connection,
                                    xcb_get_window_attributes(connection, window));
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | events;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

constexpr std::uint32_t wmStateIconic = 3;
constexpr std::uint32_t netWmStateRemove = 0;
constexpr std::uint32_t sourceApplication = 1;
// EWMH: a request on the user's behalf, as a pager or taskbar sends it.
constexpr std::uint32_t sourcePager = 2;
// A window that keeps covering this one, again and again within moments of each raise over it,
// is kept above by someone on purpose: this window then leaves it there instead of fighting.
constexpr std::chrono::milliseconds insistWindow{500};
constexpr int raisesBeforeYielding = 3;
constexpr int mapAttemptLimit = 6;
constexpr std::chrono::milliseconds firstMapCheck{250};
constexpr std::chrono::milliseconds restorePause{300};
constexpr std::chrono::milliseconds restoreFocusWindow{2000};
// How long after an undo a lost above state is the window manager's doing, not the user's.
constexpr std::chrono::milliseconds undoAftermath{1500};
constexpr std::chrono::milliseconds aboveLostPause{300};

} // namespace

struct X11WindowKeeper::Atoms {
    enum : std::size_t {
        Supported, SupportingWmCheck, NetWmState, Above, Below, MaximizedVert, MaximizedHorz,
        Fullscreen, Shaded, Hidden, WmState, UserTime, UserTimeWindow, ActiveWindow,
        WmProtocols, XEmbed, XdndEnter, XdndPosition, XdndStatus, XdndLeave, XdndDrop,
        XdndFinished, Count
    };
    std::array<xcb_atom_t, Count> atom{};
    xcb_atom_t operator[](std::size_t index) const { return atom[index]; }
};

X11WindowKeeper::X11WindowKeeper(xcb_connection_t *connection, QWindow *window)
    : connection(connection), window(window), id(static_cast<std::uint32_t>(window->winId()))
{
    static Atoms interned;
    if (interned[Atoms::Supported] == XCB_ATOM_NONE) {
        constexpr std::string_view names[Atoms::Count] = {
            "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
            "_NET_WM_STATE_BELOW", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
            "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SHADED", "_NET_WM_STATE_HIDDEN", "WM_STATE", "_NET_WM_USER_TIME",
            "_NET_WM_USER_TIME_WINDOW", "_NET_ACTIVE_WINDOW", "WM_PROTOCOLS", "_XEMBED",
            "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished"};
        std::array<xcb_intern_atom_cookie_t, Atoms::Count> cookies{};
        for (std::size_t i = 0; i < Atoms::Count; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()),
                                         names[i].data());
        for (std::size_t i = 0; i < Atoms::Count; ++i)
            if (const auto reply = waitFor(xcb_intern_atom_reply, connection, cookies[i]))
                interned.atom[i] = reply->atom;
    }
    atoms = &interned;

    if (const auto geometry = waitFor(xcb_get_geometry_reply, connection,
                                      xcb_get_geometry(connection, id))) {
        root = geometry->root;
        ownWidth = geometry->width;
        ownHeight = geometry->height;
    }
    lastState = state();
    wantsAbove = contains(lastState, (*atoms)[Atoms::Above]);
    topLevel = findTopLevel();
    managerKeepsAbove = windowManagerHonoursAbove();
    addToEventMask(connection, root,
                   XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    addToEventMask(connection, id, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    xcb_flush(connection);

    mapCheck.setSingleShot(true);
    connect(&mapCheck, &QTimer::timeout, this, &X11WindowKeeper::retryMapping);
    aboveLostCheck.setSingleShot(true);
    connect(&aboveLostCheck, &QTimer::timeout, this, &X11WindowKeeper::onAboveLostSettled);
    restoreCheck.setSingleShot(true);
    connect(&restoreCheck, &QTimer::timeout, this, &X11WindowKeeper::restoreByMapping);
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            onShownByToolkit();
    });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowKeeper::~X11WindowKeeper()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11WindowKeeper::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    onEvent(message);
    return isRequestToTheWindowManager(message);
}

// Watching the root also brings the client messages that pagers, taskbars and this program send
// the window manager about this window (EWMH requests go to the root). They are not the
// toolkit's: it would log each one as unknown. Only the messages a window gets for itself pass.
bool X11WindowKeeper::isRequestToTheWindowManager(const void *message) const
{
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const xcb_atom_t type = reinterpret_cast<const xcb_client_message_event_t *>(event)->type;
    for (std::size_t own = Atoms::WmProtocols; own <= Atoms::XdndFinished; ++own)
        if (type == (*atoms)[own])
            return false;
    return true;
}

void X11WindowKeeper::onEvent(const void *message)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == root && property->atom == (*atoms)[Atoms::ActiveWindow])
            onActiveWindowChange();
        else if (property->window == root && (property->atom == (*atoms)[Atoms::SupportingWmCheck] ||
                                         property->atom == (*atoms)[Atoms::Supported]))
            onWindowManagerChange();
        else if (property->window == id && property->atom == (*atoms)[Atoms::NetWmState])
            onStateChange();
        else if (property->window == id && property->atom == (*atoms)[Atoms::WmState])
            onWmStateChange();
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (configure->window == id && configure->event == id)
            onSize(configure->width, configure->height);
        else if (configure->event == root && configure->window == topLevel)
            onOwnFrameRestacked(configure->x, configure->y, configure->width, configure->height);
        else if (configure->event == root)
            onSiblingRestacked(configure->window);
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (map->window == id && map->event == id)
            onMapped();
        else if (map->event == root && map->window != topLevel)
            onSiblingRestacked(map->window);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        if (unmap->window == id && unmap->event == id)
            onUnmapped();
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        if (reparent->window == id && reparent->event == id)
            onReparented();
        break;
    }
    default: break;
    }
}

// A window manager adopted the window, or let it go.
void X11WindowKeeper::onReparented()
{
    topLevel = findTopLevel();
    ensureAbove();
}

// A window manager arrived, left or replaced the old one: it learns the state, and a window
// whose map request it dropped while it started is mapped again.
void X11WindowKeeper::onWindowManagerChange()
{
    managerKeepsAbove = windowManagerHonoursAbove();
    ensureAbove();
    if (window->isVisible() && !viewable()) {
        mapAttempts = 0;
        mapCheck.start(firstMapCheck);
    }
}

// Lowered through the window manager: the user's choice, which the window keeps. A state that
// puts the window out of its own size is undone, and the above state asked for again.
void X11WindowKeeper::onStateChange()
{
    const auto now = state();
    managerKeepsAbove = windowManagerHonoursAbove();
    const xcb_atom_t above = (*atoms)[Atoms::Above];
    const bool onlyAboveLost = contains(lastState, above) && !contains(now, above) &&
                               now.size() + 1 == lastState.size();
    lastState = now;
    if (contains(now, (*atoms)[Atoms::Below])) {
        userChoseOtherwise = true;
        return;
    }
    if (contains(now, above))
        userChoseOtherwise = false;
    if (undoStates(now))
        assertAbove();
    else if (onlyAboveLost && viewable() && managed())
        aboveLostCheck.start(aboveLostPause); // the user's choice, or the start of a fullscreen
    else
        ensureAbove();
}

// Taken off the top alone, with nothing to undo moments before or after: the user chose it
// through the window manager. Some managers drop the state first when they fill the screen.
void X11WindowKeeper::onAboveLostSettled()
{
    if (Clock::now() - lastUndo < undoAftermath)
        ensureAbove();
    else if (!contains(state(), (*atoms)[Atoms::Above]))
        userChoseOtherwise = true;
}

// Some window managers give a restored window the focus whatever it asks (fluxbox's focus for
// new windows): the focus goes back to the window the user had.
void X11WindowKeeper::onActiveWindowChange()
{
    if (focusBeforeRestore == 0 || Clock::now() - restoreStarted > restoreFocusWindow)
        return;
    const auto active = readProperty(connection, root, (*atoms)[Atoms::ActiveWindow], XCB_ATOM_WINDOW);
    if (active.empty() || active.front() != id)
        return;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = focusBeforeRestore;
    message.type = (*atoms)[Atoms::ActiveWindow];
    message.data.data32[0] = sourcePager;
    focusBeforeRestore = 0;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

void X11WindowKeeper::onWmStateChange()
{
    if (iconic()) {
        restoreWithoutFocus();
    } else if (restoring) {
        restoring = false;
        assertAbove(); // some managers put a restored window back among the ordinary ones
    } else {
        ensureAbove();
    }
}

// A size other than its own is answered once by asking for its own again; a window manager that
// gives the same other size again insists, and is left alone until the size changes.
void X11WindowKeeper::onSize(int width, int height)
{
    if (width == ownWidth && height == ownHeight) {
        refusedWidth = refusedHeight = 0;
        return;
    }
    if (width == refusedWidth && height == refusedHeight)
        return;
    refusedWidth = width;
    refusedHeight = height;
    const std::uint32_t size[] = {static_cast<std::uint32_t>(ownWidth),
                                  static_cast<std::uint32_t>(ownHeight)};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection);
}

void X11WindowKeeper::onMapped()
{
    managerKeepsAbove = windowManagerHonoursAbove();
    unmappedByOthers = false;
    userChoseOtherwise = false;
    insisting.clear();
    mapCheck.stop();
    // Asked for on every map even where the property shows it: the property may be this
    // window's own write, which a manager that adopted the window meanwhile does not read.
    assertAbove();
    raiseWhereCovered();
}

void X11WindowKeeper::onUnmapped()
{
    unmappedByOthers = true;
    ensureAbove(); // a withdrawn window carries the state into its next map
}

void X11WindowKeeper::onSiblingRestacked(std::uint32_t)
{
    raiseWhereCovered();
}

// The window's own frame went down among the others while it stayed where it was: someone
// lowered it on purpose through the window manager.
void X11WindowKeeper::onOwnFrameRestacked(int x, int y, int width, int height)
{
    const bool sameGeometry = x == frameX && y == frameY && width == frameWidth && height == frameHeight;
    frameX = x;
    frameY = y;
    frameWidth = width;
    frameHeight = height;
    if (sameGeometry && wantsAbove && !managerKeepsAbove && coveringSibling() != 0)
        userChoseOtherwise = true;
}

void X11WindowKeeper::onShownByToolkit()
{
    mapAttempts = 0;
    mapCheck.start(firstMapCheck);
}

// A window manager drops a map request that comes while it starts; the window asks again, a few
// times with growing pauses, while it is neither mapped nor managed.
void X11WindowKeeper::retryMapping()
{
    if (!window->isVisible() || viewable() || managed() || unmappedByOthers)
        return;
    if (mapAttempts++ >= mapAttemptLimit)
        return;
    xcb_map_window(connection, id);
    xcb_flush(connection);
    mapCheck.start(firstMapCheck * (1 << mapAttempts));
}

// The state goes onto the window whatever the window manager, through the one switch, unless
// the user chose otherwise through the window manager.
void X11WindowKeeper::ensureAbove()
{
    if (!contains(state(), (*atoms)[Atoms::Above]))
        assertAbove();
}

// Asks the window manager to take the window out of every state not its own; true if any.
bool X11WindowKeeper::undoStates(const std::vector<std::uint32_t> &now)
{
    const std::pair<xcb_atom_t, xcb_atom_t> unwanted[] = {
        {(*atoms)[Atoms::MaximizedVert], (*atoms)[Atoms::MaximizedHorz]},
        {(*atoms)[Atoms::Fullscreen], XCB_ATOM_NONE},
        {(*atoms)[Atoms::Shaded], XCB_ATOM_NONE}};
    bool undone = false;
    for (const auto &[first, second] : unwanted) {
        if (contains(now, first) || (second != XCB_ATOM_NONE && contains(now, second))) {
            sendState(netWmStateRemove, first, second);
            undone = true;
        }
    }
    if (undone) {
        lastUndo = Clock::now();
        xcb_flush(connection);
    }
    return undone;
}

// After an undo the state is asked for again even where the property still shows it: some
// managers drop it from their own stacking while they fill the screen or hide the window.
void X11WindowKeeper::assertAbove()
{
    if (!wantsAbove || userChoseOtherwise)
        return;
    auto handle = static_cast<std::int32_t>(id);
    std::int16_t on = -1;
    Module1::SetTopMost(handle, on);
}

// Some window managers show an iconic window again when it asks to lose the hidden state, and
// leave the focus where it is; others only on a map request (ICCCM), which takes no focus when
// the window's user time is 0 (EWMH).
void X11WindowKeeper::restoreWithoutFocus()
{
    const auto active = readProperty(connection, root, (*atoms)[Atoms::ActiveWindow], XCB_ATOM_WINDOW);
    focusBeforeRestore = active.empty() || active.front() == id ? 0 : active.front();
    restoreStarted = Clock::now();
    restoring = true;
    lastUndo = restoreStarted;
    sendState(netWmStateRemove, (*atoms)[Atoms::Hidden], XCB_ATOM_NONE);
    xcb_flush(connection);
    restoreCheck.start(restorePause);
}

void X11WindowKeeper::restoreByMapping()
{
    if (!iconic())
        return;
    const auto timeWindow = readProperty(connection, id, (*atoms)[Atoms::UserTimeWindow],
                                         XCB_ATOM_WINDOW);
    const std::uint32_t never = 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, timeWindow.empty() ? id : timeWindow.front(),
                        (*atoms)[Atoms::UserTime], XCB_ATOM_CARDINAL, 32, 1, &never);
    xcb_map_window(connection, id);
    xcb_flush(connection);
}

void X11WindowKeeper::sendState(std::uint32_t action, std::uint32_t first, std::uint32_t second)
{
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = (*atoms)[Atoms::NetWmState];
    message.data.data32[0] = action;
    message.data.data32[1] = first;
    message.data.data32[2] = second;
    message.data.data32[3] = sourceApplication;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

// Where the window manager does not keep the window above, the window raises itself over a
// sibling that covers it, without taking the focus. It leaves alone windows that keep
// themselves above too, and a window that someone keeps raising over it.
void X11WindowKeeper::raiseWhereCovered()
{
    if (!wantsAbove || userChoseOtherwise || managerKeepsAbove || !viewable())
        return;
    const std::uint32_t sibling = coveringSibling();
    if (sibling == 0 || contains(insisting, sibling))
        return;
    const auto now = Clock::now();
    if (sibling != lastRaisedOver || now - lastRaise > insistWindow)
        raisesOverSibling = 0;
    if (++raisesOverSibling > raisesBeforeYielding) {
        insisting.push_back(sibling);
        return;
    }
    lastRaisedOver = sibling;
    lastRaise = now;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection);
}

// The topmost mapped ordinary top-level above the window's frame that overlaps it; 0 if none.
std::uint32_t X11WindowKeeper::coveringSibling()
{
    const std::uint32_t own = topLevel;
    const auto tree = waitFor(xcb_query_tree_reply, connection, xcb_query_tree(connection, root));
    const auto ownGeometry = waitFor(xcb_get_geometry_reply, connection, xcb_get_geometry(connection, own));
    if (!tree || !ownGeometry)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto position = std::find(children, children + count, own);
    for (const xcb_window_t *child = children + count - 1; position != children + count && child > position; --child) {
        const auto attributes = waitFor(xcb_get_window_attributes_reply, connection,
                                        xcb_get_window_attributes(connection, *child));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect)
            continue;
        const auto geometry = waitFor(xcb_get_geometry_reply, connection, xcb_get_geometry(connection, *child));
        if (!geometry)
            continue;
        const bool overlaps = geometry->x < ownGeometry->x + ownGeometry->width &&
                              ownGeometry->x < geometry->x + geometry->width &&
                              geometry->y < ownGeometry->y + ownGeometry->height &&
                              ownGeometry->y < geometry->y + geometry->height;
        if (overlaps && !keepsItselfAbove(*child))
            return *child;
    }
    return 0;
}

// A top-level, or the client a window manager's frame holds, with the above state of its own.
bool X11WindowKeeper::keepsItselfAbove(std::uint32_t topLevel)
{
    if (contains(readProperty(connection, topLevel, (*atoms)[Atoms::NetWmState], XCB_ATOM_ATOM),
                 (*atoms)[Atoms::Above]))
        return true;
    const auto tree = waitFor(xcb_query_tree_reply, connection, xcb_query_tree(connection, topLevel));
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    return std::any_of(children, children + count, [this](xcb_window_t child) {
        return contains(readProperty(connection, child, (*atoms)[Atoms::NetWmState], XCB_ATOM_ATOM),
                        (*atoms)[Atoms::Above]);
    });
}

// EWMH: a manager announces itself through the root's _NET_SUPPORTING_WM_CHECK and lists the
// state in _NET_SUPPORTED; it honours it when the mapped window keeps the state it asked for.
bool X11WindowKeeper::windowManagerHonoursAbove()
{
    const auto check = readProperty(connection, root, (*atoms)[Atoms::SupportingWmCheck], XCB_ATOM_WINDOW);
    if (check.empty() || readProperty(connection, check.front(), (*atoms)[Atoms::SupportingWmCheck],
                                      XCB_ATOM_WINDOW) != check)
        return false;
    const auto supported = readProperty(connection, root, (*atoms)[Atoms::Supported], XCB_ATOM_ATOM);
    return contains(supported, (*atoms)[Atoms::Above]) && contains(state(), (*atoms)[Atoms::Above]);
}

// The window's ancestor that is a child of the root: a window manager's frame, or the window.
std::uint32_t X11WindowKeeper::findTopLevel()
{
    std::uint32_t current = id;
    while (const auto tree = waitFor(xcb_query_tree_reply, connection, xcb_query_tree(connection, current))) {
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return id;
}

std::vector<std::uint32_t> X11WindowKeeper::state()
{
    return readProperty(connection, id, (*atoms)[Atoms::NetWmState], XCB_ATOM_ATOM);
}

bool X11WindowKeeper::viewable()
{
    const auto attributes = waitFor(xcb_get_window_attributes_reply, connection,
                                    xcb_get_window_attributes(connection, id));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// ICCCM: a window manager that manages the window keeps its WM_STATE Normal or Iconic.
bool X11WindowKeeper::managed()
{
    const auto wmState = readProperty(connection, id, (*atoms)[Atoms::WmState], (*atoms)[Atoms::WmState]);
    return !wmState.empty() && wmState.front() != 0;
}

bool X11WindowKeeper::iconic()
{
    const auto wmState = readProperty(connection, id, (*atoms)[Atoms::WmState], (*atoms)[Atoms::WmState]);
    return !wmState.empty() && wmState.front() == wmStateIconic;
}
