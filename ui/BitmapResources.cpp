/*
 * Loads the built-in bitmaps from the Qt resources by number.
 */
#include "BitmapResources.h"

QImage BitmapResources::Load(int id)
{
    return QImage(QStringLiteral(":/bitmaps/%1.bmp").arg(id));
}
