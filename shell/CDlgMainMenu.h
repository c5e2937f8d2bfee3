#pragma once

#include "CDlgPage.h"

#include <QBrush>
#include <QColor>

class CxSkinButton;

// The vertical menu bar at the left edge of the main window: switches the main window's page
// between the device list (id 0), the batch-operation page (id 3) and the capacity calculator
// (id 14), and opens the settings window.
class CDlgMainMenu final : public CDlgPage
{
public:
    static constexpr int kWidth = 60;
    static constexpr int kButtonHeight = 60;
    // The bar's background; the settings window's page tree shares it.
    static QColor BackgroundColor() { return QColor(228, 234, 244); }

    explicit CDlgMainMenu(QWidget* parent);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void OnBnClickedDevInfo();
    void OnBnClickedOperate();
    void OnBnClickedCapacity();
    void OnBnClickedSetting();
    void UpdateLanguage();
    // The settings window closed: SETTING loses its highlight.
    void ClearSettingSelection();

    CxSkinButton* DevInfoButton() const { return m_devInfoButton; }
    CxSkinButton* NetworkButton() const { return m_networkButton; }
    CxSkinButton* OperateButton() const { return m_operateButton; }
    CxSkinButton* CapacityButton() const { return m_capacityButton; }
    CxSkinButton* SettingButton() const { return m_settingButton; }

protected:

private:
    void PlaceBar();
    void LayoutButtons();
    void SwitchToPage(int pageId, QWidget* page, CxSkinButton* clicked);

    QBrush m_backgroundBrush;
    CxSkinButton* m_devInfoButton;
    CxSkinButton* m_networkButton;
    CxSkinButton* m_operateButton;
    CxSkinButton* m_capacityButton;
    CxSkinButton* m_settingButton;
};
