#pragma once

#include <QTreeWidget>

// The tree control of the batch-operation page (device tree with check boxes). Like the device
// list, it keeps its left-to-right layout in a right-to-left program: the check boxes stay left of
// the addresses, the indentation runs from the left and the scroll bar stays on the right. Only
// the item texts run right to left, each kept beside its check box.
class CMyTreeCtrl final : public QTreeWidget
{
public:
    explicit CMyTreeCtrl(QWidget* parent = nullptr);
};
