#pragma once

#include "CDlgPage.h"

class CDlgOperate;
class CxSkinButton;

// The reboot panel of the batch page: one button that reboots every checked device.
class CDlgReboot final : public CDlgPage
{
public:
    explicit CDlgReboot(CDlgOperate& page);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void OnBnClickedOk();
    void UpdateLanguage();

    CxSkinButton* RebootButton() const { return m_rebootButton; }

private:
    CDlgOperate& m_page;
    CxSkinButton* m_rebootButton;
};
