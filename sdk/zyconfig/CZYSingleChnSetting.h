#pragma once

#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

#include <cstdint>
#include <string>

// One digital channel of a recorder: the camera it records and how it reaches it.
class CZYSingleChnSetting final
{
public:
    static constexpr int kProtocolRtsp = 3; // the protocol whose streams are given as addresses

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    bool m_bEnable = false;
    int m_nType = 0;      // 0 plug and play, 1 manual
    int m_nProtocol = 0;  // protocol type, see CZYRecorderProtocol
    int m_nSyncMode = 0;  // time sync: 0 off, 1 UTC, 2 local, 3 UTC with zone
    int m_nChannelNo = 0; // the camera's channel, from 0
    std::string m_strIp;  // empty: no camera
    int m_nPort = 0;
    std::string m_strUserName;
    std::string m_strPassword;
    std::string m_strMainStreamUrl; // RTSP protocol only
    std::string m_strSubStreamUrl;
};
