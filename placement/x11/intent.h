#pragma once

#include <cstdint>
#include <functional>

// What the always-on-top switch was last asked for each window of this program, handed to the
// window's keeper as it happens, so that the keeper never guesses it from the window's property.
namespace placement::x11 {

void announceAbove(std::uint32_t window, bool above);

// The last announcement for the window, false if none.
bool aboveWanted(std::uint32_t window);

// The keeper of the window hears each later announcement; an empty function stops it.
void listenForAbove(std::uint32_t window, std::function<void(bool above)> listener);

} // namespace placement::x11
