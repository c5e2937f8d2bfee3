#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <ostream>
#include <string>

// Readable rectangles in test failures.
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

// Small helpers shared by the widget tests.
namespace gui_test {

inline QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline std::string ColorText(QRgb rgb)
{
    return "(" + std::to_string(qRed(rgb)) + "," + std::to_string(qGreen(rgb)) + "," +
           std::to_string(qBlue(rgb)) + ")";
}

inline std::string ColorText(const QColor& color)
{
    return ColorText(color.rgb());
}

// A solid picture for a button face, easy to tell apart in a grabbed image.
inline QImage SolidPicture(const QColor& color, int width = 88, int height = 32)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace gui_test
