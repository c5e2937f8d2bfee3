// Feeds arbitrary 32-character texts to DecryptString: whatever the bytes, it writes exactly 16
// bytes, and what EncryptString makes of them decrypts back to the same 16 bytes.
#include "Lockbox.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 32)
        return 0;
    char hex[32];
    std::memcpy(hex, data, sizeof hex);
    char plain[17];
    std::memset(plain, 0x5A, sizeof plain);
    if (DecryptString(hex, plain) != 16 || plain[16] != 0x5A)
        std::abort();

    char cipher[34];
    std::memset(cipher, 0x5A, sizeof cipher);
    EncryptString(plain, cipher);
    if (cipher[32] != 0 || cipher[33] != 0x5A)
        std::abort();
    char back[16];
    DecryptString(cipher, back);
    if (std::memcmp(back, plain, 16) != 0)
        std::abort();
    return 0;
}
