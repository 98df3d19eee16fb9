#pragma once

#include <chrono>
#include <functional>
#include <string>

// The program's talk with the session bus, on a thread of its own from the program's first
// moment: whether the bus answers at all, and, once it has and an assistive technology has
// switched accessibility on (org.a11y.Status), the accessibility bus's address. A session bus
// that is slow, wedged or absent delays or prevents those answers, and nothing else.
namespace AccessibilityBusLookup {

// Starts the look-up; before any other thread runs, since it reads the environment.
void start();

// Whether the session bus took the program in (its Hello answered) within patience: waits no
// longer than that. False when the look-up was never started.
bool sessionBusAnswered(std::chrono::milliseconds patience);

// Hands the accessibility bus's address to found once it is known, on the look-up's thread.
void whenFound(std::function<void(const std::string &address)> found);

} // namespace AccessibilityBusLookup
