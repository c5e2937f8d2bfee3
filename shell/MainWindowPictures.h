#pragma once

#include <QImage>

// Button faces of the main window's title band and of the main menu, drawn by the program
// itself: the title-band glyphs sit on the dark band, the menu faces on the menu's colour.
class MainWindowPictures final
{
public:
    enum class Face
    {
        Normal,
        Pressed,
        Hover
    };
    enum class Glyph
    {
        Maximize,
        Minimize,
        Help
    };
    enum class MenuItem
    {
        DevInfo,
        Operate,
        Capacity,
        Setting
    };

    static constexpr int kTitleButtonSize = 20;
    static constexpr int kMenuButtonSize = 60;

    // 20 x 20: a grey glyph on the dark band / a white glyph on blue / a white glyph.
    static QImage TitleButton(Glyph glyph, Face face);
    // 60 x 60: an icon in the upper part, leaving the middle for the caption the button draws.
    // Normal: a dark icon on the menu's colour; pressed (the selected page): on light blue.
    static QImage MenuButton(MenuItem item, Face face);
};
