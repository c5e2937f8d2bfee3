#pragma once

#include <QKeyEvent>

// Enter and Escape: the keys that the main window, its pages and the small pop-ups swallow, so
// that neither closes them.
inline bool IsEnterOrEscape(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}
