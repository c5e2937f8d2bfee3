#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Writes a Windows icon file (.ico) holding several sizes of one picture. Each image is stored
// as a 32-bit device-independent bitmap with its transparency mask, the form every icon reader
// understands.
class IconFile final
{
public:
    static QByteArray Encode(const QList<QImage>& images);
    static bool Write(const QString& path, const QList<QImage>& images);
};
