#pragma once

#include "WindowMessages.h"

#include <QDialog>

// The batch-operation page (page id 3): a modeless child page of the main window. For now it
// takes the messages the main window sends it and places itself; the device tree, the panels
// and the jobs come with the batch-operation work.
class CDlgOperate final : public QDialog, public platform::MessageTarget
{
public:
    explicit CDlgOperate(QWidget* parent);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // True while any of the six batch jobs runs.
    bool IsBusy() const;

    // The six busy flags: reboot, factory reset and defaults, password, ports, upgrade, import.
    bool m_bRebootBusy = false;
    bool m_bDefaultBusy = false;
    bool m_bPasswordBusy = false;
    bool m_bPortBusy = false;
    bool m_bUpgradeBusy = false;
    bool m_bImportBusy = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void PlaceInParent();
};
