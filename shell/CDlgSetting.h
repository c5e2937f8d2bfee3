#pragma once

#include "CaptionDrag.h"
#include "SearchParam.h"
#include "WindowMessages.h"

#include <QBrush>
#include <QColor>
#include <QDialog>
#include <QRect>
#include <cstdint>

class CDlgSetAbout;
class CDlgSetDevInfo;
class CDlgSetLanguage;
class CDlgSetSearchParam;
class CKestrelDlg;
class CxSkinButton;
class QFrame;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The system-settings window: a tree of four pages on the left, the current page on the right.
// The pages edit copies of the main window's settings; OK applies the page shown at that moment
// through one message to the main window, which stores the value and writes Config.ini.
class CDlgSetting final : public QDialog, public platform::MessageTarget
{
public:
    enum class Page
    {
        Language,
        SearchParam,
        DevInfo,
        About
    };

    static constexpr int kWidth = 640;
    static constexpr int kHeight = 430;
    static constexpr int kBandHeight = 50;
    static constexpr int kTreeWidth = 180;
    // The ink of the page tree's icons on the tree's colour.
    static constexpr QRgb kPageIconInk = qRgb(58, 110, 180);

    // mainWindow receives the applied settings; the window itself has no parent, so that it
    // stays usable while the main window is disabled.
    explicit CDlgSetting(CKestrelDlg* mainWindow);
    ~CDlgSetting() override;

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void OnBnClickedOk();
    void OnBnClickedCancel();
    void SwitchPage(Page page);
    Page CurrentPage() const { return m_currentPageId; }

    CDlgSetLanguage* LanguagePage() const { return m_languagePage; }
    CDlgSetDevInfo* DevInfoPage() const { return m_devInfoPage; }
    CDlgSetSearchParam* SearchParamPage() const { return m_searchParamPage; }
    CDlgSetAbout* AboutPage() const { return m_aboutPage; }
    QTreeWidget* PageTree() const { return m_pageTree; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void CreatePages();
    void InitTree();
    void UpdateLanguage();
    void SelectTreeItem(Page page);
    // Hides this window and gives the main window back to the user.
    void CloseWindow();
    QWidget* PageWidget(Page page) const;

    CKestrelDlg* m_mainWindow;
    QLabel* m_captionLabel;
    QFrame* m_separatorLine;
    CxSkinButton* m_okButton;
    CxSkinButton* m_cancelButton;
    CxSkinButton* m_quitButton;
    QTreeWidget* m_pageTree;
    CDlgSetLanguage* m_languagePage = nullptr;
    CDlgSetDevInfo* m_devInfoPage = nullptr;
    CDlgSetAbout* m_aboutPage = nullptr;
    CDlgSetSearchParam* m_searchParamPage = nullptr;
    QBrush m_whiteBrush{Qt::white};
    QLabel* m_logoLabel;
    QTreeWidgetItem* m_rootItem = nullptr;
    QTreeWidgetItem* m_languageItem = nullptr;
    QTreeWidgetItem* m_searchParamItem = nullptr;
    QTreeWidgetItem* m_devInfoItem = nullptr;
    QTreeWidgetItem* m_aboutItem = nullptr;
    Page m_currentPageId = Page::Language;
    int m_languageIndex = 0;
    std::uint32_t m_columnMask = 0;
    SearchParam m_searchParam;
    QRect m_pageRect;
    // Drags the window by its top band.
    CaptionDrag* m_captionDrag = new CaptionDrag(this, kBandHeight);
};
