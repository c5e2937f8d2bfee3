/*
 * Runs the reboot panel: one skinned button that, once the page is idle and the user confirms,
 * sends WM_USER_REBOOT to the owning page, which does the work. WM_USER_LANGUAGE from the page
 * re-reads the caption and tooltip, and the constructor calls the same refresh so the button
 * starts labelled.
 */
#include "CDlgReboot.h"

#include "BitmapResources.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "UserMessages.h"

CDlgReboot::CDlgReboot(CDlgOperate& page)
    : CDlgPage(&page), m_page(page), m_rebootButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgReboot"));
    SetPageBackground(Qt::white);
    page.PlacePanel(this);
    m_rebootButton->setObjectName(QStringLiteral("rebootButton"));
    m_rebootButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                            BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    m_rebootButton->setGeometry(10, 10, 110, 28);
    connect(m_rebootButton, &QAbstractButton::clicked, this, [this] { OnBnClickedOk(); });
    UpdateLanguage();
}

platform::LRESULT CDlgReboot::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message != WM_USER_LANGUAGE)
        return 0;
    UpdateLanguage();
    // 1 marks the language message handled; every other message returns 0 untouched.
    return 1;
}

void CDlgReboot::UpdateLanguage()
{
    const QString text = CLanguage::Text("tx.RebootDev");
    m_rebootButton->SetCaption(text);
    m_rebootButton->SetToolTipText(text);
    m_rebootButton->update();
}

void CDlgReboot::OnBnClickedOk()
{
    if (m_page.IsBusy()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    // Only a 1 from the question box counts as consent; any other answer sends nothing.
    if (CDlgTip::ShowMessage(this, CLanguage::Text("msg.Ensure_reboot"), CDlgTip::kStyleQuestion) != 1)
        return;
    platform::SendMessage(&m_page, WM_USER_REBOOT, 0, 0);
}
