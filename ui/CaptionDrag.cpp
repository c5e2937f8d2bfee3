/*
 * Lets a window be moved by dragging with the left button inside its top band of bandHeight
 * pixels. A press in the band first asks the platform for a system move. If that is refused, a
 * manual drag moves the window on each later left-button move until the release. Hiding the window
 * ends a manual drag.
 */
#include "CaptionDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

CaptionDrag::CaptionDrag(QWidget* window, int bandHeight)
    : QObject(window), m_window(window), m_bandHeight(bandHeight)
{
    window->installEventFilter(this);
}

bool CaptionDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // position() is in window coordinates, so a y of bandHeight or more is below the band.
        if (mouse->button() != Qt::LeftButton || mouse->position().y() >= m_bandHeight)
            return false;
        mouse->accept();
        QWindow* handle = m_window->windowHandle();
        // The window system carries out the move itself, so no manual drag state is kept.
        if (handle != nullptr && handle->startSystemMove())
            return true;
        m_dragging = true;
        // With the cursor at (500, 300) and the frame at (450, 280), the offset is (50, 20). A
        // later move to (600, 400) places the frame at (550, 380).
        m_dragOffset = mouse->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging || !(mouse->buttons() & Qt::LeftButton))
            return false;
        m_window->move(mouse->globalPosition().toPoint() - m_dragOffset);
        mouse->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging || mouse->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        mouse->accept();
        return true;
    }
    case QEvent::Hide:
        // Hidden in the middle of a move: forget it.
        m_dragging = false;
        return false;
    default:
        return false;
    }
}
