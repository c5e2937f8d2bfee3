#pragma once

#include <QHeaderView>
#include <QIcon>
#include <QList>

// The header of the coloured report list: it refuses a divider drag for every column the list
// marks as not resizable, and keeps per-item image indexes for the check-all box of item 0.
class CMyColorHeadCtrlEx final : public QHeaderView
{
public:
    // Image indexes of the check-all box: 1 empty, 2 checked.
    static constexpr int kImageUnchecked = 1;
    static constexpr int kImageChecked = 2;

    explicit CMyColorHeadCtrlEx(QWidget* parent = nullptr);

    // Pictures by image index; the owner supplies them.
    void SetImageList(const QList<QIcon>& images) { m_images = images; }
    QIcon Image(int index) const;
    int ItemImage(int section) const;
    void SetItemImage(int section, int image);

    // Whether the user may drag the divider of the section (asks the owning list).
    bool CanResizeSection(int logicalIndex) const;

protected:
    // Headings take the program's direction; the header itself stays left to right with its list.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Every section follows the list's mask of resizable columns before the header reacts to the
    // mouse, so a drag of a refused divider never starts and its cursor never changes.
    void SyncResizeModes();

    QList<QIcon> m_images;
    QList<int> m_itemImages;
};
