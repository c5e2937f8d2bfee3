#pragma once

// The recorder's web-interface queries: its network bandwidth.

#include "ZYCore.h"

// A handle for the web-interface URL (UTF-8, a zoxa URL with the HTTP port and a path such as
// "vrncgi/passwordencryption"). 0 with a non-zero handle; ZY_ERR_INVALID_URL and *handle = 0 for
// an address that does not parse. The device is first reached by the first query.
int ZYCGIConfigCreate(ZYHANDLE* handle, const char* url);

// Releases the handle and the connection it holds; 0, or ZY_ERR_INVALID_HANDLE for an unknown one.
// An extension of this library: a page that made a handle releases it when it closes.
int ZYCGIConfigDestroy(ZYHANDLE handle);

// Fills four texts of at most 15 bytes and a terminating zero: incoming and outgoing bandwidth,
// then incoming and outgoing capacity, as the recorder words them. 0 when all four are valid;
// otherwise an error and the texts untouched: ZY_ERR_LOGIN once the recorder refused the
// credentials, which are then never offered again by this handle. While the recorder is away the
// query fails at once and the link is made again in the background.
int ZYCGIConfigGetBandwidth(ZYHANDLE handle, char (*texts)[4][16]);
