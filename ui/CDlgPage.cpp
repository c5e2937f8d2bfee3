/*
 * Base behaviour for child pages. The default message map handles nothing and returns 0. The
 * background colour is set through the palette, and placement fills the owner's rect less an
 * inset. Enter and Escape are dropped before QWidget sees them.
 */
#include "CDlgPage.h"

#include "DialogKeys.h"

#include <QKeyEvent>
#include <QPalette>

CDlgPage::CDlgPage(QWidget* parent) : QWidget(parent) {}

platform::LRESULT CDlgPage::handleMessage(unsigned, platform::WPARAM, platform::LPARAM)
{
    return 0;
}

void CDlgPage::SetPageBackground(const QColor& colour)
{
    // Without auto-fill the palette's Window colour is not painted behind the page.
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, colour);
    setPalette(page);
}

void CDlgPage::PlaceInParent()
{
    const QWidget* owner = parentWidget();
    if (owner == nullptr)
        return;
    // The owner's rect() is in the owner's coordinates, which are the page's geometry coordinates;
    // subtracting the margins shrinks it on each side.
    setGeometry(owner->rect() - m_parentInset);
}

void CDlgPage::keyPressEvent(QKeyEvent* event)
{
    // Returning without calling the base drops the key, in both press and release.
    if (IsEnterOrEscape(event))
        return;
    QWidget::keyPressEvent(event);
}

void CDlgPage::keyReleaseEvent(QKeyEvent* event)
{
    if (IsEnterOrEscape(event))
        return;
    QWidget::keyReleaseEvent(event);
}
