/*
 * Turns the search library's raw entries into DeviceRecords and keeps the map of found devices.
 * FromSearchEntry reads each field at its fixed SDK_ENTRY_ offset, texts through a bounded reader
 * and integers byte by byte in little-endian order. InsertDevice adds a record only under a new
 * MAC, and FilterByCustomer then prunes the map by customer code.
 */
#include "DeviceRecord.h"

#include "Scoutlink.h"

#include <cstring>

namespace {

// A text field of the entry: up to its NUL, never past the field's span.
std::string EntryText(const std::uint8_t* entry, int offset, int span)
{
    const char* text = reinterpret_cast<const char*>(entry + offset);
    // The search for the NUL stops at the field's span, so a field filled to the end without a NUL
    // gives span bytes: a 16-byte IP field holding 16 characters yields all 16.
    const void* end = std::memchr(text, 0, static_cast<std::size_t>(span));
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                              : static_cast<std::size_t>(span);
    return std::string(text, length);
}

std::uint16_t EntryU16(const std::uint8_t* entry, int offset)
{
    // Little-endian: the bytes 0x50 and 0x00 give 80.
    return static_cast<std::uint16_t>(entry[offset] | (entry[offset + 1] << 8));
}

std::int32_t EntryI32(const std::uint8_t* entry, int offset)
{
    // Each byte is widened to 32 bits unsigned before its shift, so the top byte's shift by 24
    // stays within an unsigned value.
    const std::uint32_t value = static_cast<std::uint32_t>(entry[offset]) |
                                (static_cast<std::uint32_t>(entry[offset + 1]) << 8) |
                                (static_cast<std::uint32_t>(entry[offset + 2]) << 16) |
                                (static_cast<std::uint32_t>(entry[offset + 3]) << 24);
    // The bits are taken as signed: 0xFFFFFFFF gives -1.
    return static_cast<std::int32_t>(value);
}

} // namespace

DeviceRecord DeviceRecord::FromSearchEntry(const std::uint8_t* entry)
{
    DeviceRecord record;
    record.ip = EntryText(entry, SDK_ENTRY_IP, 16);
    record.netmask = EntryText(entry, SDK_ENTRY_NETMASK, 16);
    record.gateway = EntryText(entry, SDK_ENTRY_GATEWAY, 16);
    record.mac = EntryText(entry, SDK_ENTRY_MAC, 40);
    record.type = EntryText(entry, SDK_ENTRY_TYPE, 32);
    record.customerCode = EntryText(entry, SDK_ENTRY_CUSTOMER, 8);
    record.dns1 = EntryText(entry, SDK_ENTRY_DNS1, 16);
    record.dns2 = EntryText(entry, SDK_ENTRY_DNS2, 16);
    record.model = EntryText(entry, SDK_ENTRY_MODEL, 128);
    record.cloudId = EntryText(entry, SDK_ENTRY_CLOUD_ID, 64);
    record.version = EntryText(entry, SDK_ENTRY_VERSION, 32);
    record.devTime = EntryText(entry, SDK_ENTRY_DEVICE_TIME, 32);
    record.releaseTime = EntryText(entry, SDK_ENTRY_RELEASE_TIME, 32);
    record.startTime = EntryText(entry, SDK_ENTRY_START_TIME, 32);
    record.extraAddress = EntryText(entry, SDK_ENTRY_LOCAL_ADDRESS, 16);

    record.tcpPort = EntryU16(entry, SDK_ENTRY_TCP_PORT);
    record.httpPort = EntryU16(entry, SDK_ENTRY_HTTP_PORT);
    record.dhcp = entry[SDK_ENTRY_DHCP];
    record.flags = entry[SDK_ENTRY_FLAGS];

    // Cameras report their ONVIF port, or serve ONVIF on the web port when they report none.
    if (EntryI32(entry, SDK_ENTRY_DEVICE_CLASS) == 0) {
        record.isIpc = 1;
        // Only the low 16 bits are kept, so 0x00010050 gives port 80; a port of 0 falls back to
        // the HTTP port. Records of other device classes keep isIpc and onvifPort at 0.
        const auto onvif = static_cast<std::uint16_t>(EntryI32(entry, SDK_ENTRY_ONVIF_PORT) & 0xFFFF);
        record.onvifPort = onvif != 0 ? onvif : record.httpPort;
    }
    if (record.model.empty())
        record.model = kNoModel;
    return record;
}

bool InsertDevice(DeviceMap& map, const DeviceRecord& record)
{
    // try_emplace leaves a present record untouched, so the first record found for a MAC wins and
    // a later duplicate returns false.
    return map.try_emplace(record.mac, record).second;
}

void FilterByCustomer(DeviceMap& map, const std::string& customerId)
{
    // An id holding "C0000" returns before the loop, so the map is kept whole.
    if (customerId.find("C0000") != std::string::npos)
        return;
    // erase returns the iterator after the removed record, so the loop goes on without a step of
    // its own.
    for (auto it = map.begin(); it != map.end();) {
        const std::string& code = it->second.customerCode;
        // A substring test: with the id "C0012C0034" a record with code "C0034" stays and one with
        // "C0099" is dropped.
        if (code == "C0000" || customerId.find(code) != std::string::npos)
            ++it;
        else
            it = map.erase(it);
    }
}
