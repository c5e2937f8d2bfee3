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
