#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstddef>

// The atoms the X11 placement names, interned once per connection, all in one round trip.
namespace placement::x11 {

struct Atoms {
    enum Name : std::size_t {
        Supported, SupportingWmCheck, NetWmState, Above, Below, MaximizedVert, MaximizedHorz,
        Fullscreen, Shaded, Hidden, WmState, UserTime, UserTimeWindow, ActiveWindow,
        WmProtocols, XEmbed, XdndEnter, XdndPosition, XdndStatus, XdndLeave, XdndDrop,
        XdndFinished, Count
    };
    std::array<xcb_atom_t, Count> atom{};
    xcb_atom_t operator[](Name name) const { return atom[name]; }
};

// The table of the connection; its atoms are XCB_ATOM_NONE where the server refused one.
const Atoms &atomsOf(xcb_connection_t *connection);

// For a connection about to close: another may later get its address.
void forgetAtomsOf(xcb_connection_t *connection);

} // namespace placement::x11
