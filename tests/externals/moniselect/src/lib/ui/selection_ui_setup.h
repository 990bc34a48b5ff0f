#pragma once
// What the device selection sets up before its first form: the SVG handler
// of the bitmap sets and the forms' font.

#include "private_font.h"
#include "xml_resource_ex.h"

inline void PrepareSelectionUi()
{
    static PrivateFontState font;
    AddBitmapResourceHandlers();
    if (font.path.empty())
        InstallPrivateFont(montserratFontId, font);
}
