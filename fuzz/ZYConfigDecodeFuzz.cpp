// Feeds arbitrary bytes to every configuration object's decoder. A body that decodes must encode
// back to a body that decodes to the same bytes.
#include "CZYAbilityFunctionOption.h"
#include "CZYChannelSetting.h"
#include "CZYChannelsState.h"
#include "CZYChnOSDCfg.h"
#include "CZYCodeCfg.h"
#include "CZYDeviceInfo.h"
#include "CZYFishEyeChnShow.h"
#include "CZYPasswordRule.h"
#include "CZYPtzAdvCfg.h"
#include "CZYPtzPresetPointCfg.h"
#include "CZYSearchIPCInfo.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// An input the decoder rejects is skipped. A decoded object must serialize, and that body must
// decode and serialize again to identical bytes. The input itself is never compared, so a decoder
// may drop or normalise input bytes, but its encoding must be stable after one pass.
template <typename T> void Check(const std::uint8_t* data, std::size_t size)
{
    T object;
    if (object.Deserialize(data, size) != ZY_CFG_OK)
        return;
    std::vector<std::uint8_t> body;
    if (object.Serialize(body) != ZY_CFG_OK)
        std::abort();
    T again;
    if (again.Deserialize(body) != ZY_CFG_OK || again.Serialize() != body)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each type gets the same bytes in a fresh object, so neither the order of these calls nor one
    // decoder's failure affects the others.
    Check<CZYDeviceInfo>(data, size);
    Check<CZYChnOSDCfg>(data, size);
    Check<CZYAbilityFunctionOption>(data, size);
    Check<CZYChannelSetting>(data, size);
    Check<CZYSearchIPCInfo>(data, size);
    Check<CZYChannelsState>(data, size);
    Check<CZYCodeCfg>(data, size);
    Check<CZYPtzPresetPointCfg>(data, size);
    Check<CZYPtzAdvCfg>(data, size);
    Check<CZYPasswordRule>(data, size);
    Check<CZYFishEyeChnShow>(data, size);
    return 0;
}
