/*
 * Links one X11 window to KeeperCore. Each server event, toolkit show or timer becomes a core
 * Event; one batch of queries gathers the window's Facts; and the core's Requests are turned into
 * X requests. The constructor finds the root and top-level, widens the event masks on both, reads
 * the manager's offer and feeds Started (and SwitchedOn) before it subscribes to intent
 * announcements. Requests are sent unchecked or with their errors discarded and are flushed once
 * per event, after which the core's timers are handed to the toolkit.
 */
#include "placement/x11/keeper.h"

#include "placement/x11/ewmh.h"
#include "placement/x11/intent.h"
#include "placement/x11/xcb_replies.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace placement::x11 {
namespace {

// ICCCM WM_STATE values: 1 is NormalState and 3 is IconicState; any other first value leaves
// facts.wmState as Facts starts it.
constexpr std::uint32_t wmStateNormal = 1;
constexpr std::uint32_t wmStateIconic = 3;
// The masks with which client messages and synthetic events for the window manager are sent to the
// root, as in withdraw.
constexpr std::uint32_t toTheManager =
    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

bool contains(const std::vector<std::uint32_t> &values, std::uint32_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

xcb_get_property_cookie_t askProperty(xcb_connection_t *connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type)
{
    // Up to 4096 32-bit units from offset 0; a longer property is read only in part.
    return xcb_get_property(connection, 0, window, property, type, 0, 4096);
}

// A failed reply counts as selecting no events.
std::uint32_t eventMaskOf(xcb_connection_t *connection, xcb_get_window_attributes_cookie_t cookie)
{
    const auto attributes = waitFor(xcb_get_window_attributes_reply, connection, cookie);
    return attributes ? attributes->your_event_mask : 0;
}

bool overlap(const xcb_get_geometry_reply_t &a, const xcb_get_geometry_reply_t &b)
{
    // Rectangles are half-open and borders are ignored, so windows that only touch do not overlap:
    // a.x = 0, width 100 and b.x = 100 give 100 < 100, false.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

Keeper::Keeper(xcb_connection_t *connection, xcb_window_t window, Toolkit toolkit)
    : connection(connection), window(window), toolkit(std::move(toolkit)),
      atoms(atomsOf(connection)), core(window)
{
    // A window that cannot be queried leaves root and topLevel at none: the keeper then neither
    // subscribes nor feeds the core Started.
    const auto geometry = waitFor(xcb_get_geometry_reply, connection, xcb_get_geometry(connection, window));
    if (!geometry)
        return;
    root = geometry->root;
    ownSize = {geometry->width, geometry->height};
    // Both attribute requests go out before findTopLevel's round trips, so their replies are
    // already waiting when eventMaskOf reads them.
    const auto rootMask = xcb_get_window_attributes(connection, root);
    const auto ownMask = xcb_get_window_attributes(connection, window);
    topLevel = findTopLevel();
    // The current mask is OR'ed in because X keeps one event mask per client and window: setting
    // only the keeper's bits would drop those the toolkit selected on this connection.
    const std::uint32_t rootEvents = eventMaskOf(connection, rootMask) | XCB_EVENT_MASK_PROPERTY_CHANGE |
                                     XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const std::uint32_t ownEvents = eventMaskOf(connection, ownMask) | XCB_EVENT_MASK_PROPERTY_CHANGE |
                                    XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Root: PropertyNotify for the active window and the manager's announcements, and
    // SubstructureNotify for the top-levels' configure and map events.
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &ownEvents);
    // Read after the root's mask is set, so a manager that changes its announcement after this
    // read still produces a PropertyNotify.
    offer = readOffer(connection, root, atoms);

    // Nothing happens between the start and the intent the switch handed over: one look at the
    // server serves both.
    const bool switchedOn = aboveWanted(window);
    // When SwitchedOn follows, the facts are gathered for it, so the shared look includes covers
    // if that event needs them.
    Facts facts = gather({switchedOn ? EventKind::SwitchedOn : EventKind::Started});
    // gather does not fill size; the start reports the geometry read above.
    facts.size = ownSize;
    send(core.onEvent({EventKind::Started}, facts, this->toolkit.now()), facts);
    if (switchedOn)
        send(core.onEvent({EventKind::SwitchedOn}, facts, this->toolkit.now()), facts);
    // Subscribed last, so no announcement can reach handle before Started has been fed to the
    // core; the captured this is cleared by the destructor.
    listenForAbove(window, [this](bool above) {
        handle({above ? EventKind::SwitchedOn : EventKind::SwitchedOff});
    });
}

Keeper::~Keeper()
{
    // Clears the listener that captures this, so a later announceAbove never calls into a
    // destroyed keeper; the intent entry itself stays.
    listenForAbove(window, {});
}

bool Keeper::isRequestToTheWindowManager(const xcb_generic_event_t *event) const
{
    // The top bit marks an event sent with SendEvent; masking it treats synthetic client messages
    // like real ones.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const xcb_atom_t type = reinterpret_cast<const xcb_client_message_event_t *>(event)->type;
    // Relies on Atoms::Name order: WmProtocols through XdndFinished are the message types a window
    // receives for itself. Every other type, _NET_WM_STATE for one, counts as addressed to the
    // manager.
    for (std::size_t own = Atoms::WmProtocols; own <= Atoms::XdndFinished; ++own)
        if (type == atoms.atom[own])
            return false;
    return true;
}

void Keeper::onServerEvent(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == root && property->atom == atoms[Atoms::ActiveWindow]) {
            handle({EventKind::ActiveChanged});
        } else if (property->window == root && (property->atom == atoms[Atoms::SupportingWmCheck] ||
                                                property->atom == atoms[Atoms::Supported])) {
            // The offer is reread before the core hears of the change, so the gather that follows
            // reports the new one.
            offer = readOffer(connection, root, atoms);
            handle({EventKind::ManagerChanged});
        } else if (property->window == window && property->atom == atoms[Atoms::NetWmState]) {
            handle({EventKind::StateChanged});
        } else if (property->window == window && property->atom == atoms[Atoms::WmState]) {
            handle({EventKind::WmStateChanged});
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        // Each change reaches the keeper once for each window that selected it, and event tells
        // the copies apart: an unparented window's resize comes as Resized (event = window) and
        // again as OwnFrameRestacked (event = root).
        if (configure->window == window && configure->event == window)
            handle({EventKind::Resized, {configure->width, configure->height}});
        else if (configure->event == root && configure->window == topLevel)
            handle({EventKind::OwnFrameRestacked, {},
                    {configure->x, configure->y, configure->width, configure->height}});
        else if (configure->event == root)
            handle({EventKind::SiblingRestacked});
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (map->window == window && map->event == window)
            handle({EventKind::Mapped});
        else if (map->event == root && map->window != topLevel)
            handle({EventKind::SiblingRestacked});
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        // Only the window's own copy is reported; unmaps seen through the root are ignored.
        if (unmap->window == window && unmap->event == window)
            handle({EventKind::Unmapped});
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        if (reparent->window == window && reparent->event == window) {
            // Recomputed before the core hears of it, so facts.adopted and later frame events
            // follow the new parent.
            topLevel = findTopLevel();
            handle({EventKind::Reparented});
        }
        break;
    }
    default: break;
    }
}

void Keeper::onShownByToolkit()
{
    handle({EventKind::ShownByToolkit});
}

void Keeper::onTimer(Timer timer)
{
    handle({EventKind::TimerDue, {}, {}, timer});
}

void Keeper::handle(const Event &event)
{
    const Facts facts = gather(event);
    send(core.onEvent(event, facts, toolkit.now()), facts);
}

// What the server shows of the window, in one round trip; the windows that cover it only where
// the core needs them for the event.
Facts Keeper::gather(const Event &event)
{
    // All four requests go out before the first wait, so the replies share one round trip.
    const auto attributesCookie = xcb_get_window_attributes(connection, window);
    const auto stateCookie = askProperty(connection, window, atoms[Atoms::NetWmState], XCB_ATOM_ATOM);
    const auto wmStateCookie = askProperty(connection, window, atoms[Atoms::WmState], atoms[Atoms::WmState]);
    const auto activeCookie = askProperty(connection, root, atoms[Atoms::ActiveWindow], XCB_ATOM_WINDOW);
    Facts facts;
    facts.offer = offer;
    facts.shownByToolkit = toolkit.showsWindow();
    if (const auto attributes = waitFor(xcb_get_window_attributes_reply, connection, attributesCookie))
        facts.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // Adopted means reparented under something other than the root, e.g. a manager's frame.
    facts.adopted = topLevel != window;
    const auto state = propertyOf(connection, stateCookie, XCB_ATOM_ATOM);
    facts.states.above = contains(state, atoms[Atoms::Above]);
    facts.states.below = contains(state, atoms[Atoms::Below]);
    // Either direction counts: a window maximized only vertically still reports maximized.
    facts.states.maximized = contains(state, atoms[Atoms::MaximizedVert]) ||
                             contains(state, atoms[Atoms::MaximizedHorz]);
    facts.states.fullscreen = contains(state, atoms[Atoms::Fullscreen]);
    facts.states.shaded = contains(state, atoms[Atoms::Shaded]);
    const auto wmState = propertyOf(connection, wmStateCookie, atoms[Atoms::WmState]);
    // Only the first value, the ICCCM state, is read; an absent or empty property leaves wmState
    // as Facts starts it.
    if (!wmState.empty() && wmState.front() == wmStateNormal)
        facts.wmState = WmState::Normal;
    else if (!wmState.empty() && wmState.front() == wmStateIconic)
        facts.wmState = WmState::Iconic;
    const auto active = propertyOf(connection, activeCookie, XCB_ATOM_WINDOW);
    // 0 stands for no active window, as when the property is missing or empty.
    facts.activeWindow = active.empty() ? 0 : active.front();
    // covers() takes several round trips and requests for each window above, so it runs only for a
    // viewable window and only when the core says the event needs it.
    if (facts.viewable && core.coversMatter(event))
        facts.covers = covers();
    return facts;
}

// The mapped top-levels that draw over the window's own and stand above it in the server's
// stacking order (xcb_query_tree's order; some managers' _NET_CLIENT_LIST_STACKING does not
// follow it), topmost first. A top-level is a client's (ICCCM: it or a child has WM_STATE): some
// managers make their frames override-redirect, while menus and a compositor's overlay are.
std::vector<Cover> Keeper::covers()
{
    const auto treeCookie = xcb_query_tree(connection, root);
    // The top-level, which is the frame when the window is adopted, is what siblings are compared
    // with.
    const auto ownCookie = xcb_get_geometry(connection, topLevel);
    const auto tree = waitFor(xcb_query_tree_reply, connection, treeCookie);
    const auto own = waitFor(xcb_get_geometry_reply, connection, ownCookie);
    if (!tree || !own)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const xcb_window_t *end = children + xcb_query_tree_children_length(tree.get());
    // The top-level is absent from the root's children, e.g. after a reparent the keeper has not
    // yet seen, so nothing covers.
    const xcb_window_t *position = std::find(children, end, topLevel);
    if (position == end)
        return {};
    struct Candidate {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Candidate> above;
    // query_tree lists children bottom to top, so walking from the end down to just past the
    // top-level yields the windows above it, topmost first: children {a, T, b, c} give c, then b.
    for (const xcb_window_t *child = end - 1; child > position; --child)
        above.push_back({*child, xcb_get_window_attributes(connection, *child),
                         xcb_get_geometry(connection, *child)});
    std::vector<TopLevel> overlapping;
    for (const Candidate &candidate : above) {
        const auto attributes = waitFor(xcb_get_window_attributes_reply, connection, candidate.attributes);
        const auto geometry = waitFor(xcb_get_geometry_reply, connection, candidate.geometry);
        // InputOnly windows draw nothing, and unmapped or non-overlapping ones cannot cover.
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && overlap(*geometry, *own))
            overlapping.push_back(askTopLevel(candidate.window, attributes->override_redirect));
    }
    std::vector<Cover> result;
    // The topmost-first order of overlapping carries into the result; windows that are no client's
    // drop out.
    for (TopLevel &each : overlapping)
        if (const auto cover = coverOf(each))
            result.push_back(*cover);
    return result;
}

Keeper::TopLevel Keeper::askTopLevel(xcb_window_t topLevel, bool overrideRedirect)
{
    // Cookies rather than answers, so the requests for many top-levels can be in flight together.
    return {topLevel, overrideRedirect,
            askProperty(connection, topLevel, atoms[Atoms::NetWmState], XCB_ATOM_ATOM),
            askProperty(connection, topLevel, atoms[Atoms::WmState], atoms[Atoms::WmState]),
            xcb_query_tree(connection, topLevel)};
}

// A client's top-level, with whether it or the client a window manager's frame holds has the
// above state of its own; nothing for a window no client's.
std::optional<Cover> Keeper::coverOf(const TopLevel &topLevel)
{
    // The top-level counts, and so does each direct child below it, which is where a manager's
    // frame holds its client.
    bool keepsAbove = contains(propertyOf(connection, topLevel.state, XCB_ATOM_ATOM), atoms[Atoms::Above]);
    bool client = !propertyOf(connection, topLevel.wmState, atoms[Atoms::WmState]).empty();
    const auto tree = waitFor(xcb_query_tree_reply, connection, topLevel.children);
    if (tree) {
        const xcb_window_t *child = xcb_query_tree_children(tree.get());
        std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> states;
        // Every child's two requests go out before any reply is awaited.
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            states.emplace_back(askProperty(connection, child[i], atoms[Atoms::NetWmState], XCB_ATOM_ATOM),
                                askProperty(connection, child[i], atoms[Atoms::WmState], atoms[Atoms::WmState]));
        for (const auto &[state, wmState] : states) {
            // The read comes before the ||, so every reply is collected even after one has
            // matched; with the flag first, the remaining replies would stay unread.
            keepsAbove = contains(propertyOf(connection, state, XCB_ATOM_ATOM), atoms[Atoms::Above]) || keepsAbove;
            client = !propertyOf(connection, wmState, atoms[Atoms::WmState]).empty() || client;
        }
    }
    // An override-redirect window with no WM_STATE on it or on a child is no client's and does not
    // cover; one that is a client's, such as a manager's override-redirect frame, is kept.
    if (topLevel.overrideRedirect && !client)
        return std::nullopt;
    return Cover{topLevel.window, keepsAbove};
}

void Keeper::send(const Requests &requests, const Facts &facts)
{
    if (requests.undoMaximized)
        discard(sendState(connection, atoms, root, window, Change::Remove,
                          atoms[Atoms::MaximizedVert], atoms[Atoms::MaximizedHorz]));
    if (requests.undoFullscreen)
        discard(sendState(connection, atoms, root, window, Change::Remove, atoms[Atoms::Fullscreen]));
    if (requests.undoShaded)
        discard(sendState(connection, atoms, root, window, Change::Remove, atoms[Atoms::Shaded]));
    if (requests.askAbove) {
        // Unmapped in EWMH's sense: not viewable and withdrawn by WM_STATE; an iconic window is
        // not unmapped here.
        const bool unmapped = !facts.viewable && facts.wmState == WmState::Withdrawn;
        if (const auto request = askForAbove(connection, atoms, root, window, unmapped, offer, Change::Add))
            discard(*request);
    }
    if (requests.raise)
        discard(raiseOverSiblings(connection, window));
    if (requests.resizeToOwn) {
        // The size read at construction, cast to the 32-bit values the configure request takes.
        const std::uint32_t size[] = {static_cast<std::uint32_t>(ownSize.width),
                                      static_cast<std::uint32_t>(ownSize.height)};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    }
    if (requests.map)
        xcb_map_window(connection, window);
    if (requests.unhide)
        discard(sendState(connection, atoms, root, window, Change::Remove, atoms[Atoms::Hidden]));
    if (requests.withdraw)
        withdraw();
    if (requests.mapWithoutFocus)
        mapWithoutFocus();
    // 0 means no window to give the focus back to.
    if (requests.focusBackTo != 0)
        discard(activateForUser(connection, atoms, root, requests.focusBackTo));
    // One flush for all of the event's requests; the timers start only after those requests have
    // left.
    xcb_flush(connection);
    for (const TimerStart &timer : requests.timers)
        toolkit.startTimer(timer);
}

// ICCCM: a map request brings an iconic window back; EWMH: with a user time of 0 it takes no
// focus.
void Keeper::mapWithoutFocus()
{
    // EWMH lets a client keep _NET_WM_USER_TIME on a separate window that _NET_WM_USER_TIME_WINDOW
    // names; the time goes there when one is named, otherwise on the window.
    const auto timeWindow = readProperty(connection, window, atoms[Atoms::UserTimeWindow], XCB_ATOM_WINDOW);
    const std::uint32_t never = 0;
    // Written before the map request, so the 0 is already in place when the map is processed.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, timeWindow.empty() ? window : timeWindow.front(),
                        atoms[Atoms::UserTime], XCB_ATOM_CARDINAL, 32, 1, &never);
    xcb_map_window(connection, window);
}

// ICCCM 4.1.4: an unmap and a synthetic UnmapNotify to the root withdraw a window whatever state
// the manager keeps it in.
void Keeper::withdraw()
{
    // The real unmap alone does nothing to a window that is already unmapped, such as an iconic
    // one; the synthetic event to the root tells the manager in that case too.
    xcb_unmap_window(connection, window);
    xcb_unmap_notify_event_t unmap;
    std::memset(&unmap, 0, sizeof unmap);
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = root;
    unmap.window = window;
    xcb_send_event(connection, 0, root, toTheManager, reinterpret_cast<const char *>(&unmap));
}

// An error of a request the keeper sends is no one's to see: the toolkit would log it.
void Keeper::discard(xcb_void_cookie_t request)
{
    // Tells xcb to drop whatever comes back for this checked request, error included, so no one
    // has to wait for it.
    xcb_discard_reply(connection, request.sequence);
}

// The window's ancestor that is a child of the root: a window manager's frame, or the window.
xcb_window_t Keeper::findTopLevel()
{
    xcb_window_t current = window;
    // Walks up one round trip per level until the parent is the root; the root itself has parent
    // none. If a query fails, e.g. because the window is gone, the window itself is returned.
    while (const auto tree = waitFor(xcb_query_tree_reply, connection, xcb_query_tree(connection, current))) {
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return window;
}

} // namespace placement::x11
