#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class Workspace;

// Asks for a range of addresses inside one subnet and has the main window search them one by
// one instead of broadcasting. Search keeps the dialog open, so several ranges can follow.
class DlgPointSearch final : public QDialog
{
public:
    DlgPointSearch(QWidget* parent, Workspace& workspace);
    ~DlgPointSearch() override;

    // Refuses a range whose two ends differ before their last "."; else stores the range in the
    // workspace and asks the main window for a search.
    void OnBnClickedSearch();

    QLineEdit* StartEdit() const { return m_startEdit; }
    QLineEdit* EndEdit() const { return m_endEdit; }
    QPushButton* SearchButton() const { return m_searchButton; }

private:
    Workspace& m_workspace;
    QLineEdit* m_startEdit;
    QLineEdit* m_endEdit;
    QPushButton* m_searchButton;
};
