/*
 * Runs the firmware-upgrade panel: a read-only path field filled through Browse, and an Upgrade
 * button that stores the path as UTF-8 in m_firmwarePath and then sends WM_USER_START_UPGRADE to
 * the owning page, which reads it back through FirmwarePath(). The send comes only after three
 * checks in order: a path is set, the page is not busy, and the user confirms. WM_USER_LANGUAGE
 * refreshes the captions, as the constructor does once. Two hidden edit-and-button pairs
 * round-trip their text through UTF-8 and Tool's encrypt or decrypt step in place.
 */
#include "CDlgUpgrade.h"

#include "BatchFileDialog.h"
#include "BitmapResources.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "Tool.h"
#include "UserMessages.h"

#include <QLabel>
#include <QLineEdit>

namespace {

void SetPanelSkin(CxSkinButton* button)
{
    button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                    BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
}

} // namespace

CDlgUpgrade::CDlgUpgrade(CDlgOperate& page)
    : CDlgPage(&page), m_page(page), m_fileLabel(new QLabel(this)), m_pathEdit(new QLineEdit(this)),
      m_browseButton(new CxSkinButton(this)), m_upgradeButton(new CxSkinButton(this)),
      m_encryptEdit(new QLineEdit(this)), m_decryptEdit(new QLineEdit(this)),
      m_encryptButton(new CxSkinButton(this)), m_decryptButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgUpgrade"));
    SetPageBackground(Qt::white);
    page.PlacePanel(this);
    m_pathEdit->setObjectName(QStringLiteral("pathEdit"));
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_upgradeButton->setObjectName(QStringLiteral("upgradeButton"));
    SetPanelSkin(m_upgradeButton);
    SetPanelSkin(m_browseButton);
    m_fileLabel->setGeometry(10, 10, 110, 28);
    m_pathEdit->setGeometry(130, 10, 180, 28);
    // Read-only, so the path arrives only through Browse; setText there still fires textChanged.
    m_pathEdit->setReadOnly(true);
    m_browseButton->setGeometry(320, 10, 28, 28);
    m_upgradeButton->setGeometry(10, 58, 110, 28);
    // The test controls keep their places and stay hidden.
    m_encryptEdit->setGeometry(10, 110, 180, 28);
    m_encryptButton->setGeometry(200, 110, 60, 28);
    m_decryptEdit->setGeometry(10, 148, 180, 28);
    m_decryptButton->setGeometry(200, 148, 60, 28);
    for (QWidget* hidden : {static_cast<QWidget*>(m_encryptEdit), static_cast<QWidget*>(m_encryptButton),
                            static_cast<QWidget*>(m_decryptEdit), static_cast<QWidget*>(m_decryptButton)})
        hidden->hide();
    // Every text change, including the one Browse makes, passes through the UTF-8 length limit.
    connect(m_pathEdit, &QLineEdit::textChanged, this, [this] { Tool::LimitEditUtf8Length(m_pathEdit); });
    connect(m_browseButton, &QAbstractButton::clicked, this, [this] { OnBnClickedBrowse(); });
    connect(m_upgradeButton, &QAbstractButton::clicked, this, [this] { OnBnClickedUpgrade(); });
    connect(m_encryptButton, &QAbstractButton::clicked, this, [this] { OnBnClickedEncrypt(); });
    connect(m_decryptButton, &QAbstractButton::clicked, this, [this] { OnBnClickedDecrypt(); });
    UpdateLanguage();
}

platform::LRESULT CDlgUpgrade::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message != WM_USER_LANGUAGE)
        return 0;
    UpdateLanguage();
    return 1;
}

void CDlgUpgrade::UpdateLanguage()
{
    m_fileLabel->setText(CLanguage::Text("tx.Upgrade_file"));
    const QString upgrade = CLanguage::Text("tx.Upgrade");
    m_upgradeButton->SetCaption(upgrade);
    // The browse caption is the same in every language, so it is set as a literal.
    m_browseButton->SetCaption(QStringLiteral("..."));
    m_upgradeButton->SetToolTipText(upgrade);
    m_upgradeButton->update();
}

QStringList CDlgUpgrade::NameFilters()
{
    const QString word = QStringLiteral("upf");
    // With word set to upf, the first filter reads "upf Files (*.upf)"; the dialog lists the
    // filters in this order, so the firmware type comes first.
    return {QStringLiteral("%1 Files (*.%1)").arg(word), QStringLiteral("bin Files (*.bin)"),
            QStringLiteral("All Files (*)")};
}

void CDlgUpgrade::OnBnClickedBrowse()
{
    // StartFolderOf derives the starting folder from the current path text; an empty result leaves
    // the field unchanged.
    const QString chosen = BatchFileDialog::GetOpenFileName(
        this, BatchFileDialog::StartFolderOf(m_pathEdit->text()), NameFilters());
    if (!chosen.isEmpty())
        m_pathEdit->setText(chosen);
}

void CDlgUpgrade::OnBnClickedUpgrade()
{
    // m_firmwarePath is overwritten before any check, so a click that is refused later still
    // leaves the new path stored.
    Tool::WideToUtf8(m_pathEdit->text(), m_firmwarePath);
    if (m_firmwarePath.empty()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.select_upgrade_file"), CDlgTip::kStyleInformation);
        return;
    }
    if (m_page.IsBusy()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    if (CDlgTip::ShowMessage(this, CLanguage::Text("msg.Ensure_upgrade"), CDlgTip::kStyleQuestion) != 1)
        return;
    platform::SendMessage(&m_page, WM_USER_START_UPGRADE, 0, 0);
}

void CDlgUpgrade::OnBnClickedEncrypt()
{
    std::string text;
    Tool::WideToUtf8(m_encryptEdit->text(), text);
    // Works in place on the UTF-8 bytes; the result is converted back and replaces the edit's
    // text, so a second click transforms it again.
    Tool::EncryptText(text);
    QString wide;
    Tool::Utf8ToWide(wide, text);
    m_encryptEdit->setText(wide);
}

void CDlgUpgrade::OnBnClickedDecrypt()
{
    std::string text;
    Tool::WideToUtf8(m_decryptEdit->text(), text);
    Tool::DecryptText(text);
    QString wide;
    Tool::Utf8ToWide(wide, text);
    m_decryptEdit->setText(wide);
}
