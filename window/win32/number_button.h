#pragma once

#include <windows.h>

// Paints an owner-drawn number button: its whole face in one exact colour inside the system's
// push-button edge, sunk while pressed, with a focus rectangle while it has the focus.
void drawNumberButton(const DRAWITEMSTRUCT &item, HBRUSH face, HFONT font);
