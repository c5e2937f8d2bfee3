#pragma once

#include "CZYResolutionType.h"
#include "CZYStreamAbility.h"
#include "CZYStreamCodeCfg.h"
#include "CZYStreamSupportReType.h"

#include <array>
#include <vector>

// The encoding of one channel: its four streams (1 main, 2 sub, 3 third, 4 alarm recording), the
// resolutions of the main stream and, per main-stream size, those of the other streams.
// A stream number outside 1..4 reads as an absent stream and is never written.
class CZYChnCodeCfg final
{
public:
    static constexpr int kStreamCount = 4;

    // Main-stream resolutions.
    int GetMainstreamSupportResolutionTypeCount() const { return static_cast<int>(m_mainResolutions.size()); }
    const CZYResolutionType* GetMainstreamSupportResolutionType(int index) const;
    // The main-stream resolution of the same encode-resolution type; null when none.
    const CZYResolutionType* GetMainstreamSupportResolutionTypeByRetype(const CZYSize& size) const;
    const CZYResolutionType* GetMainstreamSupportResolutionTypeByRetype(const CZYResolutionType& type) const
    {
        return GetMainstreamSupportResolutionTypeByRetype(type.GetZYSize());
    }

    // Resolutions of stream 2 or 3 beside a main-stream size; null when the device gives none.
    const CZYStreamSupportReType*
    GetOtherstreamSupportResolutionTypeByMainReType(int stream, const CZYSize& mainSize) const;
    // The resolution of that list matching current; null when none.
    const CZYResolutionType* GetOtherstreamSupportResolutionTypeByMainReType(int stream,
                                                                             const CZYSize& mainSize,
                                                                             const CZYSize& current) const;

    CZYResolutionType GetCurReType(int stream) const;
    // False (nothing changed) for a null type or a stream outside 1..4.
    bool SetCurReType(int stream, const CZYResolutionType* type);

    bool GetIsSupportOtherStream(int stream) const;
    bool GetIsSupportCompressionFormat(int stream, int compression) const;
    int GetCurCompression(int stream) const;
    void SetCurCompression(int stream, int compression);

    bool GetIsStreamSupportComplexity(int stream) const;
    bool GetIsStreamComplexityVariable(int stream) const;
    bool GetIsSupportComplexityType(int type) const;
    int GetCuriEncProfile(int stream) const;
    void SetCuriEncProfile(int stream, int profile);

    bool GetIsStreamVideoEnable(int stream) const;
    void SetIsStreamVideoEnable(int stream, bool enable);
    bool GetIsStreamAudioEnable(int stream) const;
    void SetIsStreamAudioEnable(int stream, bool enable);
    bool GetIsStreamVideoVariable(int stream) const;
    bool GetIsStreamAudioVariable(int stream) const;

    // The highest frame rates of stream `stream` at size1, size2 and size3: each is the lower of the
    // stream's own limit and that of the main-stream resolution of the size. The current rates are
    // part of the call but do not limit one another on these devices. False for an absent stream.
    bool GetMaxFPS(int stream, int fps1, int fps2, int fps3, const CZYSize& size1, const CZYSize& size2,
                   const CZYSize& size3, int* maxFps1, int* maxFps2, int* maxFps3) const;
    int GetStreamCurFPS(int stream) const;
    void SetStreamCurFPS(int stream, int fps);

    int GetStreamCurBRC(int stream) const;
    void SetStreamCurBRC(int stream, int brc);
    bool GetIsStreamBRCVariable(int stream) const;
    int GetStreamQuality(int stream) const;
    void SetStreamQuality(int stream, int quality);
    // A bit rate (kbit/s) to offer for a size, quality (0..5) and frame rate. The device gives no
    // such value: this is this library's own rule of thumb (see the .cpp), the same for every device.
    int GetStreamBitRateValue(int stream, const CZYSize& size, int quality, int fps) const;
    int GetStreamBitrate(int stream) const;
    void SetStreamBitrate(int stream, int bitrate);

    int GetStreamGOP(int stream) const;
    void SetStreamGOP(int stream, int gop);
    // Null when the device gives no limits for the stream.
    const CZYStreamAbility* GetStreamAbility(int stream) const;

    bool GetIsStreamSupportH264Plus(int stream) const;
    bool GetIsStreamH246PlusEnable(int stream) const;
    void SetIsStreamH246PlusEnable(int stream, bool enable);

    // The stream's settings; null outside 1..4.
    CZYStreamCodeCfg* Stream(int stream);
    const CZYStreamCodeCfg* Stream(int stream) const;

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    int m_nChannel = 0;
    std::vector<CZYResolutionType> m_mainResolutions;
    std::vector<CZYStreamSupportReType> m_otherResolutions;
    std::vector<int> m_complexityTypes; // profile capabilities: 23 Baseline, 7 Main, 24 High, 8 H.265 Main
    std::array<CZYStreamCodeCfg, kStreamCount> m_streams;
};
