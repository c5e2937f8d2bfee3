#pragma once

#include <QTreeWidget>

// The settings window's page tree. It draws the expand arrow itself, dark on the tree's colour
// and white on the highlight, so that it shows either way (the style draws it in the window
// text colour, the white of the window's title band). A change of selection repaints every row
// whole: in a right-to-left program the style's own update leaves out the branch area beside an
// entry, so that the highlight of the entry left behind stayed there.
class SettingsPageTree final : public QTreeWidget
{
public:
    // The arrow's colour on the tree's background.
    static constexpr QRgb kArrowInk = qRgb(49, 49, 49);

    explicit SettingsPageTree(QWidget* parent);

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};
