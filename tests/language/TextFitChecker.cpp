#include "TextFitChecker.h"

#include "CPtzButton.h"
#include "CxSkinButton.h"
#include "LineBreaks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <memory>
#include <set>
#include <typeinfo>

namespace {

// The C++ class of the control (many have no meta-object of their own) and its object name.
QString Describe(const QWidget& widget)
{
    const char* mangled = typeid(widget).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    if (!widget.objectName().isEmpty())
        name += QLatin1Char(' ') + widget.objectName();
    return name;
}

TextFit MakeFit(const QWidget& widget, const QFont& font, const QString& text, int needed, int room)
{
    TextFit fit;
    fit.widget = &widget;
    fit.control = Describe(widget);
    fit.text = text;
    fit.needed = needed;
    fit.room = room;
    fit.fontPixels = QFontInfo(font).pixelSize();
    fit.verdict = needed <= room ? TextFit::Verdict::Fits : TextFit::Verdict::Clipped;
    return fit;
}

// The widest line of a text that may hold line breaks.
int WidestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The room the style leaves a text beside an icon of this size.
int LessIcon(int room, const QIcon& icon, const QSize& iconSize)
{
    return icon.isNull() ? room : room - icon.actualSize(iconSize).width() - 4;
}

} // namespace

QString TextFitChecker::WithoutMnemonics(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&" shows the character after it as it is ("&&" is one ampersand); a last "&" nothing.
        if (text.at(i) == QLatin1Char('&'))
            ++i;
        if (i < text.size())
            shown += text.at(i);
    }
    return shown;
}

namespace {

// The text as QLabel draws it: plain, and without mnemonics when it has a buddy.
QString ShownLabelText(const QLabel& label)
{
    QString text = label.text();
    if (label.textFormat() == Qt::RichText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    return label.buddy() != nullptr ? TextFitChecker::WithoutMnemonics(text) : text;
}

// The rectangle of QLabel's painting for its text: contents less margin, then the indent on the
// aligned sides (half an "x" when the label has a frame and no indent of its own).
QRect LabelTextArea(const QLabel& label, Qt::Alignment align)
{
    const int margin = label.margin();
    QRect area = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = QFontMetrics(label.font()).horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        if (align & Qt::AlignRight)
            area.setRight(area.right() - indent);
        if (align & Qt::AlignTop)
            area.setTop(area.top() + indent);
        if (align & Qt::AlignBottom)
            area.setBottom(area.bottom() - indent);
    }
    return area;
}

// QLabel aligns a text by the text's own direction: a leading alignment (not Qt::AlignAbsolute)
// puts a right-to-left text at the label's right. In a right-to-left program the program's style
// draws every label as a right-to-left line, whatever its text, so a number goes right as well.
Qt::Alignment LabelAlignment(const QLabel& label)
{
    const bool rightToLeft = label.isRightToLeft() || label.text().isRightToLeft();
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    return QStyle::visualAlignment(direction, label.alignment());
}

int WrapFlags(Qt::Alignment align)
{
    return Qt::TextWordWrap | static_cast<int>(align & Qt::AlignHorizontal_Mask);
}

} // namespace

std::optional<TextFit> TextFitChecker::MeasureLabel(const QLabel& label)
{
    if (label.text().isEmpty() || !label.pixmap().isNull())
        return std::nullopt;
    const QString text = ShownLabelText(label);
    const QFontMetrics metrics(label.font());
    const Qt::Alignment align = LabelAlignment(label);
    const QRect area = LabelTextArea(label, align);
    if (!label.wordWrap())
        return MakeFit(label, label.font(), text, WidestLine(metrics, text), area.width());
    // Wrapped as QLabel draws a plain text: a word wider than the label overflows it sideways,
    // otherwise the lines must fit its height.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, area.width(), 1 << 20), WrapFlags(align), text);
    if (wrapped.width() > area.width())
        return MakeFit(label, label.font(), text, wrapped.width(), area.width());
    TextFit fit = MakeFit(label, label.font(), text, wrapped.height(), area.height());
    fit.vertical = true;
    if (fit.verdict != TextFit::Verdict::Fits)
        return fit;
    for (const qsizetype start : LineStarts(text, label.font(), area.width())) {
        if (!IsAcceptableBreak(text, start)) {
            fit.verdict = TextFit::Verdict::BrokenInsideWord;
            fit.breakAt = start;
            break;
        }
    }
    return fit;
}

std::vector<qsizetype> TextFitChecker::LineStarts(const QString& text, const QFont& font, int width)
{
    // As QPainter lays out a word-wrapped text: line breaks of the text are line separators.
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.textStart() > 0)
            starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

namespace {

char32_t CodePointAt(const QString& text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

char32_t CodePointBefore(const QString& text, qsizetype at)
{
    const QChar c = text.at(at - 1);
    if (c.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), c);
    return c.unicode();
}

// Scripts whose lines may break between any two of their characters: they set no blanks
// between words.
bool WrittenWithoutBlanks(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        // CJK punctuation, the kana block's marks (the long-vowel sign) and full-width forms.
        return (c >= 0x3000 && c <= 0x303F) || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0xFF00 && c <= 0xFFEF);
    }
}

bool IsHyphen(char32_t c)
{
    return c == U'-' || c == 0x00AD || c == 0x2010 || c == 0x2013 || c == 0x2014;
}

} // namespace

bool TextFitChecker::IsAcceptableBreak(const QString& text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    int depth = 0;
    for (qsizetype i = 0; i < position; ++i) {
        if (LineBreaks::OpensGroup(text.at(i)))
            ++depth;
        else if (LineBreaks::ClosesGroup(text.at(i)) && depth > 0)
            --depth;
    }
    if (depth > 0)
        return false;
    const char32_t before = CodePointBefore(text, position);
    const char32_t after = CodePointAt(text, position);
    // Blanks, including the zero-width space that offers a break on purpose.
    if (QChar::isSpace(before) || before == 0x200B || QChar::isSpace(after))
        return true;
    // A number keeps its unit and its own digits.
    if (QChar::isDigit(before))
        return false;
    if (LineBreaks::OpensGroup(text.at(position)) || (IsHyphen(before) && QChar::isLetter(after)))
        return true;
    return WrittenWithoutBlanks(before) || WrittenWithoutBlanks(after);
}

QRect TextFitChecker::DrawnTextRect(const QLabel& label)
{
    const QString text = ShownLabelText(label);
    const Qt::Alignment align = LabelAlignment(label);
    const QRect area = LabelTextArea(label, align);
    const int flags = label.wordWrap() ? WrapFlags(align) : static_cast<int>(align);
    return QFontMetrics(label.font())
        .boundingRect(area, flags, text)
        .intersected(label.rect())
        .translated(label.pos());
}

std::vector<TextFit> TextFitChecker::MeasureNeighbours(const QLabel& label)
{
    std::vector<TextFit> fits;
    const QWidget* parent = label.parentWidget();
    if (parent == nullptr || label.text().isEmpty() || !label.pixmap().isNull())
        return fits;
    const QRect text = DrawnTextRect(label);
    for (const QObject* child : parent->children()) {
        const auto* neighbour = qobject_cast<const QWidget*>(child);
        if (neighbour == nullptr || neighbour == &label || !neighbour->isVisible() || neighbour->isWindow())
            continue;
        const auto* neighbourLabel = qobject_cast<const QLabel*>(neighbour);
        const bool drawsText = neighbourLabel != nullptr && !neighbourLabel->text().isEmpty() &&
                               neighbourLabel->pixmap().isNull();
        // An empty label draws nothing; a picture takes its whole place.
        if (neighbourLabel != nullptr && neighbourLabel->text().isEmpty() &&
            neighbourLabel->pixmap().isNull())
            continue;
        const QRect other = drawsText ? DrawnTextRect(*neighbourLabel) : neighbour->geometry();
        if (other.isEmpty() || text.bottom() < other.top() || other.bottom() < text.top())
            continue;
        int gap = 0;
        if (text.right() < other.left())
            gap = other.left() - text.right() - 1;
        else if (other.right() < text.left())
            gap = text.left() - other.right() - 1;
        else
            gap = -std::min(text.right(), other.right()) + std::max(text.left(), other.left()) - 1;
        if (gap >= kMinimumGap)
            continue;
        TextFit fit = MakeFit(label, label.font(), ShownLabelText(label), kMinimumGap, gap);
        fit.verdict = TextFit::Verdict::RunsIntoNeighbour;
        fit.neighbour = neighbour;
        fit.control += QStringLiteral(" against ") + Describe(*neighbour);
        fits.push_back(fit);
    }
    return fits;
}

std::optional<TextFit> TextFitChecker::MeasureButton(const QAbstractButton& button)
{
    if (button.text().isEmpty())
        return std::nullopt;
    const QString text = WithoutMnemonics(button.text());
    const QFontMetrics metrics(button.font());
    const QStyle* style = button.style();
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();

    int room = 0;
    if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, &button).width();
    } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, &button).width();
    } else if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        room = style->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
        if (push->menu() != nullptr)
            room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
    } else {
        room = button.contentsRect().width();
    }
    return MakeFit(button, button.font(), text, metrics.horizontalAdvance(text),
                   LessIcon(room, option.icon, option.iconSize));
}

std::optional<TextFit> TextFitChecker::MeasureSkinButton(const CxSkinButton& button, bool wholeCaption)
{
    const QString caption = button.Caption();
    if (caption.isEmpty())
        return std::nullopt;
    TextFit fit = MakeFit(button, button.font(), caption,
                          QFontMetrics(button.font()).horizontalAdvance(caption), button.CaptionRoom());
    // The button ends a caption that is too wide with an ellipsis; it is read whole only where
    // the tooltip shows it, and nowhere for a menu entry or a tab.
    if (fit.verdict == TextFit::Verdict::Clipped && !wholeCaption && button.HasToolTip() &&
        button.ToolTipText() == caption)
        fit.verdict = TextFit::Verdict::ElidedWithToolTip;
    return fit;
}

std::optional<TextFit> TextFitChecker::MeasureGroupBox(const QGroupBox& box)
{
    if (box.title().isEmpty())
        return std::nullopt;
    const QString text = WithoutMnemonics(box.title());
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box.isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box.isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QStyle* style = box.style();
    const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    const QRect check =
        style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, &box);
    // The title may reach the box's right edge less the margin the box keeps on its left.
    const int leftMargin = box.isCheckable() ? check.left() : label.left();
    const int needed = QFontMetrics(box.font()).horizontalAdvance(text);
    return MakeFit(box, box.font(), text, needed, box.width() - leftMargin - label.left());
}

std::vector<TextFit> TextFitChecker::MeasureTabs(const QTabBar& bar)
{
    std::vector<TextFit> fits;
    const QFontMetrics metrics(bar.font());
    for (int tab = 0; tab < bar.count(); ++tab) {
        if (!bar.isTabVisible(tab) || bar.tabText(tab).isEmpty())
            continue;
        QStyleOptionTab option;
        option.initFrom(&bar);
        option.rect = bar.tabRect(tab);
        option.text = bar.tabText(tab);
        option.icon = bar.tabIcon(tab);
        option.iconSize = bar.iconSize();
        option.shape = bar.shape();
        option.documentMode = bar.documentMode();
        const QRect textRect = bar.style()->subElementRect(QStyle::SE_TabBarTabText, &option, &bar);
        const QString text = WithoutMnemonics(option.text);
        TextFit fit = MakeFit(bar, bar.font(), text, metrics.horizontalAdvance(text), textRect.width());
        fit.control += QStringLiteral(" tab %1").arg(tab);
        fits.push_back(fit);
    }
    return fits;
}

std::vector<TextFit> TextFitChecker::MeasureHeader(const QHeaderView& header)
{
    std::vector<TextFit> fits;
    const QAbstractItemModel* model = header.model();
    if (model == nullptr)
        return fits;
    const QStyle* style = header.style();
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section) || header.sectionSize(section) <= 0)
            continue;
        const QString text = model->headerData(section, header.orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QVariant fontData = model->headerData(section, header.orientation(), Qt::FontRole);
        const QFont font = fontData.isValid() ? qvariant_cast<QFont>(fontData) : header.font();
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.section = section;
        option.orientation = header.orientation();
        if (header.orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.text = text;
        option.icon =
            qvariant_cast<QIcon>(model->headerData(section, header.orientation(), Qt::DecorationRole));
        if (header.orientation() == Qt::Horizontal)
            option.rect = QRect(header.sectionViewportPosition(section), 0, header.sectionSize(section),
                                header.height());
        else
            option.rect = QRect(0, header.sectionViewportPosition(section), header.width(),
                                header.sectionSize(section));
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
            option.sortIndicator = header.sortIndicatorOrder() == Qt::AscendingOrder
                                       ? QStyleOptionHeader::SortDown
                                       : QStyleOptionHeader::SortUp;
        // The label rectangle less the margins and sort arrow; an icon takes its width and one
        // more margin from it.
        int room = style->subElementRect(QStyle::SE_HeaderLabel, &option, &header).width();
        if (!option.icon.isNull()) {
            const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, &option, &header);
            room -= option.icon.actualSize(QSize(extent, extent)).width() +
                    style->pixelMetric(QStyle::PM_HeaderMargin, &option, &header);
        }
        TextFit fit = MakeFit(header, font, text, QFontMetrics(font).horizontalAdvance(text), room);
        fit.control += QStringLiteral(" section %1").arg(section);
        fits.push_back(fit);
    }
    return fits;
}

namespace {

void MeasureCellsUnder(const QTreeView& view, const QModelIndex& parent, std::vector<TextFit>& fits)
{
    const QAbstractItemModel* model = view.model();
    const QStyle* style = view.style();
    // The delegate keeps this margin on either side of a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        if (view.isRowHidden(row, parent))
            continue;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            if (view.isColumnHidden(column) || view.columnWidth(column) <= 0)
                continue;
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = view.visualRect(index);
            if (text.isEmpty() || !cell.isValid())
                continue;
            QStyleOptionViewItem option;
            option.initFrom(view.viewport());
            const QVariant fontData = index.data(Qt::FontRole);
            option.font = fontData.isValid() ? qvariant_cast<QFont>(fontData) : view.font();
            option.fontMetrics = QFontMetrics(option.font);
            option.rect = cell;
            option.text = text;
            option.features = QStyleOptionViewItem::HasDisplay;
            if (index.data(Qt::CheckStateRole).isValid())
                option.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
            if (!icon.isNull()) {
                option.features |= QStyleOptionViewItem::HasDecoration;
                option.icon = icon;
                const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
                option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(extent, extent);
                option.decorationSize = icon.actualSize(option.decorationSize);
            }
            // The style sizes the text's rectangle to the text itself, cut off only at the cell's
            // edge: the room is what the cell leaves from where its text starts, beside the check
            // box and the icon, whatever the text and its alignment. The delegate elides a text
            // whose fractional width exceeds that room by any part of a pixel.
            option.displayAlignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
            option.direction = Qt::LeftToRight;
            const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
            const int room = cell.right() + 1 - textRect.left() - 2 * margin;
            const int needed =
                static_cast<int>(std::ceil(QFontMetricsF(option.font).horizontalAdvance(text)));
            TextFit fit = MakeFit(view, option.font, text, needed, room);
            fit.control += QStringLiteral(" row %1 column %2").arg(row).arg(column);
            fits.push_back(fit);
        }
        const QModelIndex first = model->index(row, 0, parent);
        if (view.isExpanded(first))
            MeasureCellsUnder(view, first, fits);
    }
}

} // namespace

std::vector<TextFit> TextFitChecker::MeasureCells(const QTreeView& view)
{
    std::vector<TextFit> fits;
    if (view.model() != nullptr)
        MeasureCellsUnder(view, view.rootIndex(), fits);
    return fits;
}

std::vector<TextFit> TextFitChecker::MeasureComboEntries(const QComboBox& combo)
{
    std::vector<TextFit> fits;
    // What an editable box shows is the user's to type.
    if (combo.isEditable())
        return fits;
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.frame = combo.hasFrame();
    option.subControls = QStyle::SC_All;
    option.iconSize = combo.iconSize();
    // Any entry may be the one shown: each must fit the edit field, which the style draws the
    // text into one pixel in from either side.
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    const QFontMetrics metrics(combo.font());
    for (int entry = 0; entry < combo.count(); ++entry) {
        const QString text = combo.itemText(entry);
        if (text.isEmpty())
            continue;
        const int room = LessIcon(field.width() - 2, combo.itemIcon(entry), combo.iconSize());
        TextFit fit = MakeFit(combo, combo.font(), text, metrics.horizontalAdvance(text), room);
        fit.control += QStringLiteral(" entry %1").arg(entry);
        fits.push_back(fit);
    }
    return fits;
}

std::vector<TextFit> TextFitChecker::MeasureControl(QWidget& control) const
{
    const auto one = [](std::optional<TextFit> fit) {
        return fit ? std::vector<TextFit>{*fit} : std::vector<TextFit>{};
    };
    if (const auto* skin = qobject_cast<const CxSkinButton*>(&control))
        return one(MeasureSkinButton(*skin, m_wholeCaption.contains(skin)));
    if (const auto* ptz = dynamic_cast<const CPtzButton*>(&control)) {
        // Painted by the button itself, centred in its whole rectangle, ampersands and all.
        if (ptz->text().isEmpty())
            return {};
        const int needed = QFontMetrics(ptz->font()).horizontalAdvance(ptz->text());
        return {MakeFit(*ptz, ptz->font(), ptz->text(), needed, ptz->width())};
    }
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return one(MeasureLabel(*label));
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        return one(MeasureButton(*button));
    if (const auto* box = qobject_cast<const QGroupBox*>(&control))
        return one(MeasureGroupBox(*box));
    if (const auto* bar = qobject_cast<const QTabBar*>(&control))
        return MeasureTabs(*bar);
    if (const auto* header = qobject_cast<const QHeaderView*>(&control))
        return MeasureHeader(*header);
    if (const auto* view = qobject_cast<const QTreeView*>(&control))
        return MeasureCells(*view);
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return MeasureComboEntries(*combo);
    return {};
}

std::vector<TextFit> TextFitChecker::Measure(QWidget* window) const
{
    window->grab();
    std::vector<TextFit> fits;
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    controls.prepend(window);
    // A text cut off by its own label needs a shorter wording first; what it runs into then is
    // no second finding.
    std::set<const QWidget*> clipped;
    std::vector<const QLabel*> labels;
    for (QWidget* control : controls) {
        if (!control->isVisible())
            continue;
        for (TextFit& fit : MeasureControl(*control)) {
            if (fit.verdict == TextFit::Verdict::Clipped)
                clipped.insert(control);
            fits.push_back(std::move(fit));
        }
        if (const auto* label = qobject_cast<const QLabel*>(control))
            labels.push_back(label);
    }
    // Each pair of labels that run into each other once.
    std::set<std::pair<const QWidget*, const QWidget*>> pairs;
    for (const QLabel* label : labels) {
        if (clipped.count(label) != 0)
            continue;
        for (TextFit& fit : MeasureNeighbours(*label)) {
            if (clipped.count(fit.neighbour) == 0 &&
                pairs.insert(std::minmax(fit.widget, fit.neighbour)).second)
                fits.push_back(std::move(fit));
        }
    }
    return fits;
}
