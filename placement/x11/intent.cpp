/*
 * Keeps, for each window, the last always-on-top intent and an optional listener in one static
 * list. announceAbove records the intent and forwards it, aboveWanted reads it, and listenForAbove
 * installs or clears the listener.
 */
#include "placement/x11/intent.h"

#include <algorithm>
#include <vector>

namespace placement::x11 {
namespace {

struct Intent {
    std::uint32_t window;
    bool above = false;
    std::function<void(bool)> listener;
};

// One entry a window: a program has one.
std::vector<Intent> &intents()
{
    static std::vector<Intent> all;
    return all;
}

Intent &intentOf(std::uint32_t window)
{
    auto &all = intents();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [window](const Intent &intent) { return intent.window == window; });
    // Every lookup, even a read, adds an entry for an unknown window, starting at false.
    return found != all.end() ? *found : all.emplace_back(Intent{window, false, {}});
}

} // namespace

void announceAbove(std::uint32_t window, bool above)
{
    Intent &intent = intentOf(window);
    intent.above = above;
    // The listener runs after above is stored, so aboveWanted called inside it sees the new value.
    if (intent.listener)
        intent.listener(above);
}

bool aboveWanted(std::uint32_t window)
{
    return intentOf(window).above;
}

void listenForAbove(std::uint32_t window, std::function<void(bool above)> listener)
{
    intentOf(window).listener = std::move(listener);
}

} // namespace placement::x11
