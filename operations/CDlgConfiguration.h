#pragma once

#include "CDlgPage.h"

#include <string>

class CDlgOperate;
class CxSkinButton;
class QFrame;
class QLabel;
class QLineEdit;

// The configuration panel of the batch page: imports a configuration file (".coi") into every
// checked device, and restores their default settings.
class CDlgConfiguration final : public CDlgPage
{
public:
    explicit CDlgConfiguration(CDlgOperate& page);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void OnBnClickedBrowse();
    void OnBnClickedImportConfig();
    void OnBnClickedDefaultSetting();
    void UpdateLanguage();

    // The chosen path, UTF-8; the page copies it when the import starts.
    const std::string& ImportPath() const { return m_importPath; }
    static QStringList NameFilters();

    QLineEdit* PathEdit() const { return m_pathEdit; }
    CxSkinButton* BrowseButton() const { return m_browseButton; }
    CxSkinButton* ImportButton() const { return m_importButton; }
    CxSkinButton* DefaultsButton() const { return m_defaultsButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDlgOperate& m_page;
    CxSkinButton* m_defaultsButton;
    QFrame* m_separator;
    QLabel* m_fileLabel;
    QLineEdit* m_pathEdit;
    CxSkinButton* m_browseButton;
    CxSkinButton* m_importButton;
    std::string m_importPath;
};
