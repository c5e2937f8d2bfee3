/*
 * Builds the frameless system-settings window: a dark title band, a tree of four page entries on
 * the left, and four page widgets stacked in one rectangle on the right, of which only the current
 * one is visible. Picking a child entry in the tree switches pages through SwitchPage, and
 * SelectTreeItem moves the tree's mark without re-entering that path. OK applies only the current
 * page: it compares the page with the last applied value and sends a message to the main window
 * when they differ. Cancel, the quit button and a window-system close all end in CloseWindow, and
 * language changes arriving through handleMessage are passed on to every page.
 */
#include "CDlgSetting.h"

#include "BitmapResources.h"
#include "CDlgDevInfo.h"
#include "CDlgMainMenu.h"
#include "CDlgSetAbout.h"
#include "CDlgSetDevInfo.h"
#include "CDlgSetLanguage.h"
#include "CDlgSetSearchParam.h"
#include "CKestrelDlg.h"
#include "CxSkinButton.h"
#include "DialogKeys.h"
#include "Language.h"
#include "SettingsPageTree.h"
#include "TextDirectionStyle.h"
#include "UserMessages.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

namespace {

// One 16 x 16 picture of a page's icon: ink on the tree's colour, or white on the highlight of
// the selected entry, where the ink's blue would vanish.
QPixmap PageIconPicture(CDlgSetting::Page page, bool onHighlight)
{
    // A transparent start lets the tree's own background, or its highlight, show around the
    // strokes.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each icon is drawn twice, once per ink, and PageIcon pairs the two pictures into one QIcon.
    const QColor ink = onHighlight ? QColor(Qt::white) : QColor(CDlgSetting::kPageIconInk);
    painter.setPen(QPen(ink, 1.5));
    switch (page) {
    case CDlgSetting::Page::Language: // a globe
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        painter.drawEllipse(QRectF(5.5, 2, 5, 12));
        painter.drawLine(QPointF(2, 8), QPointF(14, 8));
        break;
    case CDlgSetting::Page::SearchParam: // a magnifier
        painter.drawEllipse(QRectF(2, 2, 8, 8));
        painter.setPen(QPen(ink, 2.5));
        painter.drawLine(QPointF(9, 9), QPointF(14, 14));
        break;
    case CDlgSetting::Page::DevInfo: // columns of a list
        // x takes the values 2, 6.5 and 11, so three bars are drawn; the next step, 15.5, would
        // fall outside the 16-pixel picture.
        for (double x = 2; x <= 11; x += 4.5)
            painter.drawRect(QRectF(x, 3, 3, 10));
        break;
    case CDlgSetting::Page::About: // an information mark, cut out of a disc of the ink
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // Clear mode makes the strokes below erase the disc to transparency, so the pen's black
        // never shows and the mark takes the colour of whatever lies behind the icon.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawPoint(QPointF(8, 4.5));
        painter.drawLine(QPointF(8, 7), QPointF(8, 12));
        break;
    }
    return picture;
}

QIcon PageIcon(CDlgSetting::Page page)
{
    QIcon icon(PageIconPicture(page, false));
    // The plain picture serves the normal state and the white one the Selected state, which the
    // tree uses for the highlighted entry.
    icon.addPixmap(PageIconPicture(page, true), QIcon::Selected);
    return icon;
}

} // namespace

CDlgSetting::CDlgSetting(CKestrelDlg* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_mainWindow(mainWindow),
      m_captionLabel(new QLabel(this)), m_separatorLine(new QFrame(this)), m_okButton(new CxSkinButton(this)),
      m_cancelButton(new CxSkinButton(this)), m_quitButton(new CxSkinButton(this)),
      m_pageTree(new SettingsPageTree(this)), m_logoLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("CDlgSetting"));
    m_captionLabel->setObjectName(QStringLiteral("captionLabel"));
    TextDirectionStyle::KeepBesideLeftNeighbour(m_captionLabel);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_quitButton->setObjectName(QStringLiteral("quitButton"));
    m_pageTree->setObjectName(QStringLiteral("pageTree"));
    m_separatorLine->setFrameShape(QFrame::VLine);

    // Title band and static texts: the main window's dark brush and white text.
    QPalette band = palette();
    band.setColor(QPalette::Window, mainWindow->BackgroundColor());
    band.setColor(QPalette::WindowText, mainWindow->TextColor());
    setPalette(band);

    connect(m_okButton, &QAbstractButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { OnBnClickedCancel(); });
    // The quit button in the band behaves exactly as Cancel.
    connect(m_quitButton, &QAbstractButton::clicked, this, [this] { OnBnClickedCancel(); });
    connect(m_pageTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The root entry has no parent and carries no page, so selecting it leaves the current
        // page shown; child entries carry their Page in Qt::UserRole, as InitTree stores it.
        if (item != nullptr && item->parent() != nullptr)
            SwitchPage(static_cast<Page>(item->data(0, Qt::UserRole).toInt()));
    });
    // OnInitDialog runs last, once every child widget above exists.
    OnInitDialog();
}

CDlgSetting::~CDlgSetting() = default;

void CDlgSetting::OnInitDialog()
{
    resize(kWidth, kHeight);
    const QImage& logo = m_mainWindow->Config().LogoPicture();
    // Without a logo a 32 x 32 box is still reserved, so the caption keeps its place; centred in
    // the 50-pixel band, that box starts at y = (50 - 32) / 2 = 9.
    const QSize logoSize = logo.isNull() ? QSize(32, 32) : logo.size();
    m_logoLabel->setGeometry(10, (kBandHeight - logoSize.height()) / 2, logoSize.width(), logoSize.height());
    m_captionLabel->setGeometry(20 + logoSize.width(), 15, 300, 20);
    m_quitButton->setGeometry(kWidth - 24, 6, 20, 20);
    m_separatorLine->setGeometry(kTreeWidth, 0, 2, kHeight);
    m_separatorLine->hide();
    m_pageTree->setGeometry(0, 70, kTreeWidth, kHeight - 70);
    // The page area runs from (180, 50) to (639, 379): right of the tree, below the band and above
    // the 50-pixel strip of buttons, 460 x 330 pixels.
    m_pageRect = QRect(QPoint(kTreeWidth, kBandHeight), QPoint(kWidth - 1, kHeight - 50 - 1));
    // With kWidth 640, OK starts at 434 and Cancel at 532, both at y 389, leaving a 10-pixel gap
    // between them and a 20-pixel right margin.
    m_okButton->setGeometry(kWidth - 2 * 88 - 30, kHeight - 41, 88, 32);
    m_cancelButton->setGeometry(kWidth - 88 - 20, kHeight - 41, 88, 32);

    // CreatePages needs m_pageRect set above, since it gives every page that geometry.
    CreatePages();

    for (CxSkinButton* button : {m_okButton, m_cancelButton})
        button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    m_quitButton->SetSkin(BitmapResources::kCloseNormal, BitmapResources::kClosePressed,
                          BitmapResources::kCloseHover, BitmapResources::kCloseNormal);
    QPalette tree = m_pageTree->palette();
    // The tree's base takes the main menu's colour, the same colour paintEvent fills into the
    // strip above the tree.
    tree.setColor(QPalette::Base, CDlgMainMenu::BackgroundColor());
    // The window's white text colour is for its title band, not for the tree's entries.
    tree.setColor(QPalette::WindowText, SettingsPageTree::kArrowInk);
    m_pageTree->setPalette(tree);
    m_pageTree->setFrameShape(QFrame::NoFrame);
    if (!logo.isNull())
        m_logoLabel->setPixmap(QPixmap::fromImage(logo));

    // InitTree must run before UpdateLanguage, which writes texts into the tree items InitTree
    // creates.
    InitTree();
    UpdateLanguage();
}

void CDlgSetting::CreatePages()
{
    const KestrelConfig& config = m_mainWindow->Config();
    // Pages get a white background and black text instead of the window's dark band palette.
    QPalette white = palette();
    white.setBrush(QPalette::Window, m_whiteBrush);
    white.setColor(QPalette::WindowText, Qt::black);

    m_languagePage = new CDlgSetLanguage(this);
    // The index is kept here as well as in the page, as the last applied value that OnBnClickedOk
    // compares with.
    m_languageIndex = m_mainWindow->LanguageIndex();
    m_languagePage->SetLanguageIndex(m_languageIndex);
    m_languagePage->SetLanguages(config.Languages());

    m_devInfoPage = new CDlgSetDevInfo(this);
    m_devInfoPage->SetColumnMask(m_mainWindow->ColumnMask());
    m_devInfoPage->SetModelColumnShown(config.ShowModel());

    m_aboutPage = new CDlgSetAbout(this);
    m_aboutPage->SetTexts(config.WindowTitle(), config.VersionText(), config.ReleaseText());

    m_searchParamPage = new CDlgSetSearchParam(this);
    m_searchParamPage->SetPeriodic(m_mainWindow->PeriodicSearch() ? 1 : 0);
    m_searchParamPage->SetMinutes(m_mainWindow->PeriodMinutes());
    m_searchParamPage->SetPeriods(config.Periods());

    // Every page lies in the same rectangle and starts hidden; only the page named by
    // m_currentPageId is shown afterwards.
    for (QWidget* page : {static_cast<QWidget*>(m_languagePage), static_cast<QWidget*>(m_devInfoPage),
                          static_cast<QWidget*>(m_aboutPage), static_cast<QWidget*>(m_searchParamPage)}) {
        page->setAutoFillBackground(true);
        page->setPalette(white);
        page->setGeometry(m_pageRect);
        page->hide();
    }
    m_languagePage->show();
    m_currentPageId = Page::Language;
}

void CDlgSetting::InitTree()
{
    m_pageTree->setHeaderHidden(true);
    m_pageTree->setIndentation(14);
    m_pageTree->setIconSize(QSize(16, 16));
    // One root entry holds the four page entries, so the tree shows a single group.
    m_rootItem = new QTreeWidgetItem(m_pageTree);
    const auto addChild = [this](Page page) {
        auto* item = new QTreeWidgetItem(m_rootItem);
        item->setIcon(0, PageIcon(page));
        // The stored Page value is what the currentItemChanged handler reads back to pick the
        // page.
        item->setData(0, Qt::UserRole, static_cast<int>(page));
        // The default row height plus 5 pixels.
        item->setSizeHint(0, QSize(0, m_pageTree->fontMetrics().height() + 4 + 5));
        return item;
    };
    m_languageItem = addChild(Page::Language);
    m_searchParamItem = addChild(Page::SearchParam);
    m_devInfoItem = addChild(Page::DevInfo);
    m_aboutItem = addChild(Page::About);
    // The root row gets the same height as the page rows; for a 13-pixel font every row is 13 + 4
    // + 5 = 22 pixels high.
    m_rootItem->setSizeHint(0, QSize(0, m_pageTree->fontMetrics().height() + 4 + 5));
    // Expanding the root keeps all four page entries visible from the start.
    m_pageTree->expandItem(m_rootItem);
}

void CDlgSetting::UpdateLanguage()
{
    m_captionLabel->setText(CLanguage::Text("tx.Sys_set"));
    m_okButton->SetCaption(CLanguage::Text("tx.OK"));
    m_cancelButton->SetCaption(CLanguage::Text("tx.Cancel"));
    // update() schedules a repaint so the skinned buttons show their new captions.
    m_okButton->update();
    m_cancelButton->update();
    m_rootItem->setText(0, CLanguage::Text("tx.Sys_set"));
    m_languageItem->setText(0, CLanguage::Text("tx.Set_lang"));
    m_devInfoItem->setText(0, CLanguage::Text("tx.Set_devinfo_option"));
    m_searchParamItem->setText(0, CLanguage::Text("tx.Set_search_param"));
    m_aboutItem->setText(0, CLanguage::Text("tx.About"));
}

QWidget* CDlgSetting::PageWidget(Page page) const
{
    switch (page) {
    case Page::Language:
        return m_languagePage;
    case Page::SearchParam:
        return m_searchParamPage;
    case Page::DevInfo:
        return m_devInfoPage;
    case Page::About:
        return m_aboutPage;
    }
    // Reached only for a value outside the four enumerators.
    return nullptr;
}

void CDlgSetting::SwitchPage(Page page)
{
    // Returning early matters: hiding and showing the same page again would reload it and discard
    // its edits.
    if (page == m_currentPageId)
        return;
    PageWidget(m_currentPageId)->hide();
    m_currentPageId = page;
    // Showing a page reloads it from its stored values: unapplied changes are dropped.
    PageWidget(page)->show();
    // The tree is re-marked because SwitchPage is public and may be called without a tree click.
    SelectTreeItem(page);
}

void CDlgSetting::CloseWindow()
{
    // The main window is disabled while this window is open; enabling it again returns input to
    // it.
    m_mainWindow->setEnabled(true);
    hide();
    // The main menu, if it exists, drops its highlight on the settings entry.
    if (CDlgMainMenu* menu = m_mainWindow->MainMenu())
        menu->ClearSettingSelection();
}

void CDlgSetting::OnBnClickedCancel()
{
    CloseWindow();
}

void CDlgSetting::OnBnClickedOk()
{
    if (m_mainWindow == nullptr)
        return;
    // The window closes first and the change is applied afterwards; edits on any page other than
    // the current one are left unapplied.
    CloseWindow();
    switch (m_currentPageId) {
    case Page::Language: {
        const int index = m_languagePage->SelectedLanguage();
        // Valid rows are 0 to 25, so CDlgSetLanguage::kNoLanguageRow (26) is rejected, as is
        // choosing the applied language again; in both cases the page is reset to the applied
        // index. For example, with row 3 applied, selecting row 3 sends nothing.
        if (index < 0 || index > 25 || index == m_languageIndex) {
            m_languagePage->SetLanguageIndex(m_languageIndex);
            break;
        }
        m_languagePage->SetLanguageIndex(index);
        m_languageIndex = index;
        // The new row index travels in wParam; the main window loads that language and posts the
        // message back to this window, which passes it to its pages.
        platform::SendMessage(m_mainWindow, WM_USER_LANGUAGE, static_cast<platform::WPARAM>(index), 0);
        break;
    }
    case Page::DevInfo: {
        const std::uint32_t mask = m_devInfoPage->GetMask();
        // No message is sent when the mask equals the last one applied from this window.
        if (mask == m_columnMask)
            break;
        m_columnMask = mask;
        platform::SendMessage(m_mainWindow, WM_USER_COLUMNS, mask, 0);
        // Both the main window, which stores and writes the mask, and the device list are told.
        platform::SendMessage(m_mainWindow->DevInfo(), WM_USER_COLUMNS, mask, 0);
        break;
    }
    case Page::SearchParam: {
        m_searchParamPage->ReadPage();
        const int periodic = m_searchParamPage->Periodic();
        const int minutes = m_searchParamPage->Minutes();
        // Only the low byte of periodic is compared, the same byte the main window tests for 1, so
        // values that differ only above it count as unchanged.
        if ((periodic & 0xFF) == (m_searchParam.periodic & 0xFF) && minutes == m_searchParam.minutes)
            break;
        m_searchParam.periodic = periodic;
        m_searchParam.minutes = minutes;
        // The address of m_searchParam, not a copy, goes in wParam; the main window reads periodic
        // and minutes through that pointer.
        platform::SendMessage(m_mainWindow, WM_USER_SEARCH_PARAM,
                              reinterpret_cast<platform::WPARAM>(&m_searchParam), 0);
        break;
    }
    case Page::About:
        break;
    }
}

platform::LRESULT CDlgSetting::handleMessage(unsigned message, platform::WPARAM wParam,
                                             platform::LPARAM lParam)
{
    // Only the language message is handled; 0 reports that any other message was not.
    if (message != WM_USER_LANGUAGE)
        return 0;
    UpdateLanguage();
    // Each page is posted the same wParam and lParam, hidden pages included, so every page updates
    // its own texts.
    for (QObject* page : {static_cast<QObject*>(m_languagePage), static_cast<QObject*>(m_devInfoPage),
                          static_cast<QObject*>(m_aboutPage), static_cast<QObject*>(m_searchParamPage)})
        platform::PostMessage(page, WM_USER_LANGUAGE, wParam, lParam);
    return 1;
}

void CDlgSetting::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is hidden and shown again rather than rebuilt, so the current page's entry is
    // marked again each time it reappears.
    SelectTreeItem(m_currentPageId);
}

void CDlgSetting::SelectTreeItem(Page page)
{
    // Marks the page's item without switching anything.
    const QSignalBlocker blocker(m_pageTree);
    // The blocker lasts until return, so setCurrentItem below emits no currentItemChanged and
    // SwitchPage is not re-entered.
    switch (page) {
    case Page::Language:
        m_pageTree->setCurrentItem(m_languageItem);
        break;
    case Page::SearchParam:
        m_pageTree->setCurrentItem(m_searchParamItem);
        break;
    case Page::DevInfo:
        m_pageTree->setCurrentItem(m_devInfoItem);
        break;
    case Page::About:
        m_pageTree->setCurrentItem(m_aboutItem);
        break;
    }
}

void CDlgSetting::closeEvent(QCloseEvent* event)
{
    // Closed by the window system: the same as Cancel, so the main window comes back.
    CloseWindow();
    QDialog::closeEvent(event);
}

void CDlgSetting::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole window first takes the main window's dark colour; once everything below
    // kBandHeight is painted white, that colour remains only in the top band.
    painter.fillRect(rect(), m_mainWindow->BackgroundColor());
    painter.fillRect(QRect(0, kBandHeight, width(), height() - kBandHeight), Qt::white);
    // The strip from (0, 50) to (179, 69), 180 x 20 pixels, fills the gap between the band and the
    // tree, which starts at y 70, with the tree's colour.
    painter.fillRect(QRect(QPoint(0, 50), QPoint(179, 69)), CDlgMainMenu::BackgroundColor());
}

void CDlgSetting::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handling would otherwise close the window on Escape or act on Enter without
    // passing through CloseWindow.
    if (IsEnterOrEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

void CDlgSetting::keyReleaseEvent(QKeyEvent* event)
{
    // Releases of those keys are swallowed as well, matching the presses.
    if (IsEnterOrEscape(event))
        return;
    QDialog::keyReleaseEvent(event);
}
