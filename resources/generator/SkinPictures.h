#pragma once

#include <QImage>

// The button faces and the message-box picture. All are opaque 24-bit pictures, as the button
// and the message box draw them without transparency.
class SkinPictures final
{
public:
    enum class Face
    {
        Normal,
        Pressed,
        Hover,
        Disabled
    };

    // 88 x 32: white with a thin blue-grey border / solid blue / white with a blue border / grey.
    static QImage StandardButton(Face face);
    // 20 x 20: a cross on the dark title band / a white cross on blue / a bright cross.
    static QImage CloseButton(Face face);
    // 80 x 78: a red triangle with a white exclamation mark, on white.
    static QImage Warning();
};
