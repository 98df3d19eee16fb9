/*
 * Interns the placement's atoms once per connection and keeps each table in a module-wide list, so
 * later lookups for the same connection make no server request. forgetAtomsOf drops a connection's
 * entry, so an address reused by a later connection gets a fresh table.
 */
#include "placement/x11/atoms.h"

#include "placement/x11/xcb_replies.h"

#include <string_view>
#include <utility>
#include <list>

namespace placement::x11 {

namespace {

// A program has one or two connections: a short list.
std::list<std::pair<xcb_connection_t *, Atoms>> tables; // whose entries stay where they are

} // namespace

void forgetAtomsOf(xcb_connection_t *connection)
{
    // Removes every entry for the address; nothing happens if atomsOf was never called for it.
    tables.remove_if([connection](const auto &table) { return table.first == connection; });
}

const Atoms &atomsOf(xcb_connection_t *connection)
{
    for (const auto &[known, atoms] : tables)
        if (known == connection)
            return atoms;
    // The order must match Atoms::Name: the name at index i fills atom[i].
    constexpr std::string_view names[Atoms::Count] = {
        "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_BELOW", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SHADED", "_NET_WM_STATE_HIDDEN", "WM_STATE",
        "_NET_WM_USER_TIME", "_NET_WM_USER_TIME_WINDOW", "_NET_ACTIVE_WINDOW", "WM_PROTOCOLS",
        "_XEMBED", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
        "XdndFinished"};
    std::array<xcb_intern_atom_cookie_t, Atoms::Count> cookies{};
    // Every request goes out before the first reply is awaited, so the whole table costs one round
    // trip rather than one per atom.
    for (std::size_t i = 0; i < Atoms::Count; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()),
                                     names[i].data());
    Atoms atoms;
    for (std::size_t i = 0; i < Atoms::Count; ++i)
        if (const auto reply = waitFor(xcb_intern_atom_reply, connection, cookies[i]))
            atoms.atom[i] = reply->atom;
    // The returned reference stays valid until forgetAtomsOf removes this connection's entry; a
    // Keeper keeps it as a member.
    return tables.emplace_back(connection, atoms).second;
}

} // namespace placement::x11
