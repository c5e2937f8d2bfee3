#include "CMyTreeCtrl.h"

#include "BidiText.h"

#include <QGuiApplication>
#include <QStyledItemDelegate>

namespace {

// Lays an item out left to right (check box, then text) and, when the program runs right to
// left, draws its text as a right-to-left paragraph that starts beside the check box: the text is
// one right-to-left isolate in the item's left-to-right line, every left-to-right run inside it
// (an address, a percentage) isolated in turn, so that it keeps its own order.
class RightToLeftTextDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!QGuiApplication::isRightToLeft() || option->text.isEmpty())
            return;
        const QString& text = option->text;
        const QString drawn = BidiText::HasRightToLeftLetters(text) ? BidiText::IsolateLeftToRightRuns(text)
                                                                    : BidiText::Isolated(text);
        option->text = QChar(BidiText::kRightToLeftIsolate) + drawn + QChar(BidiText::kPopDirectionalIsolate);
    }
};

} // namespace

CMyTreeCtrl::CMyTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setLayoutDirection(Qt::LeftToRight);
    setItemDelegate(new RightToLeftTextDelegate(this));
}
