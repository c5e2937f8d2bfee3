#include "Lockbox.h"

#include "AesCipher.h"
#include "LockboxKey.h"

#include <cstdint>

namespace {

// Value of one digit: letters run on past "f" up to "z" (35), as the stored texts expect;
// -1 for anything else. The tests are made on the signed character, so bytes from 0x80 up
// are never digits.
int DigitValue(signed char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 87;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 55;
    }
    return -1;
}

std::uint8_t ParsePair(const char* pair)
{
    const int high = DigitValue(static_cast<signed char>(pair[0]));
    if (high < 0) {
        return 0;
    }
    const int low = DigitValue(static_cast<signed char>(pair[1]));
    if (low < 0) {
        return 0;
    }
    return static_cast<std::uint8_t>((high * 16 + low) % 256);
}

} // namespace

extern "C" int EncryptString(const char* in, char* out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    lockbox::AesCipher cipher;
    cipher.setKey(16, lockbox::kLockboxKey);
    std::uint8_t block[lockbox::AesCipher::kBlockSize];
    cipher.encryptBlock(reinterpret_cast<const std::uint8_t*>(in), block);
    for (int i = 0; i < lockbox::AesCipher::kBlockSize; ++i) {
        out[2 * i] = kDigits[block[i] >> 4];
        out[2 * i + 1] = kDigits[block[i] & 0x0f];
    }
    out[2 * lockbox::AesCipher::kBlockSize] = '\0';
    // The character count of the last two-digit print.
    return 2;
}

extern "C" int DecryptString(const char* hex, char* out)
{
    std::uint8_t block[lockbox::AesCipher::kBlockSize];
    for (int i = 0; i < lockbox::AesCipher::kBlockSize; ++i) {
        block[i] = ParsePair(hex + 2 * i);
    }
    lockbox::AesCipher cipher;
    cipher.setKey(16, lockbox::kLockboxKey);
    return cipher.decryptBlock(block, reinterpret_cast<std::uint8_t*>(out));
}
