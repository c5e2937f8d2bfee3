/*
 * Reads the four bandwidth texts of a recorder through the device session and copies them into
 * fixed 16-byte rows.
 */
#include "WebConfigSession.h"

#include "ZYCore.h"
#include "ZYFieldReader.h"
#include "ZYWireCommands.h"

#include <cstring>
#include <string>
#include <vector>

int WebConfigSession::GetBandwidth(char (&texts)[4][16])
{
    std::vector<std::uint8_t> answer;
    int rc = m_session->Request(zywire::kBandwidth, {}, answer, ZY_DEFAULT_TIMEOUT_MS);
    if (rc != ZY_OK)
        return rc;

    std::string values[4];
    bool seen[4] = {};
    ZYFieldReader reader(answer.data(), answer.size());
    rc = ZYForEachField(reader, [&](const ZYField& f) {
        if (f.tag < 1 || f.tag > 4)
            return 0;
        seen[f.tag - 1] = true;
        // The limit of 15 leaves room in each row for the terminating zero that the memset writes.
        return f.GetText(values[f.tag - 1], sizeof texts[0] - 1);
    });
    // All four tags must appear; other tags are skipped.
    if (rc != ZY_CFG_OK || !seen[0] || !seen[1] || !seen[2] || !seen[3])
        return ZY_ERR_MALFORMED;
    for (int i = 0; i < 4; ++i) {
        std::memset(texts[i], 0, sizeof texts[i]);
        std::memcpy(texts[i], values[i].data(), values[i].size());
    }
    return ZY_OK;
}
