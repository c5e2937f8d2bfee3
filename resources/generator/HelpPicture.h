#pragma once

#include <QImage>

// The help picture (640 x 528): a labelled sketch of the main window, half its real size, with
// numbered call-outs and a legend naming each area.
class HelpPicture final
{
public:
    static QImage Draw();
};
