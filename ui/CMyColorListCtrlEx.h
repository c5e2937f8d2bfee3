#pragma once

#include <QColor>
#include <QHash>
#include <QTreeWidget>
#include <cstdint>
#include <functional>

class CMyColorHeadCtrlEx;

// The report list of the program's tables: alternating row colours, a highlighted selection
// colour, white cell frames with a coloured strip right of the last column, per-column refusal
// of divider drags, pixel-smooth scrolling while a thumb is dragged, and an optional check-all
// box in header item 0. Owners set the public fields directly.
class CMyColorListCtrlEx final : public QTreeWidget
{
public:
    explicit CMyColorListCtrlEx(QWidget* parent = nullptr);
    ~CMyColorListCtrlEx() override;

    QColor oddRowColor{180, 186, 192};
    QColor evenRowColor{203, 205, 209};
    QColor selectedRowColor{112, 180, 255};
    // Text colour by row index; rows without an entry keep the default text colour.
    QHash<int, QColor> itemTextColors;
    // Bit i set: the user may resize column i (index taken modulo 32). Every column by default,
    // so that a list whose owner never sets it behaves the same every time.
    std::uint32_t resizableColumns = 0xFFFFFFFFu;
    bool drawCellFrames = true;
    bool checkAllHeader = false;

    CMyColorHeadCtrlEx* Header() const { return m_header; }
    // Alignment of a column's texts and header, as the column was inserted (left by default).
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment ColumnAlignment(int column) const;
    // How a column cuts a text too long for it (the list's mode by default).
    void SetColumnElideMode(int column, Qt::TextElideMode mode);
    Qt::TextElideMode ColumnElideMode(int column) const;
    bool IsColumnResizable(int column) const;
    // Background of a row as it is painted: selection first, then parity.
    QColor RowBackground(int row) const;
    // Colour of the strip right of the last column: parity only, whatever the selection.
    QColor StripColor(int row) const;

    // Item data of a row: an owner's pointer or number (column 0, user role).
    static void SetItemData(QTreeWidgetItem* item, std::uintptr_t data);
    static std::uintptr_t ItemData(const QTreeWidgetItem* item);
    std::uintptr_t ItemData(int row) const;

    // Sorts the rows by their item data with compare (negative, 0, positive). Stable: rows that
    // compare equal keep their order. Selection and the current row follow their rows.
    using CompareFunc = std::function<int(std::uintptr_t, std::uintptr_t)>;
    void SortItems(const CompareFunc& compare);

    // Sets the check box of every row.
    void SetAllChecked(bool checked);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void PaintCellFrames();
    void OnHeaderClicked(int section);
    void OnItemChanged();

    CMyColorHeadCtrlEx* m_header;
    QHash<int, Qt::Alignment> m_columnAlignments;
    QHash<int, Qt::TextElideMode> m_columnElideModes;
};
