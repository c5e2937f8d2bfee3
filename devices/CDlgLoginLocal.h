#pragma once

#include "CDlgPopupBase.h"

#include <QString>
#include <string>

class CxSkinButton;
class QLabel;
class QLineEdit;

// The login prompt: user name, masked password and, when asked for, the device's address shown
// read-only. The caller sets message, showIp and ipText before exec(); after OK (1) it reads the
// UTF-8 credentials.
class CDlgLoginLocal final : public CDlgPopupBase
{
public:
    explicit CDlgLoginLocal(QWidget* parent = nullptr);
    ~CDlgLoginLocal() override;

    int exec() override;

    QString message;
    int showIp = 0;
    QString ipText;
    QString userText;
    QString passwordText;
    std::string ipUtf8;
    std::string userUtf8;
    std::string passwordUtf8;

    QLineEdit* UserNameEdit() const { return m_userNameEdit; }
    QLineEdit* PasswordEdit() const { return m_passwordEdit; }
    QLineEdit* IpEdit() const { return m_ipEdit; }
    CxSkinButton* OkButton() const { return m_okButton; }
    CxSkinButton* CancelButton() const { return m_cancelButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void PlaceTitle();
    void Layout();
    void InitSkin();
    void UpdateLanguage();
    void OnOk();

    QLabel* m_userNameLabel;
    QLabel* m_passwordLabel;
    QLabel* m_ipLabel;
    QLineEdit* m_userNameEdit;
    QLineEdit* m_passwordEdit;
    QLineEdit* m_ipEdit;
    CxSkinButton* m_okButton;
    CxSkinButton* m_cancelButton;
};
