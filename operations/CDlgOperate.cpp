#include "CDlgOperate.h"

#include "DialogKeys.h"
#include "UserMessages.h"

#include <QKeyEvent>

CDlgOperate::CDlgOperate(QWidget* parent) : QDialog(parent)
{
    // A part of its owner's window: QDialog alone would make it a window of its own.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("CDlgOperate"));
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, Qt::white);
    setPalette(page);
    PlaceInParent();
}

bool CDlgOperate::IsBusy() const
{
    return m_bRebootBusy || m_bDefaultBusy || m_bPasswordBusy || m_bPortBusy || m_bUpgradeBusy ||
           m_bImportBusy;
}

void CDlgOperate::PlaceInParent()
{
    const QWidget* owner = parentWidget();
    if (owner == nullptr)
        return;
    const QRect client = owner->rect();
    setGeometry(client.left() + 60, client.top() + 60, client.width() - 60, client.height() - 60);
}

platform::LRESULT CDlgOperate::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    switch (message) {
    case WM_USER_LANGUAGE:
    case WM_USER_SEARCH_BEGIN:
    case WM_USER_SEARCH_END:
        return 1;
    case WM_USER_RELAYOUT:
        PlaceInParent();
        update();
        return 1;
    default:
        return 0;
    }
}

void CDlgOperate::keyPressEvent(QKeyEvent* event)
{
    if (IsEnterOrEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

void CDlgOperate::keyReleaseEvent(QKeyEvent* event)
{
    if (IsEnterOrEscape(event))
        return;
    QDialog::keyReleaseEvent(event);
}
