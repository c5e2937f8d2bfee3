/*
 * Draws the small square tool buttons' faces in code, so the buttons need no picture files.
 * ToolButtonFace paints a 28 x 28 rounded tile in the colours of one button state and then the
 * glyph in 2-pixel line strokes over it. SetToolButtonSkin renders the four state faces of one
 * glyph and hands them to the button together.
 */
#include "ToolButtonSkin.h"

#include <QImage>
#include <QPainter>

// A rounded tile with a line glyph, in the colours of one button state.
QImage ToolButtonFace(ToolGlyph glyph, CxSkinButton::Face face)
{
    // Premultiplied ARGB filled transparent, so the corners outside the rounded tile stay
    // see-through.
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The normal face's colours; the other faces replace the tile colour, and pressed and disabled
    // also replace the ink, while hover keeps the dark ink.
    QColor tile(232, 234, 238);
    QColor ink(49, 49, 49);
    switch (face) {
    case CxSkinButton::Face::Pressed:
        tile = QColor(112, 180, 255);
        ink = Qt::white;
        break;
    case CxSkinButton::Face::Hover:
        tile = QColor(214, 230, 255);
        break;
    case CxSkinButton::Face::Disabled:
        tile = QColor(242, 242, 242);
        ink = QColor(170, 170, 170);
        break;
    case CxSkinButton::Face::Normal:
        break;
    }
    painter.setPen(QPen(QColor(180, 186, 192), 1));
    painter.setBrush(tile);
    // The half-pixel offset puts the 1-pixel border on pixel centres, so it spans 0.5 to 27.5 and
    // stays sharp inside the 28-pixel image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 27, 27), 4, 4);
    // Round caps make drawPoint with this 2-pixel pen show as a round dot, which the All glyph
    // uses.
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case ToolGlyph::Find:
        painter.drawEllipse(QRectF(7, 7, 10, 10));
        painter.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
        break;
    case ToolGlyph::All:
        // Three rows at y 8, 14 and 20, each a dot followed by a line.
        for (int y : {8, 14, 20}) {
            painter.drawPoint(QPointF(8, y));
            painter.drawLine(QPointF(12, y), QPointF(21, y));
        }
        break;
    case ToolGlyph::Network:
        painter.drawRect(QRectF(10, 6, 8, 6));
        painter.drawLine(QPointF(14, 12), QPointF(14, 16));
        painter.drawLine(QPointF(8, 16), QPointF(20, 16));
        painter.drawLine(QPointF(8, 16), QPointF(8, 20));
        painter.drawLine(QPointF(20, 16), QPointF(20, 20));
        painter.drawRect(QRectF(5, 20, 6, 3));
        painter.drawRect(QRectF(17, 20, 6, 3));
        break;
    case ToolGlyph::Export:
        painter.drawLine(QPointF(7, 12), QPointF(7, 21));
        painter.drawLine(QPointF(7, 21), QPointF(21, 21));
        painter.drawLine(QPointF(21, 21), QPointF(21, 12));
        painter.drawLine(QPointF(14, 17), QPointF(14, 6));
        painter.drawLine(QPointF(10, 10), QPointF(14, 6));
        painter.drawLine(QPointF(18, 10), QPointF(14, 6));
        break;
    }
    return image;
}

void SetToolButtonSkin(CxSkinButton* button, ToolGlyph glyph)
{
    using Face = CxSkinButton::Face;
    // The faces are passed as normal, pressed, hover, disabled, the order SetSkin takes them in.
    button->SetSkin(ToolButtonFace(glyph, Face::Normal), ToolButtonFace(glyph, Face::Pressed),
                    ToolButtonFace(glyph, Face::Hover), ToolButtonFace(glyph, Face::Disabled));
}

