#pragma once

#include <QTreeWidget>

// The tree control of the batch-operation page (device tree with check boxes). It draws every
// item the default way; it exists so that the page owns a tree of its own type.
class CMyTreeCtrl final : public QTreeWidget
{
public:
    explicit CMyTreeCtrl(QWidget* parent = nullptr);
};
