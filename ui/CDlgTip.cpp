/*
 * The message box. The constructor lays out its widgets from dialog-unit rectangles, and
 * SetMessage only stores the content. The first showEvent runs OnInitDialog, which applies text,
 * picture, skins and the button mode. exec either takes a queued seam answer or runs modally, and
 * records a ShownMessage in both cases. The seam is one static, mutex-guarded queue and list
 * shared by every box.
 */
#include "CDlgTip.h"

#include "BitmapResources.h"
#include "CxSkinButton.h"
#include "DialogUnits.h"
#include "Language.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QQueue>

namespace {

// The window template in dialog units (font of 9 points).
constexpr DialogUnits::BaseUnits kBase = DialogUnits::kShellDlg9;
// The template rectangles are in dialog units and become pixels through kBase.
const QRect kWindowUnits(0, 0, 195, 105);
const QRect kOkUnits(79, 86, 46, 15);
const QRect kCancelUnits(133, 86, 46, 15);
const QRect kTextUnits(46, 50, 128, 23);
const QRect kPictureUnits(23, 47, 17, 19);

// Only the last boxes are kept: enough for any test, bounded for a long run.
constexpr int kShownMessagesKept = 256;

// The process-wide seam: queued answers and the record of boxes run. Every static seam function
// locks the mutex around its access.
struct Seam
{
    QMutex mutex;
    QQueue<int> answers;
    QList<CDlgTip::ShownMessage> shown;
};

Seam& TheSeam()
{
    // A function-local static is created on first use, so the seam exists before any box or test
    // touches it.
    static Seam seam;
    return seam;
}

} // namespace

CDlgTip::CDlgTip(QWidget* parent)
    : CDlgPopupBase(parent), m_textLabel(new QLabel(this)), m_pictureLabel(new QLabel(this)),
      m_okButton(new CxSkinButton(this)), m_cancelButton(new CxSkinButton(this))
{
    // Enter and Escape keep their dialog meaning here (OK and Cancel).
    SetSwallowDialogKeys(false);
    const QRect window = DialogUnits::ToPixels(kWindowUnits, kBase);
    setFixedSize(window.size());

    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(DialogUnits::ToPixels(kOkUnits, kBase));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setGeometry(DialogUnits::ToPixels(kCancelUnits, kBase));
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setGeometry(DialogUnits::ToPixels(kTextUnits, kBase));
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    m_pictureLabel->setGeometry(DialogUnits::ToPixels(kPictureUnits, kBase));
    m_pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TitleLabel()->setTextFormat(Qt::PlainText);

    // OK ends the box with 1 and Cancel with 2, the same numbers as the close button and reject().
    connect(m_okButton, &CxSkinButton::clicked, this, [this] { done(kResultOk); });
    connect(m_cancelButton, &CxSkinButton::clicked, this, [this] { done(kResultCancel); });
}

CDlgTip::~CDlgTip() = default;

void CDlgTip::SetMessage(const QString& text, const QString& title, bool twoButtons, bool showPicture,
                         int style)
{
    m_text = text;
    m_title = title;
    m_twoButtons = twoButtons;
    m_showPicture = showPicture;
    m_style = style;
}

void CDlgTip::OnInitDialog()
{
    // Set first, so showEvent runs this only once per box.
    m_initialised = true;
    CLanguage* language = CLanguage::GetInstance();

    // Texts.
    m_textLabel->setText(m_text);
    SetTitle(m_title);
    m_okButton->SetCaption(language->GetText(QStringLiteral("tx.OK")));
    m_cancelButton->SetCaption(language->GetText(QStringLiteral("tx.Cancel")));

    // Picture and skins. The 80 x 78 picture is larger than its area; it is scaled to fit so that
    // it neither covers the text nor runs into the button band.
    if (m_showPicture) {
        // Reset first, so a style without a picture leaves ShownPicture() null.
        m_pictureBitmap = QImage();
        m_pictureLabel->clear();
        // Only these four styles get a picture, and all four use the same kWarning bitmap; any
        // other style leaves the area empty.
        if (m_style == kStyleError || m_style == kStyleQuestion || m_style == kStyleWarning ||
            m_style == kStyleInformation) {
            m_pictureBitmap = BitmapResources::Load(BitmapResources::kWarning);
            if (!m_pictureBitmap.isNull()) {
                // The 80 x 78 bitmap is scaled into the label's pixel size (17 x 19 dialog units),
                // keeping its aspect ratio.
                const QImage fitted = m_pictureBitmap.scaled(m_pictureLabel->size(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation);
                m_pictureLabel->setPixmap(QPixmap::fromImage(fitted));
            }
        }
    }
    m_okButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    m_cancelButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                            BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);

    // Layout: title and close button (the base places them on every resize).
    LayoutTitleBand();

    // One-button mode: OK takes the Cancel button's place on the right.
    if (!m_twoButtons) {
        // OK's geometry is set in both branches, so the mode alone decides where it sits.
        m_okButton->setGeometry(m_cancelButton->geometry());
        m_cancelButton->hide();
    } else {
        m_okButton->setGeometry(DialogUnits::ToPixels(kOkUnits, kBase));
        m_cancelButton->show();
    }
    // With OK focused, Enter clicks it through keyPressEvent's focused-button rule.
    m_okButton->setFocus();
}

void CDlgTip::showEvent(QShowEvent* event)
{
    // SetMessage must therefore come before the first show; later changes are not applied.
    if (!m_initialised)
        OnInitDialog();
    CDlgPopupBase::showEvent(event);
}

CDlgTip::ShownMessage CDlgTip::Describe(int result, bool bySeam) const
{
    ShownMessage message;
    message.text = m_text;
    message.title = m_title;
    message.twoButtons = m_twoButtons;
    message.showPicture = m_showPicture;
    message.style = m_style;
    message.result = result;
    message.answeredBySeam = bySeam;
    return message;
}

int CDlgTip::exec()
{
    {
        Seam& seam = TheSeam();
        QMutexLocker lock(&seam.mutex);
        // A queued answer returns at once without showing the box. The lock is released before
        // Record, which locks the same mutex again.
        if (!seam.answers.isEmpty()) {
            const int answer = seam.answers.dequeue();
            lock.unlock();
            Record(Describe(answer, true));
            return answer;
        }
    }
    // Both paths record the box, so shownMessages() covers real and seam answers.
    const int result = CDlgPopupBase::exec();
    Record(Describe(result, false));
    return result;
}

int CDlgTip::ShowMessage(QWidget* parent, const QString& text, int style)
{
    CDlgTip tip(parent);
    // Two buttons only for a question; the picture is always requested, and the style decides
    // whether one appears.
    tip.SetMessage(text, CLanguage::GetInstance()->GetText(QStringLiteral("msg.Msg")),
                   style == kStyleQuestion, true, style);
    return tip.exec();
}

void CDlgTip::PaintBackground(QPainter& painter)
{
    CDlgPopupBase::PaintBackground(painter);
    // The bottom band is painted over the white body after the base fill, so it stays on top.
    painter.fillRect(QRect(0, height() - kBottomBandHeight, width(), kBottomBandHeight), BottomBandColor());
}

void CDlgTip::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The focused push button is the default one, as in any dialog; else OK.
        auto* focused = qobject_cast<CxSkinButton*>(focusWidget());
        if (focused && focused->isVisible() && focused->isEnabled())
            focused->click();
        else
            done(kResultOk);
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Escape goes through reject(), so it ends the box with 2 like the close button.
        reject();
        event->accept();
        return;
    }
    CDlgPopupBase::keyPressEvent(event);
}

void CDlgTip::setNextAnswer(int answer)
{
    Seam& seam = TheSeam();
    QMutexLocker lock(&seam.mutex);
    seam.answers.enqueue(answer);
}

void CDlgTip::clearNextAnswers()
{
    Seam& seam = TheSeam();
    QMutexLocker lock(&seam.mutex);
    seam.answers.clear();
}

int CDlgTip::pendingAnswerCount()
{
    Seam& seam = TheSeam();
    QMutexLocker lock(&seam.mutex);
    return static_cast<int>(seam.answers.size());
}

QList<CDlgTip::ShownMessage> CDlgTip::shownMessages()
{
    Seam& seam = TheSeam();
    QMutexLocker lock(&seam.mutex);
    // Returns a copy taken under the lock.
    return seam.shown;
}

void CDlgTip::clearShownMessages()
{
    Seam& seam = TheSeam();
    QMutexLocker lock(&seam.mutex);
    seam.shown.clear();
}

void CDlgTip::Record(const ShownMessage& message)
{
    Seam& seam = TheSeam();
    QMutexLocker lock(&seam.mutex);
    seam.shown.append(message);
    // Keeps at most 256 records by dropping the oldest first.
    while (seam.shown.size() > kShownMessagesKept)
        seam.shown.removeFirst();
}
