#pragma once

#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

#include <string>

// One camera that a recorder found on its network.
class CZYSearchIPCEntry final
{
public:
    static constexpr int kWlanInterface = 5;

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    std::string m_strHostName;
    std::string m_strIp;
    int m_nProtocol = 0;
    int m_nPort = 0;
    int m_nInterface = 0; // the recorder's interface: 0.. wired, 5 wireless
    int m_nLensCount = 1; // more than one: a fish-eye camera
};
