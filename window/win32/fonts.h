#pragma once

#include "window/form_description.h"

#include <windows.h>

// A GDI font for a described font at the given dots per inch. Where the described face is not
// installed with the font's character set, a stand-in of the same family that has it is taken;
// the font mapper alone may give a face of another family or one without Cyrillic.
HFONT createFont(const form::Font &font, int dpi);
