#pragma once

#include <cstddef>

// Results of encoding and decoding a configuration body. They are negative so that they never
// collide with a session result of 0 (success).
enum ZYConfigResult
{
    ZY_CFG_OK = 0,
    ZY_CFG_ERR_TRUNCATED = -101,  // a header or field runs past the end of the body
    ZY_CFG_ERR_VERSION = -102,    // a body of a format version this library does not read
    ZY_CFG_ERR_WRONG_TYPE = -103, // a body of another object, or a field of the wrong kind
    ZY_CFG_ERR_OVERSIZE = -104,   // a body, text or list above its limit
    ZY_CFG_ERR_BAD_FIELD = -105,  // a field whose value is not allowed
    ZY_CFG_ERR_DEPTH = -106,      // records nested deeper than any object needs
};

// Object type numbers carried in a body's header.
enum ZYConfigObjectType
{
    ZY_OBJ_DEVICE_INFO = 1,
    ZY_OBJ_CHN_OSD_CFG = 2,
    ZY_OBJ_ABILITY_FUNCTION_OPTION = 3,
    ZY_OBJ_CHANNEL_SETTING = 4,
    ZY_OBJ_SEARCH_IPC_INFO = 5,
    ZY_OBJ_CHANNELS_STATE = 6,
    ZY_OBJ_CODE_CFG = 7,
    ZY_OBJ_PTZ_PRESET_POINT_CFG = 8,
    ZY_OBJ_PTZ_ADV_CFG = 9,
    ZY_OBJ_PASSWORD_RULE = 10,
    ZY_OBJ_FISHEYE_CHN_SHOW = 11,
};

// Compression of a stream: the current compression and the formats a stream offers. 23, 7 and 24
// also name the Baseline, Main and High profile capabilities, and a current compression of 23 or
// 24 is H.264 as well.
enum ZY_CAPTURE_COMP
{
    ZY_CAPTURE_COMP_H264 = 7,
    ZY_CAPTURE_COMP_H265 = 8,
    ZY_CAPTURE_COMP_H264_BASELINE = 23,
    ZY_CAPTURE_COMP_H264_HIGH = 24,
};

// Rate control of a stream.
enum ZY_CAPTURE_BRC
{
    ZY_CAPTURE_BRC_CONSTANT = 0,
    ZY_CAPTURE_BRC_VARIABLE = 1,
};

// Picture quality of a stream, lowest to best.
enum ENUM_QUALITY
{
    ZY_QUALITY_LOWEST = 0,
    ZY_QUALITY_LOWER = 1,
    ZY_QUALITY_LOW = 2,
    ZY_QUALITY_GOOD = 3,
    ZY_QUALITY_BETTER = 4,
    ZY_QUALITY_BEST = 5,
};

// Limits of the body format.
namespace zylimits {
constexpr std::size_t kMaxBodySize = 4u << 20;
constexpr int kMaxDepth = 8;
constexpr std::size_t kMaxNameLength = 64;      // names, user names, passwords, addresses
constexpr std::size_t kMaxLongTextLength = 256; // stream addresses
constexpr std::size_t kMaxChannels = 256;
constexpr std::size_t kMaxSearchEntries = 1024;
constexpr std::size_t kMaxPresets = 256;
constexpr std::size_t kMaxResolutions = 64;
constexpr std::size_t kMaxProtocols = 64;
} // namespace zylimits
