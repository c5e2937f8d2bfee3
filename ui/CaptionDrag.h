#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moves a frameless window by a press in its caption band: the window system moves it where it
// can, as it does for a caption; where it cannot (no window manager, offscreen), the window
// follows the mouse until the button is released.
class CaptionDrag final
{
public:
    // Starts a move for a left press that the window has found to be in its caption.
    void Begin(QWidget* window, QMouseEvent* event);
    // Follows the mouse while a move of our own runs; false when there is none.
    bool Follow(QWidget* window, QMouseEvent* event);
    // Ends a move of our own at the left button's release; false when none was running.
    bool End(QMouseEvent* event);
    // Forgets a move of our own, as when the window is hidden in the middle of one.
    void Cancel() { m_dragging = false; }

private:
    bool m_dragging = false;
    QPoint m_dragOffset;
};
