#pragma once

#include "ZYFrameSource.h"

#include <QSize>
#include <QString>
#include <QTimer>
#include <memory>

// A moving test picture for a live-video address: colour bands, a sweeping bar and the device
// address and stream written across it, at the stream's size and rate. Runs on the thread that
// starts it.
class TestPatternSource final : public ZYFrameSource
{
public:
    struct StreamFormat
    {
        QSize size;
        int fps;
        QString name;
    };

    // Null for a stream number the test picture does not have (1 main, 2 sub, 3 third).
    static std::unique_ptr<TestPatternSource> Create(const CZYUrl& url);
    static bool FormatOf(int stream, StreamFormat& format);

    TestPatternSource(QString address, StreamFormat format);
    ~TestPatternSource() override;

    bool Start(FrameSink sink) override;
    void Stop() override;

    // The text the picture shows: address and stream.
    QString Caption() const;
    const StreamFormat& Format() const { return m_format; }
    // Draws frame number n.
    QImage Render(int frame) const;

private:
    QString m_address;
    StreamFormat m_format;
    FrameSink m_sink;
    std::unique_ptr<QTimer> m_timer;
    int m_frame = 0;
};
