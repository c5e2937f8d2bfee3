/*
 * Maps each ZYDeviceIoControl command to the object type it carries and its direction, through a
 * fixed table searched in order.
 */
#include "ZYCommandTable.h"

#include "ZYConfigTypes.h"
#include "ZYCore.h"

namespace {

// Commands absent here are refused by ZYDeviceIoControl as unsupported; ZY_CMD_SET_PTZ_PRESET is
// the one entry that sends the object passed in the output position.
constexpr ZYCommandTable::Entry kCommands[] = {
    {ZY_CMD_GET_DEVICE_INFO, ZY_OBJ_DEVICE_INFO, ZYCommandTable::kRead},
    {ZY_CMD_GET_OSD_CFG, ZY_OBJ_CHN_OSD_CFG, ZYCommandTable::kRead},
    {ZY_CMD_SET_OSD_CFG, ZY_OBJ_CHN_OSD_CFG, ZYCommandTable::kWrite},
    {ZY_CMD_GET_ABILITY, ZY_OBJ_ABILITY_FUNCTION_OPTION, ZYCommandTable::kRead},
    {ZY_CMD_GET_CHANNEL_SETTING, ZY_OBJ_CHANNEL_SETTING, ZYCommandTable::kRead},
    {ZY_CMD_SET_CHANNEL_SETTING, ZY_OBJ_CHANNEL_SETTING, ZYCommandTable::kWrite},
    {ZY_CMD_SEARCH_IPC, ZY_OBJ_SEARCH_IPC_INFO, ZYCommandTable::kRead},
    {ZY_CMD_GET_CHANNELS_STATE, ZY_OBJ_CHANNELS_STATE, ZYCommandTable::kRead},
    {ZY_CMD_GET_CODEC_CFG, ZY_OBJ_CODE_CFG, ZYCommandTable::kRead},
    {ZY_CMD_SET_CODEC_CFG, ZY_OBJ_CODE_CFG, ZYCommandTable::kWrite},
    {ZY_CMD_GET_PTZ_PRESET_CFG, ZY_OBJ_PTZ_PRESET_POINT_CFG, ZYCommandTable::kRead},
    {ZY_CMD_GET_PTZ_ADV_CFG, ZY_OBJ_PTZ_ADV_CFG, ZYCommandTable::kRead},
    {ZY_CMD_GET_PASSWORD_RULE, ZY_OBJ_PASSWORD_RULE, ZYCommandTable::kRead},
    {ZY_CMD_GET_FISHEYE_CHN_SHOW, ZY_OBJ_FISHEYE_CHN_SHOW, ZYCommandTable::kRead},
    {ZY_CMD_SET_PTZ_PRESET, ZY_OBJ_PTZ_PRESET_POINT_CFG, ZYCommandTable::kWriteFromOutput},
};

} // namespace

const ZYCommandTable::Entry* ZYCommandTable::Find(unsigned int command)
{
    // A linear scan over fifteen entries; the first entry with the command wins.
    for (const Entry& entry : kCommands) {
        if (entry.command == command)
            return &entry;
    }
    return nullptr;
}
