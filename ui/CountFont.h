#pragma once

#include <QFont>

// The large font of the device count: the main window's hidden count label and the device
// list's visible one.
inline QFont CountFont()
{
    QFont font;
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(34);
    return font;
}
