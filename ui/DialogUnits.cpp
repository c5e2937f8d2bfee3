/*
 * Converts dialog units to pixels: x scales by base.x/4 and y by base.y/8, and a rectangle
 * converts its position and size separately.
 */
#include "DialogUnits.h"

namespace {

// Multiply and divide with the result rounded half away from zero.
int MulDivRounded(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // 5 x-units at base 7: 35 plus 2 gives 37, and 37/4 is 9; -5 gives -37/4, which is -9.
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

int DialogUnits::ToPixelsX(int units, BaseUnits base)
{
    return MulDivRounded(units, base.x, 4);
}

int DialogUnits::ToPixelsY(int units, BaseUnits base)
{
    return MulDivRounded(units, base.y, 8);
}

QRect DialogUnits::ToPixels(const QRect& units, BaseUnits base)
{
    return QRect(ToPixelsX(units.x(), base), ToPixelsY(units.y(), base), ToPixelsX(units.width(), base),
                 ToPixelsY(units.height(), base));
}
