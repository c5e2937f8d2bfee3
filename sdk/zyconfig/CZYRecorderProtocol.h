#pragma once

#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

#include <string>

// A camera protocol a recorder speaks: its type number and its name.
class CZYRecorderProtocol final
{
public:
    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    int m_nType = 0;
    std::string m_strName;
};
