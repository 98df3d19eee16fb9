#include "placement/window_pos.h"
#include "placement/x11/atoms.h"
#include "placement/x11/connection.h"
#include "placement/x11/ewmh.h"
#include "placement/x11/intent.h"
#include "placement/x11/xcb_replies.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

// Always on top through the EWMH _NET_WM_STATE_ABOVE state. The window manager owns the stacking
// order, so the window asks it: before the first map through the window's own _NET_WM_STATE
// property, which the manager reads when it maps the window, and afterwards through a
// _NET_WM_STATE client message to the root window. Where no manager offers the state, the
// property still says it, and the window is raised over the others. The window's keeper, told
// what was asked, sees to the effect.
namespace placement {
namespace {

using namespace x11;

xcb_connection_t *givenConnection = nullptr;

struct Disconnect {
    void operator()(xcb_connection_t *connection) const
    {
        forgetAtomsOf(connection);
        xcb_disconnect(connection);
    }
};
using OwnConnection = std::unique_ptr<xcb_connection_t, Disconnect>;

bool isSupportedRequest(std::intptr_t insertAfter, unsigned flags)
{
    const unsigned fixedInPlace = SWP_NOMOVE | SWP_NOSIZE;
    const bool knownFlagsOnly = (flags & ~(fixedInPlace | SWP_NOACTIVATE)) == 0;
    const bool staysInPlace = (flags & fixedInPlace) == fixedInPlace;
    const bool aboveOrNot = insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST;
    return knownFlagsOnly && staysInPlace && aboveOrNot;
}

// Waits until the server has carried the requests out, as Win32's SetWindowPos returns only
// when done: a caller that looks at the window next, or a program that ends next, finds it
// changed.
int carriedOut(xcb_connection_t *connection, const std::vector<xcb_void_cookie_t> &requests)
{
    int done = 1;
    for (const xcb_void_cookie_t request : requests) {
        xcb_generic_error_t *error = xcb_request_check(connection, request);
        if (error)
            done = 0;
        std::free(error);
    }
    return done;
}

int switchAbove(xcb_connection_t *connection, xcb_window_t window, Change change)
{
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto attributesCookie = xcb_get_window_attributes(connection, window);
    const Atoms &atoms = atomsOf(connection);
    const auto geometry = waitFor(xcb_get_geometry_reply, connection, geometryCookie);
    const auto attributes = waitFor(xcb_get_window_attributes_reply, connection, attributesCookie);
    if (!geometry || !attributes || atoms[Atoms::Above] == XCB_ATOM_NONE)
        return 0;
    const bool unmapped = attributes->map_state == XCB_MAP_STATE_UNMAPPED;
    const Offer offer = unmapped ? Offer::NoManager : readOffer(connection, geometry->root, atoms);
    std::vector<xcb_void_cookie_t> requests;
    if (const auto request = askForAbove(connection, atoms, geometry->root, window, unmapped, offer, change))
        requests.push_back(*request);
    // Win32's topmost window also comes to the top at once; where no manager stacks by the
    // state, the window does it itself.
    if (!unmapped && offer != Offer::AboveState && change == Change::Add)
        requests.push_back(raiseOverSiblings(connection, window));
    const int done = carriedOut(connection, requests);
    announceAbove(window, change == Change::Add);
    return done;
}

} // namespace

void useX11Connection(xcb_connection_t *connection)
{
    givenConnection = connection;
}

int SetWindowPos(std::uintptr_t window, std::intptr_t insertAfter, int, int, int, int,
                 unsigned flags)
{
    if (!isSupportedRequest(insertAfter, flags) || window == 0 || window > UINT32_MAX)
        return 0;
    const Change change = insertAfter == HWND_TOPMOST ? Change::Add : Change::Remove;
    const auto id = static_cast<xcb_window_t>(window);
    if (givenConnection)
        return switchAbove(givenConnection, id, change);
    const OwnConnection own{xcb_connect(nullptr, nullptr)};
    if (xcb_connection_has_error(own.get()))
        return 0;
    return switchAbove(own.get(), id, change);
}

} // namespace placement
