#pragma once

// The recorder's web-interface queries: its network bandwidth.

#include "ZYCore.h"

// A handle for the web-interface URL (UTF-8, a zoxa URL with the HTTP port and a path such as
// "vrncgi/passwordencryption"). 0 with a non-zero handle; ZY_ERR_INVALID_URL and *handle = 0 for
// an address that does not parse. The device is first reached by the first query.
int ZYCGIConfigCreate(ZYHANDLE* handle, const char* url);

// Fills four texts of at most 15 bytes and a terminating zero: incoming and outgoing bandwidth,
// then incoming and outgoing capacity, as the recorder words them. 0 when all four are valid;
// otherwise an error and the texts untouched. A lost link is made again by the next query.
int ZYCGIConfigGetBandwidth(ZYHANDLE handle, char (*texts)[4][16]);
