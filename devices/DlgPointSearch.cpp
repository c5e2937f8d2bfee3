/*
 * Builds a dialog with two line edits prefilled with one address range, and OK, Cancel and Search
 * buttons. Search checks that both ends share the text before their last ".". If they differ, it
 * shows a warning box and stops. Otherwise it stores the range in the workspace and posts a search
 * request to the main window, leaving the dialog open.
 */
#include "DlgPointSearch.h"

#include "CDlgTip.h"
#include "UserMessages.h"
#include "Workspace.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text before the last ".", which names the subnet of an address of the form a.b.c.d.
QString SubnetPrefix(const QString& address)
{
    return address.left(address.lastIndexOf(QLatin1Char('.')));
}

} // namespace

DlgPointSearch::DlgPointSearch(QWidget* parent, Workspace& workspace)
    : QDialog(parent), m_workspace(workspace),
      m_startEdit(new QLineEdit(QStringLiteral("192.168.12.1"), this)),
      m_endEdit(new QLineEdit(QStringLiteral("192.168.12.255"), this)), m_searchButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("DlgPointSearch"));
    setWindowTitle(QStringLiteral("Search"));
    m_startEdit->setObjectName(QStringLiteral("startEdit"));
    m_endEdit->setObjectName(QStringLiteral("endEdit"));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setText(QStringLiteral("Search"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Start IP"), m_startEdit);
    fields->addRow(QStringLiteral("End IP"), m_endEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(m_searchButton, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Search is an action of its own: it must not close the dialog as OK does.
    disconnect(m_searchButton, nullptr, buttons, nullptr);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { OnBnClickedSearch(); });
}

DlgPointSearch::~DlgPointSearch() = default;

void DlgPointSearch::OnBnClickedSearch()
{
    const QString start = m_startEdit->text();
    const QString end = m_endEdit->text();
    if (SubnetPrefix(start) != SubnetPrefix(end)) {
        CDlgTip box(this);
        box.SetMessage(QStringLiteral("只能搜索单一网段！"), QStringLiteral("Kestrel"), false, true,
                       CDlgTip::kStyleWarning);
        box.exec();
        return;
    }
    // The range is stored before the request is posted, so the main window finds it in the
    // workspace when it handles the message; posting lets the click return at once.
    m_workspace.SetPointSearch(true, start.toStdString(), end.toStdString());
    platform::PostMessage(m_workspace.PageLinks().mainWindow, WM_USER_START_SEARCH, 0, 0);
}
