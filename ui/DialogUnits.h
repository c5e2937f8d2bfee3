#pragma once

#include <QRect>

// Converts the dialog units of the windows' layouts to pixels, the way the dialog manager does
// for a template font: x in quarters and y in eighths of the font's base units, rounded.
class DialogUnits final
{
public:
    struct BaseUnits
    {
        int x;
        int y;
    };
    // Base units of the templates' font at 96 dots per inch, by point size.
    static constexpr BaseUnits kShellDlg8{6, 13};
    static constexpr BaseUnits kShellDlg9{7, 15};

    static int ToPixelsX(int units, BaseUnits base);
    static int ToPixelsY(int units, BaseUnits base);
    static QRect ToPixels(const QRect& units, BaseUnits base);
};
