#include "CZYChnCodeCfg.h"

#include "CZYCommon.h"

#include <algorithm>
#include <cstdint>

CZYStreamCodeCfg* CZYChnCodeCfg::Stream(int stream)
{
    if (stream < 1 || stream > kStreamCount)
        return nullptr;
    return &m_streams[static_cast<std::size_t>(stream - 1)];
}

const CZYStreamCodeCfg* CZYChnCodeCfg::Stream(int stream) const
{
    if (stream < 1 || stream > kStreamCount)
        return nullptr;
    return &m_streams[static_cast<std::size_t>(stream - 1)];
}

const CZYResolutionType* CZYChnCodeCfg::GetMainstreamSupportResolutionType(int index) const
{
    if (index < 0 || index >= GetMainstreamSupportResolutionTypeCount())
        return nullptr;
    return &m_mainResolutions[static_cast<std::size_t>(index)];
}

const CZYResolutionType* CZYChnCodeCfg::GetMainstreamSupportResolutionTypeByRetype(const CZYSize& size) const
{
    if (!size.isValid())
        return nullptr;
    int wanted = CZYCommon::GetEncodeResolution(size.m_nWidth, size.m_nHeight);
    for (const CZYResolutionType& entry : m_mainResolutions) {
        if (entry.GetReType() == wanted)
            return &entry;
    }
    return nullptr;
}

const CZYStreamSupportReType*
CZYChnCodeCfg::GetOtherstreamSupportResolutionTypeByMainReType(int stream, const CZYSize& mainSize) const
{
    if (!mainSize.isValid())
        return nullptr;
    int wanted = CZYCommon::GetEncodeResolution(mainSize.m_nWidth, mainSize.m_nHeight);
    for (const CZYStreamSupportReType& list : m_otherResolutions) {
        if (list.m_nStream == stream &&
            CZYCommon::GetEncodeResolution(list.m_mainSize.m_nWidth, list.m_mainSize.m_nHeight) == wanted)
            return &list;
    }
    return nullptr;
}

const CZYResolutionType*
CZYChnCodeCfg::GetOtherstreamSupportResolutionTypeByMainReType(int stream, const CZYSize& mainSize,
                                                               const CZYSize& current) const
{
    const CZYStreamSupportReType* list = GetOtherstreamSupportResolutionTypeByMainReType(stream, mainSize);
    return list ? list->FindStreamSupportReType(current) : nullptr;
}

CZYResolutionType CZYChnCodeCfg::GetCurReType(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s ? s->m_curReType : CZYResolutionType();
}

bool CZYChnCodeCfg::SetCurReType(int stream, const CZYResolutionType* type)
{
    CZYStreamCodeCfg* s = Stream(stream);
    if (!s || !type)
        return false;
    s->m_curReType = *type;
    return true;
}

bool CZYChnCodeCfg::GetIsSupportOtherStream(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bSupported;
}

bool CZYChnCodeCfg::GetIsSupportCompressionFormat(int stream, int compression) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->SupportsCompression(compression);
}

int CZYChnCodeCfg::GetCurCompression(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s ? s->m_nCompression : 0;
}

void CZYChnCodeCfg::SetCurCompression(int stream, int compression)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_nCompression = compression;
}

bool CZYChnCodeCfg::GetIsStreamSupportComplexity(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bComplexitySupported;
}

bool CZYChnCodeCfg::GetIsStreamComplexityVariable(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bComplexityVariable;
}

bool CZYChnCodeCfg::GetIsSupportComplexityType(int type) const
{
    return std::find(m_complexityTypes.begin(), m_complexityTypes.end(), type) != m_complexityTypes.end();
}

int CZYChnCodeCfg::GetCuriEncProfile(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s ? s->m_nEncProfile : 0;
}

void CZYChnCodeCfg::SetCuriEncProfile(int stream, int profile)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_nEncProfile = profile;
}

bool CZYChnCodeCfg::GetIsStreamVideoEnable(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bVideoEnable;
}

void CZYChnCodeCfg::SetIsStreamVideoEnable(int stream, bool enable)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_bVideoEnable = enable;
}

bool CZYChnCodeCfg::GetIsStreamAudioEnable(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bAudioEnable;
}

void CZYChnCodeCfg::SetIsStreamAudioEnable(int stream, bool enable)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_bAudioEnable = enable;
}

bool CZYChnCodeCfg::GetIsStreamVideoVariable(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bVideoVariable;
}

bool CZYChnCodeCfg::GetIsStreamAudioVariable(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bAudioVariable;
}

bool CZYChnCodeCfg::GetMaxFPS(int stream, int /*fps1*/, int /*fps2*/, int /*fps3*/, const CZYSize& size1,
                              const CZYSize& size2, const CZYSize& size3, int* maxFps1, int* maxFps2,
                              int* maxFps3) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    if (!s)
        return false;
    auto limit = [&](const CZYSize& size) {
        int value = s->m_nMaxFps;
        if (const CZYResolutionType* type = GetMainstreamSupportResolutionTypeByRetype(size)) {
            if (type->m_nMaxFps > 0)
                value = value > 0 ? std::min(value, type->m_nMaxFps) : type->m_nMaxFps;
        }
        return std::max(value, 0);
    };
    if (maxFps1)
        *maxFps1 = limit(size1);
    if (maxFps2)
        *maxFps2 = limit(size2);
    if (maxFps3)
        *maxFps3 = limit(size3);
    return true;
}

int CZYChnCodeCfg::GetStreamCurFPS(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s ? s->m_nFps : 0;
}

void CZYChnCodeCfg::SetStreamCurFPS(int stream, int fps)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_nFps = fps;
}

int CZYChnCodeCfg::GetStreamCurBRC(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s ? s->m_nBrc : -1;
}

void CZYChnCodeCfg::SetStreamCurBRC(int stream, int brc)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_nBrc = brc;
}

bool CZYChnCodeCfg::GetIsStreamBRCVariable(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bBrcVariable;
}

int CZYChnCodeCfg::GetStreamQuality(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s ? s->m_nQuality : 0;
}

void CZYChnCodeCfg::SetStreamQuality(int stream, int quality)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_nQuality = quality;
}

int CZYChnCodeCfg::GetStreamBitRateValue(int stream, const CZYSize& size, int quality, int fps) const
{
    // Our own rule of thumb, not a value any device reports or recommends: we take 4096 kbit/s for
    // a 1920 x 1080 picture at 25 frames per second and the best quality, scale it with the pixels
    // per second, and give the qualities below the best these eighths of it. Results are rounded
    // to 32 kbit/s and kept between 32 and 2^20 kbit/s.
    static constexpr int kOurQualityEighths[] = {2, 3, 4, 5, 6, 8};
    static constexpr std::int64_t kOurFullHdBestKbps = 4096;
    if (!Stream(stream) || !size.isValid() || fps <= 0)
        return 0;
    int q = std::clamp(quality, 0, 5);
    std::int64_t pixelsPerSecond =
        std::int64_t{std::min(size.m_nWidth, 16384)} * std::min(size.m_nHeight, 16384) * std::min(fps, 240);
    std::int64_t kbps =
        pixelsPerSecond * kOurFullHdBestKbps * kOurQualityEighths[q] / (std::int64_t{1920} * 1080 * 25 * 8);
    kbps = std::max<std::int64_t>(32, (kbps + 16) / 32 * 32);
    return static_cast<int>(std::min<std::int64_t>(kbps, 1 << 20));
}

int CZYChnCodeCfg::GetStreamBitrate(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s ? s->m_nBitrate : 0;
}

void CZYChnCodeCfg::SetStreamBitrate(int stream, int bitrate)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_nBitrate = bitrate;
}

int CZYChnCodeCfg::GetStreamGOP(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s ? s->m_nGop : 0;
}

void CZYChnCodeCfg::SetStreamGOP(int stream, int gop)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_nGop = gop;
}

const CZYStreamAbility* CZYChnCodeCfg::GetStreamAbility(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bHasAbility ? &s->m_ability : nullptr;
}

bool CZYChnCodeCfg::GetIsStreamSupportH264Plus(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bH264PlusSupported;
}

bool CZYChnCodeCfg::GetIsStreamH246PlusEnable(int stream) const
{
    const CZYStreamCodeCfg* s = Stream(stream);
    return s && s->m_bH264PlusEnable;
}

void CZYChnCodeCfg::SetIsStreamH246PlusEnable(int stream, bool enable)
{
    if (CZYStreamCodeCfg* s = Stream(stream))
        s->m_bH264PlusEnable = enable;
}

void CZYChnCodeCfg::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nChannel);
    for (const CZYResolutionType& entry : m_mainResolutions) {
        writer.BeginRecord(2);
        entry.EncodeFields(writer);
        writer.EndRecord();
    }
    for (const CZYStreamSupportReType& list : m_otherResolutions) {
        writer.BeginRecord(3);
        list.EncodeFields(writer);
        writer.EndRecord();
    }
    for (int type : m_complexityTypes)
        writer.PutI32(4, type);
    for (const CZYStreamCodeCfg& stream : m_streams) {
        writer.BeginRecord(5);
        stream.EncodeFields(writer);
        writer.EndRecord();
    }
}

int CZYChnCodeCfg::DecodeFields(ZYFieldReader& reader)
{
    std::size_t streams = 0;
    return ZYForEachField(reader, [this, &streams](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nChannel);
        case 2:
            return ZYReadListEntry(f, m_mainResolutions, zylimits::kMaxResolutions);
        case 3:
            return ZYReadListEntry(f, m_otherResolutions, zylimits::kMaxResolutions);
        case 4: {
            if (m_complexityTypes.size() >= zylimits::kMaxResolutions)
                return static_cast<int>(ZY_CFG_ERR_OVERSIZE);
            int type = 0;
            int rc = f.GetInt(type);
            if (rc == ZY_CFG_OK)
                m_complexityTypes.push_back(type);
            return rc;
        }
        case 5:
            if (streams >= m_streams.size())
                return static_cast<int>(ZY_CFG_ERR_OVERSIZE);
            return ZYReadRecord(f, m_streams[streams++]);
        default:
            return 0;
        }
    });
}
