#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Moves a frameless window by a left press in its caption band, the top rows of its client area.
// The window system moves the window where it can, as it does for a caption; where it cannot (no
// window manager, offscreen), the window follows the mouse until the button is released. It
// watches the window's own mouse events, so the window needs no mouse handlers for it.
class CaptionDrag final : public QObject
{
public:
    // bandHeight: a press whose client y is below it starts a drag.
    CaptionDrag(QWidget* window, int bandHeight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    int m_bandHeight;
    // A move of our own runs.
    bool m_dragging = false;
    QPoint m_dragOffset;
};
