/*
 * Builds the button faces and the warning picture as opaque RGB32 images, each drawn with QPainter
 * onto a canvas prefilled by Blank. StandardButton and CloseButton choose a fill and a border or
 * cross colour for each Face, and Warning paints antialiased paths. Nothing is cached, so each
 * call draws a new image.
 */
#include "SkinPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBand(49, 49, 49);
const QColor kBlue(44, 126, 224);
const QColor kBlueDark(30, 98, 184);

QImage Blank(int width, int height, const QColor& fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// A one-pixel frame exactly on the picture's edge.
void Frame(QImage& image, const QColor& color, int inset = 0)
{
    QPainter painter(&image);
    painter.setPen(color);
    painter.setBrush(Qt::NoBrush);
    // With an unantialiased one-pixel pen, a rectangle of width w covers w + 1 columns, hence the
    // minus one. For 88 x 32 with inset 0, the rect (0, 0, 87, 31) covers columns 0 to 87; inset 1
    // gives (1, 1, 85, 29), the ring just inside.
    painter.drawRect(QRect(inset, inset, image.width() - 1 - 2 * inset, image.height() - 1 - 2 * inset));
}

void Cross(QImage& image, const QColor& color, qreal width)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Both strokes span 6 to 14 on each axis, so the cross is centred on (10, 10), the middle of
    // the 20 x 20 button.
    painter.drawLine(QPointF(6, 6), QPointF(14, 14));
    painter.drawLine(QPointF(14, 6), QPointF(6, 14));
}

} // namespace

QImage SkinPictures::StandardButton(Face face)
{
    QImage image;
    switch (face) {
    case Face::Normal:
        image = Blank(88, 32, Qt::white);
        Frame(image, QColor(160, 172, 190));
        break;
    case Face::Pressed:
        image = Blank(88, 32, kBlue);
        Frame(image, kBlueDark);
        break;
    case Face::Hover:
        image = Blank(88, 32, Qt::white);
        Frame(image, kBlue);
        Frame(image, QColor(196, 220, 248), 1); // a soft inner line makes the blue edge read wider
        break;
    case Face::Disabled:
        image = Blank(88, 32, QColor(214, 216, 220));
        Frame(image, QColor(176, 178, 184));
        break;
    }
    return image;
}

QImage SkinPictures::CloseButton(Face face)
{
    QImage image;
    switch (face) {
    case Face::Normal:
    // Disabled has no look of its own and gets the Normal face.
    case Face::Disabled:
        image = Blank(20, 20, kBand);
        Cross(image, QColor(200, 200, 200), 1.6);
        break;
    case Face::Pressed:
        image = Blank(20, 20, kBlue);
        Cross(image, Qt::white, 1.8);
        break;
    case Face::Hover:
        image = Blank(20, 20, QColor(78, 78, 78));
        Cross(image, Qt::white, 1.8);
        break;
    }
    return image;
}

QImage SkinPictures::Warning()
{
    QImage image = Blank(80, 78, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Triangle with rounded corners.
    QPainterPath triangle;
    triangle.moveTo(40, 6);
    triangle.lineTo(76, 71);
    triangle.lineTo(4, 71);
    triangle.closeSubpath();
    // The 7-wide round-joined pen rounds the corners and reaches 3.5 pixels past the path, so the
    // bottom edge ends near y 74.5, inside the 78-pixel height.
    painter.setPen(QPen(QColor(206, 36, 36), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(220, 44, 44));
    painter.drawPath(triangle);

    // Exclamation mark: a tapering bar and a dot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    QPainterPath bar;
    // The bar is 9 wide at its top (35.5 to 44.5) and narrows to 4 at its foot (38 to 42).
    bar.moveTo(35.5, 27);
    bar.quadTo(40, 23, 44.5, 27);
    bar.lineTo(42, 52);
    bar.quadTo(40, 54.5, 38, 52);
    bar.closeSubpath();
    painter.drawPath(bar);
    painter.drawEllipse(QPointF(40, 61), 4.2, 4.2);
    return image;
}
