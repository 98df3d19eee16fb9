#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// Replies of the X server as the X11 code here takes them.
namespace placement {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// An error reply is taken here, so that it never reaches the event queue of a toolkit that
// shares the connection.
template <typename Reply, typename Cookie>
ReplyPtr<Reply> waitFor(Reply *(*replyOf)(xcb_connection_t *, Cookie, xcb_generic_error_t **),
                        xcb_connection_t *connection, Cookie cookie)
{
    xcb_generic_error_t *error = nullptr;
    ReplyPtr<Reply> reply{replyOf(connection, cookie, &error)};
    std::free(error);
    return reply;
}

// A property of 32-bit values (atoms, windows, cardinals); empty when absent or of another type.
// The first form waits for a request already sent, so that several travel in one round trip.
std::vector<std::uint32_t> propertyOf(xcb_connection_t *connection, xcb_get_property_cookie_t cookie,
                                      xcb_atom_t type);
std::vector<std::uint32_t> readProperty(xcb_connection_t *connection, xcb_window_t window,
                                        xcb_atom_t property, xcb_atom_t type);

} // namespace placement
