#pragma once

#include "BusyState.h"
#include "CDlgPage.h"

// The batch-operation page (page id 3): a child page of the main window. For now it takes the
// messages the main window sends it and places itself; the device tree, the panels and the jobs
// come with the batch-operation work.
class CDlgOperate final : public CDlgPage, public BusyState
{
public:
    explicit CDlgOperate(QWidget* parent);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // True while any of the six batch jobs runs.
    bool IsBusy() const override;

    // The six busy flags: reboot, factory reset and defaults, password, ports, upgrade, import.
    bool m_bRebootBusy = false;
    bool m_bDefaultBusy = false;
    bool m_bPasswordBusy = false;
    bool m_bPortBusy = false;
    bool m_bUpgradeBusy = false;
    bool m_bImportBusy = false;
};
