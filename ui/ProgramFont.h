#pragma once

// The program's font. The windows' pixel sizes were made for the 8-point dialog font of
// Windows (Tahoma, 11 pixels); Liberation Sans has near its metrics, where the desktop's default
// font is a good deal wider and cuts digits, addresses and MACs in their cells. Every font asked
// for as "Tahoma" (the device count's) is drawn with Liberation Sans too.
void ApplyProgramFont();

// The pixel size of the program's font.
constexpr int kProgramFontPixels = 11;
