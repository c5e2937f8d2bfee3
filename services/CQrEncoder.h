#pragma once

#include <array>
#include <cstdint>

// One QR Code symbol (ISO/IEC 18004) built from a short byte text, always at error-correction
// level Q with mask pattern 0. Works in fixed-size buffers only; nothing is allocated.
class CQrEncoder final
{
public:
    static constexpr int kMinVersion = 1;
    static constexpr int kMaxVersion = 40;
    static constexpr int kMaxModules = 4 * kMaxVersion + 17;
    // The largest data capacity of the standard (version 40 at level L), in bytes.
    static constexpr int kMaxDataBytes = 2956;
    // Total codewords of a version-40 symbol.
    static constexpr int kMaxCodewords = 3706;
    // No text longer than this fits at level Q: 3993 digits fill version 40 exactly, and
    // digits are the cheapest characters per byte.
    static constexpr int kMaxTextLength = 3993;

    enum class Mode : std::uint8_t
    {
        Numeric = 0x1,
        Alphanumeric = 0x2,
        Byte = 0x4,
        Kanji = 0x8
    };

    // One run of the text encoded in one mode; count is in characters of that mode.
    struct Segment
    {
        Mode mode = Mode::Byte;
        std::uint16_t start = 0;  // first byte in the text
        std::uint16_t length = 0; // bytes of the text
        std::uint16_t count = 0;  // characters (a Kanji character takes two bytes)
    };

    // Builds the symbol of the zero-terminated text. version: 1 to 40 requests at least that
    // version, anything else requests none; on success it holds the version used. False for a
    // missing or empty text or a text too long for version 40.
    bool EncodeData(int& version, const char* text);

    int Version() const { return m_version; }
    int ModuleCount() const { return m_moduleCount; }
    // x is the column from the left, y the row from the top; outside the symbol is light.
    bool IsDark(int x, int y) const;

    int SegmentCount() const { return m_segmentCount; }
    const Segment& SegmentAt(int index) const { return m_segments[static_cast<std::size_t>(index)]; }
    // Data and error-correction codewords in the order they are placed in the matrix.
    const std::uint8_t* Codewords() const { return m_codewords.data(); }
    int CodewordCount() const { return m_codewordCount; }

    static int ModuleCountOf(int version) { return 4 * version + 17; }
    // Data codewords of a version at level Q; 0 outside 1 to 40.
    static int DataCapacity(int version);
    // The 15 format bits (level Q, mask 0, BCH code, masked with 0x5412).
    static std::uint32_t FormatBits();
    // The 18 version bits (versions 7 and up).
    static std::uint32_t VersionBits(int version);
    // Reed-Solomon error-correction codewords of one block over GF(256), polynomial 0x11D.
    static void ComputeErrorCorrection(const std::uint8_t* data, int dataCount, std::uint8_t* ecc,
                                       int eccCount);

private:
    struct Run
    {
        Mode mode = Mode::Byte;
        std::uint16_t start = 0;
        std::uint16_t length = 0;
    };

    int ClassifyRuns(const std::uint8_t* text, int length);
    // Cheapest segmentation of the runs with the count widths of one version group, or -1 when
    // no segmentation fits the group's largest version.
    int SegmentRuns(int runCount, int group, int capacityBits);
    void BuildBitStream(const std::uint8_t* text, int group, int version);
    void AppendBits(std::uint32_t value, int bitCount);
    void AddErrorCorrection(int version);
    void BuildMatrix();
    void PlaceFunctionPatterns();
    void PlaceFinder(int left, int top);
    void PlaceAlignment(int centreX, int centreY);
    void PlaceFormatAndVersion();
    void PlaceData();
    void SetFunction(int x, int y, bool dark);

    int m_version = 0;
    int m_moduleCount = 0;
    std::array<std::array<std::uint8_t, kMaxModules>, kMaxModules> m_modules{};
    std::array<std::array<std::uint8_t, kMaxModules>, kMaxModules> m_isFunction{};

    std::array<std::uint8_t, kMaxDataBytes> m_dataStream{};
    int m_bitCount = 0;

    std::array<Run, kMaxTextLength> m_runs{};
    std::array<Segment, kMaxTextLength> m_segments{};
    int m_segmentCount = 0;
    // Dynamic-programming state of the segmentation: best cost of the first i runs and where
    // the last segment starts and in which mode.
    std::array<std::int32_t, kMaxTextLength + 1> m_bestBits{};
    std::array<std::uint16_t, kMaxTextLength + 1> m_bestStart{};
    std::array<Mode, kMaxTextLength + 1> m_bestMode{};

    std::array<std::uint8_t, kMaxCodewords> m_codewords{};
    int m_codewordCount = 0;
};
