#pragma once

#include <cstdint>

// One AES block cipher (FIPS-197) for a key of 16, 24 or 32 bytes, used on one 16-byte
// block at a time. It lives on the caller's stack and allocates nothing, so it is cheap to
// build for every call and needs no lock.
namespace lockbox {

class AesCipher final
{
public:
    static constexpr int kBlockSize = 16;

    // Copies the key and expands it. keyLength must be 16, 24 or 32; any other length
    // leaves the cipher unkeyed and returns false.
    bool setKey(int keyLength, const std::uint8_t* key);

    void encryptBlock(const std::uint8_t* in, std::uint8_t* out);
    // Returns the block length, 4 * Nb = 16.
    int decryptBlock(const std::uint8_t* in, std::uint8_t* out);

    int rounds() const { return m_Nr; }

private:
    void expandKey();
    void loadState(const std::uint8_t* in);
    void storeState(std::uint8_t* out) const;
    void addRoundKey(int round);
    void subBytes();
    void invSubBytes();
    void shiftRows();
    void invShiftRows();
    void mixColumns();
    void invMixColumns();

    std::int32_t m_Nb = 4;
    std::int32_t m_Nk = 0;
    std::int32_t m_Nr = 0;
    std::uint8_t m_key[32] = {};
    std::uint8_t m_expandedKey[240] = {};
    std::uint8_t m_state[4][4] = {}; // [row][column]
};

} // namespace lockbox
