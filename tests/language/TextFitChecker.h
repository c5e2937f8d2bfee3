#pragma once

#include <QRect>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

class CxSkinButton;
class QFont;
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QHeaderView;
class QLabel;
class QTabBar;
class QTreeView;
class QWidget;

// How one drawn text compares with the room its control gives it, measured in the control's own
// font (horizontalAdvance) against the rectangle the style or the control's paint code draws the
// text in.
struct TextFit
{
    enum class Verdict
    {
        Fits,
        // Cut off, or ended with an ellipsis where nothing shows the whole text.
        Clipped,
        // A skin button's caption ended with an ellipsis and offered whole in its tooltip.
        ElidedWithToolTip,
        // Drawn closer than kMinimumGap to a neighbouring control or its text (needed is the gap
        // asked for, room the gap there is): a label whose right-to-left text is aligned to its
        // other side, against the next control.
        RunsIntoNeighbour,
        // Word wrapped where a reader cannot follow: inside a word, a unit ("Kb/s", "100ms") or a
        // bracketed group. breakAt is where the second line starts.
        BrokenInsideWord,
    };

    const QWidget* widget = nullptr;
    // The control run into, for RunsIntoNeighbour.
    const QWidget* neighbour = nullptr;
    // Class and object name; the row and column, section or tab for texts inside a view.
    QString control;
    // As drawn: mnemonic ampersands removed.
    QString text;
    // Pixels: widths, or heights for a word-wrapped text (vertical).
    int needed = 0;
    int room = 0;
    bool vertical = false;
    // For BrokenInsideWord: the index in text where the offending line starts.
    qsizetype breakAt = -1;
    int fontPixels = 0;
    Verdict verdict = Verdict::Fits;
};

// Measures the texts of a window and of its visible descendants: labels (one line or word
// wrapped), push buttons, check boxes and radio buttons, group box titles, tab bar tabs, header
// sections, the cells of tree views, the entries of combo boxes, the skin buttons' drawn captions
// and the PTZ buttons' painted captions.
class TextFitChecker final
{
public:
    // A skin button whose caption must show whole (a menu entry, a tab): an ellipsis with a
    // tooltip does not do for it.
    void RequireWholeCaption(const QWidget* button) { m_wholeCaption.insert(button); }

    // The least gap, in pixels, between a label's text and the next control on its line.
    static constexpr int kMinimumGap = 3;

    // Renders the window once first: skin buttons decide on their tooltips while they paint.
    // Labels are also measured against their neighbours.
    std::vector<TextFit> Measure(QWidget* window) const;

    // Single controls; nothing for a control that draws no text.
    static std::optional<TextFit> MeasureLabel(const QLabel& label);
    static std::optional<TextFit> MeasureButton(const QAbstractButton& button);
    static std::optional<TextFit> MeasureSkinButton(const CxSkinButton& button, bool wholeCaption);
    static std::optional<TextFit> MeasureGroupBox(const QGroupBox& box);
    static std::vector<TextFit> MeasureTabs(const QTabBar& bar);
    static std::vector<TextFit> MeasureHeader(const QHeaderView& header);
    static std::vector<TextFit> MeasureCells(const QTreeView& view);
    static std::vector<TextFit> MeasureComboEntries(const QComboBox& combo);
    // The label's text against the visible controls beside it (other labels by their drawn text);
    // only gaps narrower than kMinimumGap are returned.
    static std::vector<TextFit> MeasureNeighbours(const QLabel& label);
    // Where a label draws its text, in its parent's coordinates. QLabel aligns a right-to-left
    // text as a right-to-left window would: a leading alignment (not Qt::AlignAbsolute) puts it at
    // the label's right.
    static QRect DrawnTextRect(const QLabel& label);

    // Where a word-wrapped text of this font and width starts its second and later lines, as
    // QLabel lays it out.
    static std::vector<qsizetype> LineStarts(const QString& text, const QFont& font, int width);
    // Whether a wrapped text may start a new line at index position: after a blank, after a
    // hyphen inside a word, or beside a character of a script written without blanks (Chinese,
    // Japanese, Thai), and never inside a (...) or [...] group or right after a digit.
    static bool IsAcceptableBreak(const QString& text, qsizetype position);

    // The text as a button draws it: "&&" shows as "&", a single "&" marks the mnemonic.
    static QString WithoutMnemonics(const QString& text);

private:
    std::vector<TextFit> MeasureControl(QWidget& control) const;

    QSet<const QWidget*> m_wholeCaption;
};
