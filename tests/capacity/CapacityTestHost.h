#pragma once

#include "CDlgCapacityCalculator.h"
#include "CDlgCapacityChannelInfo.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class CxSkinButton;

// A stand-in main window holding the calculator page as the program does, with an Encode.ini of
// the test's own and the chosen language loaded.
class CapacityTestHost final
{
public:
    // Resolutions used unless a test writes its own: ids 0, 1 and 9.
    static const char* DefaultResolutions();

    explicit CapacityTestHost(const QByteArray& resolutionValue = DefaultResolutions(),
                              const QString& languageFile = QStringLiteral("eng.lang"));
    ~CapacityTestHost();

    static bool LoadLanguage(const QString& file);

    bool Exposed() const { return m_exposed; }
    QWidget& MainWindow() { return *m_mainWindow; }
    CDlgCapacityCalculator& Page() { return *m_page; }
    CDlgCapacityChannelInfo& Dialog() { return *m_page->ChannelDialog(); }

    template <typename T> T* PageChild(const char* name)
    {
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }
    template <typename T> T* DialogChild(const char* name)
    {
        return Dialog().findChild<T*>(QString::fromLatin1(name));
    }

    void ClickPage(const char* buttonName);
    void ClickDialog(const char* buttonName);
    // Selects an edit's text and types over it as a user would.
    static void TypeInto(QLineEdit* edit, const QString& text);
    // Picks the item with this text in a dialog list, as a user would.
    void Pick(const char* comboName, const QString& text);
    // Opens the dialog with Add and clicks OK with the dialog as it stands.
    void AddRowWithDialog();
    void TickRow(int row, bool ticked);
    QString ResultText(const char* labelName);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QWidget> m_mainWindow;
    CDlgCapacityCalculator* m_page;
    bool m_exposed = false;
};
