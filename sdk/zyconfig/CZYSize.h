/*
 * A width and height in pixels; isValid needs both to be above zero, so 0 x 5 is invalid, and ==
 * compares both members.
 */
#pragma once

#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

// A picture size in pixels.
class CZYSize final
{
public:
    CZYSize() = default;
    CZYSize(int width, int height) : m_nWidth(width), m_nHeight(height) {}

    bool isValid() const { return m_nWidth > 0 && m_nHeight > 0; }
    bool operator==(const CZYSize& other) const = default;

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    int m_nWidth = 0;
    int m_nHeight = 0;
};
