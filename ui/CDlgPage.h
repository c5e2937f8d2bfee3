#pragma once

#include "WindowMessages.h"

#include <QMargins>
#include <QWidget>

class QColor;

// A child page of the main window or of the settings window: a part of its owner's window, not
// a window of its own. It takes the program's window messages (handleMessage is its message
// map), swallows Enter and Escape so that neither does anything, and can paint its background
// in one colour and place itself inside its owner's client area by an inset.
class CDlgPage : public QWidget, public platform::MessageTarget
{
public:
    explicit CDlgPage(QWidget* parent);

    // The page's message map; a page that takes none keeps this one.
    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;

protected:
    // Fills the page's background with colour.
    void SetPageBackground(const QColor& colour);
    // The distance of the page from its owner's client edges; PlaceInParent applies it.
    void SetParentInset(const QMargins& inset) { m_parentInset = inset; }
    // Fills the owner's client area less the inset; nothing without an owner.
    void PlaceInParent();

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QMargins m_parentInset;
};
