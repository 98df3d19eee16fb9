#pragma once

#include <functional>
#include <string>

// Looks for the accessibility bus on a thread of its own: once the session bus answers and an
// assistive technology has switched accessibility on (org.a11y.Status), hands the accessibility
// bus's address to found, on that thread. A session bus that is slow, wedged or absent delays or
// prevents the call, and nothing else.
void lookUpAccessibilityBus(std::function<void(const std::string &address)> found);
