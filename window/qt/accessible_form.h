#pragma once

// What assistive technologies see of the window: a frame named by its title, the board's frame
// as a named group, and the display as a status line that reads like text and that nobody but
// the program can change, whose every new line is announced. Installed before the window is made.
void installAccessibleForm();
