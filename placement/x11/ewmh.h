#pragma once

#include "placement/keeper_core.h"
#include "placement/x11/atoms.h"

#include <xcb/xcb.h>

#include <optional>

// What the X11 placement says to and reads from a window manager by EWMH and ICCCM: the one
// _NET_WM_STATE message, the window's own state property, and what the manager announces.
// Requests are checked ones: the caller waits for their end, or discards it.
namespace placement::x11 {

enum class Change { Remove = 0, Add = 1 };

// EWMH: a window manager runs when the root's _NET_SUPPORTING_WM_CHECK names a window whose own
// _NET_SUPPORTING_WM_CHECK names itself; it offers the state when _NET_SUPPORTED lists it.
Offer readOffer(xcb_connection_t *connection, xcb_window_t root, const Atoms &atoms);

// The _NET_WM_STATE client message to the root, as an application sends it.
xcb_void_cookie_t sendState(xcb_connection_t *connection, const Atoms &atoms, xcb_window_t root,
                            xcb_window_t window, Change change, xcb_atom_t first,
                            xcb_atom_t second = XCB_ATOM_NONE);

// The _NET_ACTIVE_WINDOW request for another window, on the user's behalf as a pager sends it.
xcb_void_cookie_t activateForUser(xcb_connection_t *connection, const Atoms &atoms, xcb_window_t root,
                                  xcb_window_t window);

// The above state in the window's own _NET_WM_STATE, keeping the states that others set;
// nothing to send where the property already says what is asked.
std::optional<xcb_void_cookie_t> writeOwnAbove(xcb_connection_t *connection, const Atoms &atoms,
                                               xcb_window_t window, Change change);

// A restack over the siblings: a configure request the window manager (ICCCM) or, without one,
// the server carries out.
xcb_void_cookie_t raiseOverSiblings(xcb_connection_t *connection, xcb_window_t window);

// EWMH's way for an unmapped window, and for one that is mapped; where no manager offers the
// state, the window's own property still says it, for a manager that comes later.
std::optional<xcb_void_cookie_t> askForAbove(xcb_connection_t *connection, const Atoms &atoms,
                                             xcb_window_t root, xcb_window_t window, bool unmapped,
                                             Offer offer, Change change);

} // namespace placement::x11
