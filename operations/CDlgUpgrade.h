#pragma once

#include "CDlgPage.h"

#include <string>

class CDlgOperate;
class CxSkinButton;
class QLabel;
class QLineEdit;

// The firmware-upgrade panel of the batch page, shown first: a firmware file chosen with Browse
// and the Upgrade button. Two hidden test controls encrypt and decrypt a text; nothing shows them.
class CDlgUpgrade final : public CDlgPage
{
public:
    explicit CDlgUpgrade(CDlgOperate& page);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void OnBnClickedBrowse();
    void OnBnClickedUpgrade();
    void OnBnClickedEncrypt();
    void OnBnClickedDecrypt();
    void UpdateLanguage();

    // The path of the last Upgrade click, UTF-8; the page copies it when the job starts.
    const std::string& FirmwarePath() const { return m_firmwarePath; }
    // The three file types the browse dialog offers, in order.
    static QStringList NameFilters();

    QLineEdit* PathEdit() const { return m_pathEdit; }
    CxSkinButton* BrowseButton() const { return m_browseButton; }
    CxSkinButton* UpgradeButton() const { return m_upgradeButton; }

private:
    CDlgOperate& m_page;
    QLabel* m_fileLabel;
    QLineEdit* m_pathEdit;
    CxSkinButton* m_browseButton;
    CxSkinButton* m_upgradeButton;
    QLineEdit* m_encryptEdit;
    QLineEdit* m_decryptEdit;
    CxSkinButton* m_encryptButton;
    CxSkinButton* m_decryptButton;
    std::string m_firmwarePath;
};
