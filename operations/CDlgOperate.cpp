#include "CDlgOperate.h"

#include "UserMessages.h"

CDlgOperate::CDlgOperate(QWidget* parent) : CDlgPage(parent)
{
    setObjectName(QStringLiteral("CDlgOperate"));
    SetPageBackground(Qt::white);
    // Right of the main menu and below the title band.
    SetParentInset(QMargins(60, 60, 0, 0));
    PlaceInParent();
}

bool CDlgOperate::IsBusy() const
{
    return m_bRebootBusy || m_bDefaultBusy || m_bPasswordBusy || m_bPortBusy || m_bUpgradeBusy ||
           m_bImportBusy;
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
