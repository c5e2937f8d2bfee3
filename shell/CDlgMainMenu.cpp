/*
 * Implements the left menu bar. The constructor places the bar against its parent, lays out the
 * skinned buttons, sets their texts from the language table and connects each click to a handler.
 * The page buttons go through SwitchToPage, which hides the main window's current page, registers
 * and shows the new page, and moves the highlight (face mode 1) onto the clicked button. The
 * settings button opens the settings page as a separate window over a disabled main window, and
 * ClearSettingSelection later removes its highlight. handleMessage reapplies the texts on a
 * language message and repeats placement and layout on a relayout message.
 */
#include "CDlgMainMenu.h"

#include "CDlgCapacityCalculator.h"
#include "CDlgDevInfo.h"
#include "CDlgOperate.h"
#include "CDlgSetting.h"
#include "CKestrelDlg.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "MainWindowPictures.h"
#include "UserMessages.h"

#include <QKeyEvent>
#include <QWindow>

CDlgMainMenu::CDlgMainMenu(QWidget* parent)
    : CDlgPage(parent), m_backgroundBrush(BackgroundColor()), m_devInfoButton(new CxSkinButton(this)),
      m_networkButton(new CxSkinButton(this)), m_operateButton(new CxSkinButton(this)),
      m_capacityButton(new CxSkinButton(this)), m_settingButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("CDlgMainMenu"));
    m_devInfoButton->setObjectName(QStringLiteral("devInfoButton"));
    m_networkButton->setObjectName(QStringLiteral("networkButton"));
    m_operateButton->setObjectName(QStringLiteral("operateButton"));
    m_capacityButton->setObjectName(QStringLiteral("capacityButton"));
    m_settingButton->setObjectName(QStringLiteral("settingButton"));

    // Without auto-fill, the Window brush set in the palette below would not be painted behind the
    // buttons.
    setAutoFillBackground(true);
    QPalette bar = palette();
    bar.setBrush(QPalette::Window, m_backgroundBrush);
    setPalette(bar);

    PlaceBar();
    LayoutButtons();
    // Each skin uses its normal picture for the hover and disabled faces too.
    const auto menuSkin = [](CxSkinButton* button, MainWindowPictures::MenuItem item) {
        const QImage normal = MainWindowPictures::MenuButton(item, MainWindowPictures::Face::Normal);
        button->SetSkin(normal, MainWindowPictures::MenuButton(item, MainWindowPictures::Face::Pressed),
                        normal, normal);
        button->SetTextColor(QColor(49, 49, 49));
    };
    // The network button gets no skin; LayoutButtons hides it, although it still receives texts.
    menuSkin(m_devInfoButton, MainWindowPictures::MenuItem::DevInfo);
    menuSkin(m_operateButton, MainWindowPictures::MenuItem::Operate);
    menuSkin(m_capacityButton, MainWindowPictures::MenuItem::Capacity);
    menuSkin(m_settingButton, MainWindowPictures::MenuItem::Setting);
    // The device-list button starts in face mode 1, the same highlight that SwitchToPage gives the
    // selected page button.
    m_devInfoButton->setFaceMode(1);
    UpdateLanguage();

    connect(m_devInfoButton, &QAbstractButton::clicked, this, [this] { OnBnClickedDevInfo(); });
    connect(m_operateButton, &QAbstractButton::clicked, this, [this] { OnBnClickedOperate(); });
    connect(m_capacityButton, &QAbstractButton::clicked, this, [this] { OnBnClickedCapacity(); });
    connect(m_settingButton, &QAbstractButton::clicked, this, [this] { OnBnClickedSetting(); });
}

// Places the bar 59 pixels below the parent's top at a fixed width of 60. Its height is the
// parent's height minus 58, so a parent 700 pixels high gives y = 59 and height 642. Without a
// parent, the bar is left where it is.
void CDlgMainMenu::PlaceBar()
{
    const QWidget* owner = parentWidget();
    if (owner == nullptr)
        return;
    const QRect client = owner->rect();
    setGeometry(client.left(), client.top() + 59, kWidth, client.bottom() + 1 - client.top() - 58);
}

// The three page buttons sit at fixed offsets 120, 180 and 240 and are each 60 high, so they
// touch. The settings button is anchored 60 pixels above the bar's bottom, so it follows the bar's
// height when a relayout happens.
void CDlgMainMenu::LayoutButtons()
{
    const QRect client = rect();
    const int bottom = client.bottom() + 1;
    m_devInfoButton->setGeometry(0, client.top() + 120, client.width(), kButtonHeight);
    m_operateButton->setGeometry(0, client.top() + 180, client.width(), kButtonHeight);
    m_capacityButton->setGeometry(0, client.top() + 240, client.width(), kButtonHeight);
    m_settingButton->setGeometry(0, bottom - 60, client.width(), kButtonHeight);
    m_networkButton->hide();
}

void CDlgMainMenu::UpdateLanguage()
{
    struct Texts
    {
        CxSkinButton* button;
        const char* caption;
        const char* tooltip;
    };
    // Each row names the caption key and the tooltip key. Only the settings button uses a
    // different key for its tooltip.
    const Texts texts[] = {{m_devInfoButton, "menu.Dev_info", "menu.Dev_info"},
                           {m_networkButton, "menu.Network", "menu.Network"},
                           {m_operateButton, "menu.Batch_Operate", "menu.Batch_Operate"},
                           {m_capacityButton, "menu.Capacity_calucator", "menu.Capacity_calucator"},
                           {m_settingButton, "menu.Setting", "tx.Sys_set"}};
    for (const Texts& entry : texts) {
        entry.button->SetCaption(CLanguage::Text(entry.caption));
        entry.button->SetToolTipText(CLanguage::Text(entry.tooltip));
        entry.button->update();
    }
}

// Hides and shows pages only when the id changes. Clicking the page already shown still refreshes
// the highlight. A null main window or null page makes the call do nothing.
void CDlgMainMenu::SwitchToPage(int pageId, QWidget* page, CxSkinButton* clicked)
{
    CKestrelDlg* mainWindow = CKestrelDlg::MainWindow();
    if (mainWindow == nullptr || page == nullptr)
        return;
    if (mainWindow->CurrentPageId() != pageId) {
        if (QWidget* current = mainWindow->CurrentPage())
            current->hide();
        mainWindow->SetCurrentPage(pageId, page);
        page->show();
    }
    // The settings button is not in this loop, so a page switch leaves its highlight unchanged.
    for (CxSkinButton* button : {m_devInfoButton, m_operateButton, m_capacityButton}) {
        button->setFaceMode(button == clicked ? 1 : 0);
        button->update();
    }
}

void CDlgMainMenu::OnBnClickedDevInfo()
{
    if (CKestrelDlg* mainWindow = CKestrelDlg::MainWindow())
        SwitchToPage(CKestrelDlg::kPageDevInfo, mainWindow->DevInfo(), m_devInfoButton);
}

void CDlgMainMenu::OnBnClickedOperate()
{
    if (CKestrelDlg* mainWindow = CKestrelDlg::MainWindow())
        SwitchToPage(CKestrelDlg::kPageOperate, mainWindow->Operate(), m_operateButton);
}

void CDlgMainMenu::OnBnClickedCapacity()
{
    if (CKestrelDlg* mainWindow = CKestrelDlg::MainWindow())
        SwitchToPage(CKestrelDlg::kPageCapacity, mainWindow->Calculator(), m_capacityButton);
}

void CDlgMainMenu::OnBnClickedSetting()
{
    CKestrelDlg* mainWindow = CKestrelDlg::MainWindow();
    if (mainWindow == nullptr)
        return;
    if (mainWindow->CurrentPageId() != CKestrelDlg::kPageSetting) {
        CDlgSetting* setting = mainWindow->Setting();
        if (setting == nullptr)
            return;
        // While the settings window is open, the main window and its children take no input.
        mainWindow->setEnabled(false);
        const QRect outer = mainWindow->frameGeometry();
        // Centres the settings window on the main window's frame. For example, a frame at (100,50)
        // of size 1000×700 has its centre at (599,399), so a 400×300 settings window moves to
        // (399,249).
        setting->move(outer.center() - QPoint(setting->width() / 2, setting->height() / 2));
        // A window of its own (so that it stays usable), kept above the main window.
        setting->winId();
        // winId() creates the native window first; without it windowHandle() could be null, and
        // the transient parent would be skipped.
        if (setting->windowHandle() != nullptr && mainWindow->windowHandle() != nullptr)
            setting->windowHandle()->setTransientParent(mainWindow->windowHandle());
        setting->show();
        setting->raise();
        setting->activateWindow();
    }
    // The button is highlighted even when the settings page was already current.
    m_settingButton->setFaceMode(1);
    m_settingButton->update();
}

void CDlgMainMenu::ClearSettingSelection()
{
    m_settingButton->setFaceMode(0);
    m_settingButton->update();
}

// Returns 1 for the two messages it handles and 0 for anything else.
platform::LRESULT CDlgMainMenu::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    switch (message) {
    case WM_USER_LANGUAGE:
        UpdateLanguage();
        return 1;
    case WM_USER_RELAYOUT:
        PlaceBar();
        LayoutButtons();
        return 1;
    default:
        return 0;
    }
}
