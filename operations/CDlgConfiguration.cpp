/*
 * Builds the configuration panel of the batch page and turns its two actions into messages to the
 * page. The browse button fills a read-only path edit and keeps a UTF-8 copy of it. The import
 * button sends WM_USER_IMPORT_CONFIG with the address of that copy, and the defaults button sends
 * WM_USER_FACTORY_DEFAULT. Both actions first check that the page is not busy and ask the user to
 * confirm through CDlgTip; the defaults action also needs at least one checked tree item. A
 * WM_USER_LANGUAGE message rewrites the captions.
 */
#include "CDlgConfiguration.h"

#include "BatchFileDialog.h"
#include "BitmapResources.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CMyTreeCtrl.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "Tool.h"
#include "UserMessages.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

// Every child control is created in the initializer list with this panel as its Qt parent, so each
// one is deleted with the panel. The body only gives them skins, fixed geometries and connections.
CDlgConfiguration::CDlgConfiguration(CDlgOperate& page)
    : CDlgPage(&page), m_page(page), m_defaultsButton(new CxSkinButton(this)), m_separator(new QFrame(this)),
      m_fileLabel(new QLabel(this)), m_pathEdit(new QLineEdit(this)), m_browseButton(new CxSkinButton(this)),
      m_importButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgConfiguration"));
    SetPageBackground(Qt::white);
    m_pathEdit->setObjectName(QStringLiteral("pathEdit"));
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_defaultsButton->setObjectName(QStringLiteral("defaultsButton"));
    for (CxSkinButton* button : {m_importButton, m_browseButton, m_defaultsButton})
        button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    m_fileLabel->setGeometry(10, 10, 110, 28);
    m_pathEdit->setGeometry(130, 10, 180, 28);
    // The user cannot type a path; in this file the text comes only from the browse dialog.
    m_pathEdit->setReadOnly(true);
    m_browseButton->setGeometry(320, 10, 28, 28);
    m_importButton->setGeometry(10, 58, 110, 28);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setStyleSheet(QStringLiteral("color: rgb(220, 220, 220);"));
    m_defaultsButton->setGeometry(10, 127, 110, 28);
    // textChanged also fires for setText, so the path set by the browse dialog passes through the
    // same UTF-8 length limit.
    connect(m_pathEdit, &QLineEdit::textChanged, this, [this] { Tool::LimitEditUtf8Length(m_pathEdit); });
    connect(m_browseButton, &QAbstractButton::clicked, this, [this] { OnBnClickedBrowse(); });
    connect(m_importButton, &QAbstractButton::clicked, this, [this] { OnBnClickedImportConfig(); });
    connect(m_defaultsButton, &QAbstractButton::clicked, this, [this] { OnBnClickedDefaultSetting(); });
    page.PlacePanel(this);
    UpdateLanguage();
}

void CDlgConfiguration::resizeEvent(QResizeEvent* event)
{
    // The separator follows the panel's width, 30 pixels short of it, so it is sized on every
    // resize rather than once. At y 106 it sits between the import button (58 to 86) and the
    // defaults button (127).
    m_separator->setGeometry(0, 106, width() - 30, 1);
    CDlgPage::resizeEvent(event);
}

platform::LRESULT CDlgConfiguration::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    // Any other message returns 0 as unhandled; a language change returns 1.
    if (message != WM_USER_LANGUAGE)
        return 0;
    UpdateLanguage();
    return 1;
}

void CDlgConfiguration::UpdateLanguage()
{
    m_fileLabel->setText(CLanguage::Text("tx.Config_file"));
    const QString import = CLanguage::Text("tx.ImportConfig");
    m_importButton->SetCaption(import);
    m_importButton->SetToolTipText(import);
    const QString defaults = CLanguage::Text("tx.DefaultSetting");
    m_defaultsButton->SetCaption(defaults);
    m_defaultsButton->SetToolTipText(defaults);
    // The browse caption is the same in every language.
    m_browseButton->SetCaption(QStringLiteral("..."));
    m_importButton->update();
    m_defaultsButton->update();
}

QStringList CDlgConfiguration::NameFilters()
{
    return {QStringLiteral("coi Files (*.coi)")};
}

void CDlgConfiguration::OnBnClickedBrowse()
{
    // The dialog starts in the folder of the current path. An empty result means the user
    // cancelled, and both the edit and m_importPath keep their old values.
    const QString chosen = BatchFileDialog::GetOpenFileName(
        this, BatchFileDialog::StartFolderOf(m_pathEdit->text()), NameFilters());
    if (chosen.isEmpty())
        return;
    m_pathEdit->setText(chosen);
    Tool::WideToUtf8(m_pathEdit->text(), m_importPath);
}

void CDlgConfiguration::OnBnClickedImportConfig()
{
    // The path is converted again on each click so m_importPath always matches what the edit
    // shows.
    Tool::WideToUtf8(m_pathEdit->text(), m_importPath);
    if (m_importPath.empty()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.select_updata_config_file"), CDlgTip::kStyleWarning);
        return;
    }
    // The busy check comes before the question, so the user is not asked to confirm a job that
    // would be refused.
    if (m_page.IsBusy()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    // Only an answer of 1 from the question tip goes on to send the message.
    if (CDlgTip::ShowMessage(this, CLanguage::Text("msg.Ensure_updata_config"), CDlgTip::kStyleQuestion) != 1)
        return;
    // The page receives the address of the member string, not a copy of the path.
    platform::SendMessage(&m_page, WM_USER_IMPORT_CONFIG, reinterpret_cast<platform::WPARAM>(&m_importPath),
                          0);
}

void CDlgConfiguration::OnBnClickedDefaultSetting()
{
    // Counted into a local: a refused request leaves the page's count to the job that runs.
    int selected = 0;
    // With zero checked devices the method stops before the busy check.
    Tool::CountCheckedTreeItems(m_page.Tree(), selected);
    if (selected == 0) {
        CDlgTip::ShowMessage(this, CLanguage::Text("msg.Sel_dev_first"), CDlgTip::kStyleInformation);
        return;
    }
    if (m_page.IsBusy()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    // The count is stored before the question is asked, so a declined confirmation still leaves
    // this new count on the page.
    m_page.m_nSelected = selected;
    if (CDlgTip::ShowMessage(this, CLanguage::Text("msg.Ensure_default_setting"), CDlgTip::kStyleQuestion) !=
        1)
        return;
    platform::SendMessage(&m_page, WM_USER_FACTORY_DEFAULT, 0, 0);
}
