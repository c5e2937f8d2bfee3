#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <vector>

// Picture static that paints from an off-screen picture: the whole picture, or only its source
// rectangle when one is set. Nothing in the program loads a picture into it yet, so it stays
// empty (0 x 0) and paints nothing.
class CPictureEx final : public QWidget
{
public:
    explicit CPictureEx(QWidget* parent = nullptr);
    ~CPictureEx() override;

    // Shows the picture (tests and future owners; the program itself loads none).
    void SetPicture(const QImage& picture);
    void SetSourceRect(const QRect& sourceRect) { m_sourceRect = sourceRect; }

    int PictureWidth() const { return m_pictureWidth; }
    int PictureHeight() const { return m_pictureHeight; }
    QColor BackgroundColor() const { return m_backgroundColor; }
    bool IsStopping() const { return m_stopping; }

    // Ends any frame animation; there is no animation worker, so only the state is reset.
    void Stop();
    // Drops the picture and the frames and resets sizes, source rectangle and background colour.
    void UnLoad();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    QRect m_sourceRect;
    QColor m_backgroundColor{Qt::white};
    bool m_stopping = false;
    int m_currentFrame = 0;
    QImage m_picture;
    std::vector<QImage> m_frames;
};
