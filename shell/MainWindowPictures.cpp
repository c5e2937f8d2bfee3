/*
 * Paints the main window's button faces into new images on each call. Each call makes a fresh
 * RGB32 image, fills it according to the face, turns on antialiasing and draws a vector glyph or
 * icon. Hover differs from Normal only for title buttons, where it gives a white glyph on the dark
 * band; menu buttons paint Hover the same as Normal.
 */
#include "MainWindowPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Equal to the window's background colour (0x31 is 49), so title buttons blend into the band.
const QColor kBandColor(49, 49, 49);
const QColor kPressedColor(58, 110, 180);
const QColor kMenuColor(228, 234, 244);
const QColor kMenuSelectedColor(176, 202, 238);
const QColor kMenuInk(60, 72, 92);

// MenuButton passes a 20 x 18 box; the shapes assume that size, e.g. a 14-wide camera body leaves
// 6 pixels for the lens.
void DrawMenuIcon(QPainter& painter, MainWindowPictures::MenuItem item, const QRectF& box)
{
    painter.setPen(QPen(kMenuInk, 1.6));
    painter.setBrush(Qt::NoBrush);
    switch (item) {
    case MainWindowPictures::MenuItem::DevInfo: {
        // A camera: body and lens.
        painter.drawRoundedRect(QRectF(box.left(), box.top() + 4, 14, 10), 2, 2);
        QPainterPath lens;
        lens.moveTo(box.left() + 14, box.top() + 7);
        lens.lineTo(box.right(), box.top() + 4);
        lens.lineTo(box.right(), box.top() + 14);
        lens.lineTo(box.left() + 14, box.top() + 11);
        painter.drawPath(lens);
        break;
    }
    case MainWindowPictures::MenuItem::Operate:
        // Three checked rows.
        for (int row = 0; row < 3; ++row) {
            const qreal y = box.top() + 2 + row * 6;
            painter.drawRect(QRectF(box.left(), y, 4, 4));
            painter.drawLine(QPointF(box.left() + 7, y + 2), QPointF(box.right(), y + 2));
        }
        break;
    case MainWindowPictures::MenuItem::Capacity:
        // A disk.
        painter.drawEllipse(QRectF(box.left() + 1, box.top(), box.width() - 2, 6));
        painter.drawLine(QPointF(box.left() + 1, box.top() + 3), QPointF(box.left() + 1, box.bottom() - 3));
        painter.drawLine(QPointF(box.right() - 1, box.top() + 3), QPointF(box.right() - 1, box.bottom() - 3));
        // Qt angles are in sixteenths of a degree: starting at 180 degrees and spanning 180 draws
        // the lower half of the ellipse.
        painter.drawArc(QRectF(box.left() + 1, box.bottom() - 6, box.width() - 2, 6), 180 * 16, 180 * 16);
        break;
    case MainWindowPictures::MenuItem::Setting: {
        // A gear.
        const QPointF centre = box.center();
        // save/restore gives each tooth its rotation from the unrotated painter; teeth run from
        // radius 6 to 9, and 9 reaches the 18-pixel box's edges.
        for (int tooth = 0; tooth < 8; ++tooth) {
            painter.save();
            painter.translate(centre);
            painter.rotate(tooth * 45.0);
            painter.drawLine(QPointF(0, -6), QPointF(0, -9));
            painter.restore();
        }
        painter.drawEllipse(centre, 6, 6);
        painter.drawEllipse(centre, 2.5, 2.5);
        break;
    }
    }
}

} // namespace

QImage MainWindowPictures::TitleButton(Glyph glyph, Face face)
{
    QImage picture(kTitleButtonSize, kTitleButtonSize, QImage::Format_RGB32);
    picture.fill(face == Face::Pressed ? kPressedColor : kBandColor);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = face == Face::Normal ? QColor(190, 190, 190) : QColor(Qt::white);
    painter.setPen(QPen(ink, 1.5));
    switch (glyph) {
    case Glyph::Maximize:
        // A 9-pixel square centred on 10 in the 20-pixel image; the second line thickens the top
        // edge.
        painter.drawRect(QRectF(5.5, 5.5, 9, 9));
        painter.drawLine(QPointF(5.5, 6.5), QPointF(14.5, 6.5));
        break;
    case Glyph::Minimize:
        painter.drawLine(QPointF(5, 14.5), QPointF(15, 14.5));
        break;
    case Glyph::Help: {
        QFont font;
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, kTitleButtonSize, kTitleButtonSize), Qt::AlignCenter,
                         QStringLiteral("?"));
        break;
    }
    }
    return picture;
}

QImage MainWindowPictures::MenuButton(MenuItem item, Face face)
{
    QImage picture(kMenuButtonSize, kMenuButtonSize, QImage::Format_RGB32);
    picture.fill(face == Face::Pressed ? kMenuSelectedColor : kMenuColor);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (face == Face::Pressed) {
        // A 3-pixel strip down the left edge marks the selected page.
        painter.fillRect(QRect(0, 0, 3, kMenuButtonSize), kPressedColor);
    }
    // Spanning x 20 to 40 centres the icon in the 60-pixel width.
    DrawMenuIcon(painter, item, QRectF(20, 4, 20, 18));
    return picture;
}
