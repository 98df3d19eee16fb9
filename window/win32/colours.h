#pragma once

#include "window/form_description.h"

#include <windows.h>

// The GDI colour of a described colour; system colours follow the user's current scheme.
inline COLORREF colourRef(const form::Colour &colour)
{
    switch (colour.system) {
    case form::SystemColour::ButtonFace: return GetSysColor(COLOR_BTNFACE);
    case form::SystemColour::ButtonText: return GetSysColor(COLOR_BTNTEXT);
    case form::SystemColour::None: break;
    }
    return RGB(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

// The system's own brush for a system colour, or none for a fixed colour.
inline HBRUSH systemBrush(const form::Colour &colour)
{
    switch (colour.system) {
    case form::SystemColour::ButtonFace: return GetSysColorBrush(COLOR_BTNFACE);
    case form::SystemColour::ButtonText: return GetSysColorBrush(COLOR_BTNTEXT);
    case form::SystemColour::None: break;
    }
    return nullptr;
}
