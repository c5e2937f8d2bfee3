#pragma once

// Lockbox: one 16-byte block to 32 hexadecimal digits with AES-128 and back.
// The caller owns both buffers; the library keeps no state between calls and is safe to call
// from any number of threads at once.

#if defined(LOCKBOX_BUILDING_LIBRARY)
#define LOCKBOX_API __attribute__((visibility("default")))
#else
#define LOCKBOX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Reads exactly 16 bytes of in (zero bytes included) and writes 32 upper-case hexadecimal
// digits and a terminating zero: 33 bytes. Returns 2.
LOCKBOX_API int EncryptString(const char* in, char* out);

// Reads exactly 32 characters of hex and writes 16 bytes, no terminator. A pair that is not
// two letters or digits gives the byte 0; nothing is reported. Returns 16.
LOCKBOX_API int DecryptString(const char* hex, char* out);

#ifdef __cplusplus
}
#endif
