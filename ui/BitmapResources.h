#pragma once

#include <QImage>

// The pictures built into the program, by their resource numbers.
class BitmapResources final
{
public:
    // Message-box picture: a red triangle with a white exclamation mark, 80 x 78.
    static constexpr int kWarning = 132;
    // Standard button, 88 x 32.
    static constexpr int kStandardDisabled = 177;
    static constexpr int kStandardPressed = 178;
    static constexpr int kStandardNormal = 179;
    static constexpr int kStandardHover = 180;
    // Close button, 20 x 20 (its normal picture doubles as the disabled one).
    static constexpr int kClosePressed = 204;
    static constexpr int kCloseNormal = 205;
    static constexpr int kCloseHover = 206;

    // The picture of that number; a null image when the program holds none.
    static QImage Load(int id);
};
