#include "placement/module1.h"
#include "placement/x11/connection.h"

// The program with its always-on-top switch left out, to compare the window's placement with.
namespace Module1 {
void SetTopMost(std::int32_t &, std::int16_t &) {}
} // namespace Module1

namespace placement {
void useX11Connection(xcb_connection_t *) {}
} // namespace placement
