#pragma once

#include "CDlgPage.h"

#include <QColor>
#include <QRect>

// Dimming backdrop of the main window: a child of it, drawn at alpha 190 of 255 in the colour of
// its own client pixel (10, 10). Shown, it covers the screen rectangle last stored by its owner.
class CDlgTransparent final : public CDlgPage
{
public:
    static constexpr int kAlpha = 190;

    explicit CDlgTransparent(QWidget* parent);

    // Screen rectangle to cover when shown (the owner's window rectangle).
    void SetStoredRect(const QRect& screenRect) { m_storedRect = screenRect; }
    QRect StoredRect() const { return m_storedRect; }
    QColor BrushColor() const { return m_brushColor; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_storedRect;
    QColor m_brushColor;
};
