#pragma once

#include "CZYSearchIPCEntry.h"
#include "IZYConfig.h"

#include <vector>

// The cameras a recorder found when asked to search (ZY_CMD_SEARCH_IPC), in the order found.
class CZYSearchIPCInfo final : public ZYConfigObject<CZYSearchIPCInfo, ZY_OBJ_SEARCH_IPC_INFO>
{
public:
    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    std::vector<CZYSearchIPCEntry> m_entries;
};
