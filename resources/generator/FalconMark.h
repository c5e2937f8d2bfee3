#pragma once

#include <QImage>
#include <QPainterPath>

// The program's mark: a kestrel hovering with its wings spread, seen from below, on a rounded
// rust-coloured badge. Drawn as paths so that it stays sharp at every size it is used.
class FalconMark final
{
public:
    // The bird's outline in a 100 x 100 box, head up.
    static QPainterPath BirdPath();
    // The badge with the bird, size x size pixels, transparent around the badge.
    static QImage Badge(int size);
};
