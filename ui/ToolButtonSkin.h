#pragma once

#include "CxSkinButton.h"

// The small square tool buttons of the pages (find, show all, network change, export): one
// look for all of them.
enum class ToolGlyph
{
    Find,
    All,
    Network,
    Export
};

// Gives button the four faces of the tool button with this glyph.
void SetToolButtonSkin(CxSkinButton* button, ToolGlyph glyph);
// One 28 x 28 face of the tool button with this glyph.
QImage ToolButtonFace(ToolGlyph glyph, CxSkinButton::Face face);
