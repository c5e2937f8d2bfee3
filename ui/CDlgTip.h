#pragma once

#include "CDlgPopupBase.h"

#include <QImage>
#include <QList>
#include <QString>

class CxSkinButton;
class QLabel;

// The program's own modal message box: the dark title band, the caller's title and text, the
// message picture, OK alone or OK with Cancel, and a close button. exec() returns 1 for OK and
// 2 for Cancel, the close button or Escape; Enter means OK (or the focused button).
//
// Test seam: setNextAnswer() queues answers; while one is queued the next box returns it at once
// without showing itself. Every box that runs is recorded, so a test can read what was asked.
class CDlgTip final : public CDlgPopupBase
{
    Q_OBJECT

public:
    // Style values in use.
    static constexpr int kStyleError = 0x10;
    static constexpr int kStyleQuestion = 0x20;
    static constexpr int kStyleWarning = 0x30;
    static constexpr int kStyleInformation = 0x40;
    static constexpr int kBottomBandHeight = 40;
    static QColor BottomBandColor() { return QColor(243, 244, 247); }

    struct ShownMessage
    {
        QString text;
        QString title;
        bool twoButtons = false;
        bool showPicture = false;
        int style = 0;
        int result = 0;
        bool answeredBySeam = false;
    };

    explicit CDlgTip(QWidget* parent = nullptr);
    ~CDlgTip() override;

    // Stores what the box shows; call once before running it. Texts are already translated.
    void SetMessage(const QString& text, const QString& title, bool twoButtons, bool showPicture, int style);

    int exec() override;

    // The common call: title "msg.Msg", picture on, OK and Cancel for a question, OK alone else.
    static int ShowMessage(QWidget* parent, const QString& text, int style);

    // Test seam.
    static void setNextAnswer(int answer);
    static void clearNextAnswers();
    static int pendingAnswerCount();
    static QList<ShownMessage> shownMessages();
    static void clearShownMessages();

    QString Text() const { return m_text; }
    bool TwoButtons() const { return m_twoButtons; }
    bool ShowsPicture() const { return m_showPicture; }
    int Style() const { return m_style; }
    // The picture the box shows, null when its picture area is empty.
    QImage ShownPicture() const { return m_pictureBitmap; }

protected:
    void PaintBackground(QPainter& painter) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    static void Record(const ShownMessage& message);
    ShownMessage Describe(int result, bool bySeam) const;

    QString m_text;
    QString m_title;
    bool m_twoButtons = false;
    bool m_showPicture = false;
    int m_style = 0;
    QImage m_pictureBitmap;
    bool m_initialised = false;

    QLabel* m_textLabel;
    QLabel* m_pictureLabel;
    CxSkinButton* m_okButton;
    CxSkinButton* m_cancelButton;
};
