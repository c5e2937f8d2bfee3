#include "FalconMark.h"

#include <QPainter>
#include <QTransform>

namespace {

const QColor kBadgeColor(196, 92, 38);
const QColor kBadgeRim(150, 62, 22);
const QColor kBirdColor(43, 36, 33);

} // namespace

QPainterPath FalconMark::BirdPath()
{
    // Right half from the crown down to the tail tip; the left half is its mirror image.
    QPainterPath half;
    half.moveTo(50, 24);
    half.cubicTo(53.5, 24, 55.5, 27, 55, 31); // round head
    half.cubicTo(55, 33, 55, 35, 56.5, 37);   // nape to shoulder
    half.cubicTo(62, 34, 68, 30, 74, 29);     // inner wing up to the wrist
    half.cubicTo(82, 31, 90, 37, 98, 46);     // outer wing swept back to a pointed tip
    half.lineTo(87, 46);                      // primaries, with two notches
    half.lineTo(88, 48.5);
    half.lineTo(78, 48.5);
    half.lineTo(79, 51);
    half.cubicTo(71, 51, 64, 52, 58.5, 54);   // trailing edge into the body
    half.cubicTo(57.5, 58, 57.5, 61, 58, 64); // flank
    half.cubicTo(59, 70, 60.5, 75, 61, 79);   // long tail, slightly fanned
    half.cubicTo(58, 81, 54, 82, 50, 82);     // tail end
    QPainterPath bird = half;
    const QPainterPath mirrored = QTransform(-1, 0, 0, 1, 100, 0).map(half).toReversed();
    bird.connectPath(mirrored);
    bird.closeSubpath();
    bird.setFillRule(Qt::WindingFill);
    return bird.simplified();
}

QImage FalconMark::Badge(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = size / 100.0;
    painter.scale(scale, scale);
    const qreal rimWidth = size < 24 ? 0.0 : 3.0;
    painter.setPen(rimWidth > 0 ? QPen(kBadgeRim, rimWidth) : Qt::NoPen);
    painter.setBrush(kBadgeColor);
    painter.drawRoundedRect(QRectF(2, 2, 96, 96), 22, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBirdColor);
    // A small bird stays legible only when it fills more of the badge.
    const qreal birdScale = size < 24 ? 1.08 : 0.98;
    painter.translate(50, 50);
    painter.scale(birdScale, birdScale);
    painter.translate(-50, -50);
    painter.drawPath(BirdPath());
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
