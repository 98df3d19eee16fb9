/*
 * Builds the EWMH and ICCCM requests the X11 placement sends: client messages to the root for
 * _NET_WM_STATE and _NET_ACTIVE_WINDOW, direct edits of the window's own _NET_WM_STATE, and a
 * restack. readOffer decides whether a window manager runs and whether it lists the above state.
 * askForAbove uses that answer, together with whether the window is unmapped, to choose between
 * the message and the property edit. Each request returns its checked cookie, or nothing when no
 * request is needed.
 */
#include "placement/x11/ewmh.h"

#include "placement/x11/xcb_replies.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace placement::x11 {
namespace {

// EWMH source indication for a normal application; sendState puts it in the fourth data word.
constexpr std::uint32_t sourceApplication = 1;
// EWMH: a request on the user's behalf, as a pager or taskbar sends it.
constexpr std::uint32_t sourcePager = 2;

// The first value of a WINDOW property, or none where the property is missing or empty.
xcb_window_t firstWindow(const std::vector<std::uint32_t> &values)
{
    return values.empty() ? xcb_window_t{XCB_WINDOW_NONE} : values.front();
}

// EWMH: a request to the window manager is a client message about the window, sent to the root.
xcb_void_cookie_t sendToManager(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
                                xcb_atom_t type, std::array<std::uint32_t, 4> data)
{
    xcb_client_message_event_t message;
    // Zeroing fills the unused fifth data word and the padding, which go to the server byte for
    // byte.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the receiver read data as five 32-bit words; the four given fill the first
    // four.
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // No propagation and the two substructure masks deliver the event to the client that selected
    // substructure redirect on the root, which is the window manager.
    return xcb_send_event_checked(connection, 0, root,
                                  XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                      XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                  reinterpret_cast<const char *>(&message));
}

} // namespace

Offer readOffer(xcb_connection_t *connection, xcb_window_t root, const Atoms &atoms)
{
    // Sent first without waiting, so its reply can come back together with that of _NET_SUPPORTED.
    const auto checkCookie = xcb_get_property(connection, 0, root, atoms[Atoms::SupportingWmCheck],
                                              XCB_ATOM_WINDOW, 0, 1);
    const auto supported = readProperty(connection, root, atoms[Atoms::Supported], XCB_ATOM_ATOM);
    const xcb_window_t check = firstWindow(propertyOf(connection, checkCookie, XCB_ATOM_WINDOW));
    // A manager counts as running only when both tests pass: the root names a check window, and
    // that window's own property names it back; a check window that is gone reads as none.
    if (check == XCB_WINDOW_NONE ||
        firstWindow(readProperty(connection, check, atoms[Atoms::SupportingWmCheck], XCB_ATOM_WINDOW)) != check)
        return Offer::NoManager;
    const auto lists = [&](xcb_atom_t atom) {
        return std::find(supported.begin(), supported.end(), atom) != supported.end();
    };
    // Both atoms must be listed: a manager that lists _NET_WM_STATE without the above value yields
    // NoAboveState.
    return lists(atoms[Atoms::NetWmState]) && lists(atoms[Atoms::Above]) ? Offer::AboveState
                                                                          : Offer::NoAboveState;
}

xcb_void_cookie_t sendState(xcb_connection_t *connection, const Atoms &atoms, xcb_window_t root,
                            xcb_window_t window, Change change, xcb_atom_t first, xcb_atom_t second)
{
    // Data words are action, first property, second property and source; Change's values 0 and 1
    // are EWMH's remove and add, and second is XCB_ATOM_NONE when only one state changes.
    return sendToManager(connection, root, window, atoms[Atoms::NetWmState],
                         {static_cast<std::uint32_t>(change), first, second, sourceApplication});
}

xcb_void_cookie_t activateForUser(xcb_connection_t *connection, const Atoms &atoms, xcb_window_t root,
                                  xcb_window_t window)
{
    // The timestamp and the currently active window words stay 0.
    return sendToManager(connection, root, window, atoms[Atoms::ActiveWindow], {sourcePager, 0, 0, 0});
}

// A state added is appended by the server itself: a list read moments before is never written
// back over a change the manager made in between (i3 rewrites the list of a mapped window).
std::optional<xcb_void_cookie_t> writeOwnAbove(xcb_connection_t *connection, const Atoms &atoms,
                                               xcb_window_t window, Change change)
{
    // The list is read fresh on each call, so a removal below writes back only the states present
    // now.
    auto states = readProperty(connection, window, atoms[Atoms::NetWmState], XCB_ATOM_ATOM);
    const xcb_atom_t above = atoms[Atoms::Above];
    const bool shown = std::find(states.begin(), states.end(), above) != states.end();
    // Already as asked, so nothing is sent: e.g. Add while above is listed, or Remove while it is
    // absent.
    if (shown == (change == Change::Add))
        return std::nullopt;
    if (change == Change::Add)
        return xcb_change_property_checked(connection, XCB_PROP_MODE_APPEND, window,
                                           atoms[Atoms::NetWmState], XCB_ATOM_ATOM, 32, 1, &above);
    // Removes every copy of above, not only the first.
    std::erase(states, above);
    // Above was the only state, e.g. {Above}: the property is deleted instead of being left as an
    // empty list.
    if (states.empty())
        return xcb_delete_property_checked(connection, window, atoms[Atoms::NetWmState]);
    return xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window,
                                       atoms[Atoms::NetWmState], XCB_ATOM_ATOM, 32,
                                       static_cast<std::uint32_t>(states.size()), states.data());
}

xcb_void_cookie_t raiseOverSiblings(xcb_connection_t *connection, xcb_window_t window)
{
    // Only the stack mode is given, with no sibling, so the window goes to the top of its
    // siblings.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    return xcb_configure_window_checked(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

std::optional<xcb_void_cookie_t> askForAbove(xcb_connection_t *connection, const Atoms &atoms,
                                             xcb_window_t root, xcb_window_t window, bool unmapped,
                                             Offer offer, Change change)
{
    // A mapped window under a manager that lists the state gets the client message, for the
    // manager to carry out. An unmapped window, or one under a manager without the state, gets its
    // own property written directly.
    if (!unmapped && offer == Offer::AboveState)
        return sendState(connection, atoms, root, window, change, atoms[Atoms::Above]);
    return writeOwnAbove(connection, atoms, window, change);
}

} // namespace placement::x11
