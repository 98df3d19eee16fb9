/*
 * Fetches properties whose values are 32-bit items; a failed reply, another type or another format
 * gives an empty list.
 */
#include "placement/x11/xcb_replies.h"

namespace placement {

std::vector<std::uint32_t> propertyOf(xcb_connection_t *connection, xcb_get_property_cookie_t cookie,
                                      xcb_atom_t type)
{
    const auto reply = waitFor(xcb_get_property_reply, connection, cookie);
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    // The value length counts bytes, so each item takes four of them.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<std::uint32_t> readProperty(xcb_connection_t *connection, xcb_window_t window,
                                        xcb_atom_t property, xcb_atom_t type)
{
    // The length argument counts 32-bit units, so a read stops at 4096 items.
    return propertyOf(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), type);
}

} // namespace placement
