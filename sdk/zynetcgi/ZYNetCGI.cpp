/*
 * Exposes the web-interface queries as C functions over integer handles. Create parses the URL and
 * stores a WebConfigSession in one process-wide handle table. Each query looks up its handle and
 * calls the session, and Destroy removes the entry.
 */
#include "ZYNetCGI.h"

#include "WebConfigSession.h"
#include "ZYHandleTable.h"

namespace {

ZYHandleTable<WebConfigSession>& WebSessions()
{
    static ZYHandleTable<WebConfigSession> table;
    return table;
}

} // namespace

int ZYCGIConfigCreate(ZYHANDLE* handle, const char* url)
{
    if (!handle)
        return ZY_ERR_INVALID_PARAM;
    *handle = 0;
    // *handle is already 0 here, so a null or unparsable URL leaves the caller without a handle.
    if (!url)
        return ZY_ERR_INVALID_URL;
    CZYUrl address(url);
    if (!address.IsValid())
        return ZY_ERR_INVALID_URL;
    *handle = WebSessions().Add(std::make_shared<WebConfigSession>(address));
    return ZY_OK;
}

int ZYCGIConfigDestroy(ZYHANDLE handle)
{
    return WebSessions().Remove(handle) ? ZY_OK : ZY_ERR_INVALID_HANDLE;
}

int ZYCGIConfigGetBandwidth(ZYHANDLE handle, char (*texts)[4][16])
{
    if (!texts)
        return ZY_ERR_INVALID_PARAM;
    std::shared_ptr<WebConfigSession> session = WebSessions().Find(handle);
    if (!session)
        return ZY_ERR_INVALID_HANDLE;
    return session->GetBandwidth(*texts);
}
