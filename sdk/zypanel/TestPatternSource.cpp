/*
 * Draws a synthetic moving picture for a live-video address and feeds it to the sink from a QTimer
 * on the starting thread. Create maps the stream number to a size, rate and name through FormatOf,
 * and builds the host:port caption. Start arms the timer at the stream's rate and sends the first
 * frame at once. Each tick renders the next frame number, and Stop drops the timer and the sink.
 */
#include "TestPatternSource.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTime>
#include <algorithm>

std::unique_ptr<TestPatternSource> TestPatternSource::Create(const CZYUrl& url)
{
    StreamFormat format;
    // Only validity and the stream number are checked; IsLiveView is not, so any valid address
    // naming stream 1 to 3 gets a pattern.
    if (!url.IsValid() || !FormatOf(url.GetStreamId(), format))
        return nullptr;
    QString address = QString::fromUtf8(url.GetHost()) + QLatin1Char(':') + QString::number(url.GetPort());
    return std::make_unique<TestPatternSource>(address, format);
}

bool TestPatternSource::FormatOf(int stream, StreamFormat& format)
{
    switch (stream) {
    case 1:
        format = {QSize(1920, 1080), 25, QStringLiteral("main stream")};
        return true;
    case 2:
        format = {QSize(640, 360), 25, QStringLiteral("sub stream")};
        return true;
    case 3:
        format = {QSize(320, 240), 15, QStringLiteral("third stream")};
        return true;
    default:
        return false;
    }
}

TestPatternSource::TestPatternSource(QString address, StreamFormat format)
    : m_address(std::move(address)), m_format(std::move(format))
{}

TestPatternSource::~TestPatternSource()
{
    Stop();
}

bool TestPatternSource::Start(FrameSink sink)
{
    // Stop discards any earlier timer and sink first, so two timers never feed frames at the same
    // time.
    Stop();
    m_sink = std::move(sink);
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    // The interval is an integer division: 1000/25 gives 40 ms, while 1000/15 gives 66 ms,
    // slightly faster than 15 frames a second.
    m_timer->setInterval(1000 / m_format.fps);
    // m_frame is never reset, so a restarted pattern carries on from the frame it had reached.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        if (m_sink)
            m_sink(Render(m_frame++));
    });
    m_timer->start();
    // The first picture at once, so a view never waits a whole frame period for it.
    m_sink(Render(m_frame++));
    return true;
}

void TestPatternSource::Stop()
{
    m_timer.reset();
    m_sink = nullptr;
}

QString TestPatternSource::Caption() const
{
    return m_address + QStringLiteral("  ") + m_format.name;
}

QImage TestPatternSource::Render(int frame) const
{
    const int w = m_format.size.width();
    const int h = m_format.size.height();
    QImage image(m_format.size, QImage::Format_RGB32);
    QPainter painter(&image);

    // Seven colour bands whose hue turns slowly.
    const int bands = 7;
    for (int i = 0; i < bands; ++i) {
        // The hue moves two degrees per frame; band 3 at frame 10 is 3*360/7 + 20 = 154 + 20 = 174
        // degrees.
        QColor colour = QColor::fromHsv((i * 360 / bands + frame * 2) % 360, 160, 200);
        // Each width is the difference of two rounded-down edges, so the bands tile the width
        // without gaps; at 1920 the edges run 0, 274, 548 and so on.
        painter.fillRect(QRect(i * w / bands, 0, (i + 1) * w / bands - i * w / bands, h), colour);
    }
    // A bar sweeping left to right once every four seconds.
    const int period = m_format.fps * 4;
    const int barWidth = std::max(4, w / 40);
    // The bar starts one bar width left of the picture and reaches the right edge at the period's
    // end; at 25 fps and 1920 wide (bar 48, period 100), frame 50 gives 50*1968/100 - 48 = 936.
    const int x = (frame % period) * (w + barWidth) / period - barWidth;
    painter.fillRect(QRect(x, 0, barWidth, h), Qt::white);

    // The caption on a dark band.
    const int band = h / 4;
    // A centred band a quarter of the height tall is darkened at alpha 170. Its upper half carries
    // the caption and its lower half the size, rate and frame number.
    painter.fillRect(QRect(0, (h - band) / 2, w, band), QColor(0, 0, 0, 170));
    QFont font = painter.font();
    font.setPixelSize(std::max(8, band / 3));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, (h - band) / 2, w, band / 2), Qt::AlignCenter, Caption());
    font.setPixelSize(std::max(6, band / 5));
    font.setBold(false);
    painter.setFont(font);
    const QString line =
        QStringLiteral("%1 x %2  %3 fps  frame %4").arg(w).arg(h).arg(m_format.fps).arg(frame);
    painter.drawText(QRect(0, h / 2, w, band / 2), Qt::AlignCenter, line);
    return image;
}
