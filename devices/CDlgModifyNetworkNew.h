#pragma once

#include "CDlgPopupBase.h"
#include "DeviceRecord.h"

class CxSkinButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;

// The network change of one device: the device's addresses to edit, and for devices that take
// the version-3 packet also the device password, DHCP and both DNS servers. The caller fills
// record before exec(); OK (1) only after the addresses passed the address rule, with the edited
// values written back into record.
class CDlgModifyNetworkNew final : public CDlgPopupBase
{
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 460;
    // How far the short form (version 2) moves its address rows, its OK button and its bottom.
    static constexpr int kRowShift = 140;
    static constexpr int kButtonShift = 210;
    // The version-3 password field holds this many UTF-8 bytes.
    static constexpr int kPasswordBytes = 96;

    explicit CDlgModifyNetworkNew(QWidget* parent = nullptr);
    ~CDlgModifyNetworkNew() override;

    int exec() override;

    DeviceRecord record;
    bool useV3 = false;

    void OnBnClickedOk();
    void OnIpnFieldchangedIp();
    void OnBnClickedDhcp();

    QLineEdit* PasswordEdit() const { return m_passwordEdit; }
    QCheckBox* DhcpCheck() const { return m_dhcpCheck; }
    QLineEdit* IpEdit() const { return m_ipEdit; }
    QLineEdit* MacEdit() const { return m_macEdit; }
    QLineEdit* MaskEdit() const { return m_maskEdit; }
    QLineEdit* GatewayEdit() const { return m_gatewayEdit; }
    QLineEdit* PrimaryDnsEdit() const { return m_primaryDnsEdit; }
    QLineEdit* SecondaryDnsEdit() const { return m_secondaryDnsEdit; }
    CxSkinButton* OkButton() const { return m_okButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void PlaceTitle();
    void UpdateLanguage();
    void SetAddressFieldsEnabled(bool enabled);
    void LimitPassword();

    QFrame* m_securitySeparator;
    QLabel* m_securityCaption;
    QLabel* m_passwordLabel;
    QLineEdit* m_passwordEdit;
    QFrame* m_networkSeparator;
    QLabel* m_networkCaption;
    QLabel* m_dhcpLabel;
    QCheckBox* m_dhcpCheck;
    QLabel* m_ipLabel;
    QLineEdit* m_ipEdit;
    QLabel* m_macLabel;
    QLineEdit* m_macEdit;
    QLabel* m_maskLabel;
    QLineEdit* m_maskEdit;
    QLabel* m_gatewayLabel;
    QLineEdit* m_gatewayEdit;
    QLabel* m_primaryDnsLabel;
    QLineEdit* m_primaryDnsEdit;
    QLabel* m_secondaryDnsLabel;
    QLineEdit* m_secondaryDnsEdit;
    CxSkinButton* m_okButton;
};
