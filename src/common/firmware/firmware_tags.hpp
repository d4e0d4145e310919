#pragma once
// The firmware families of the devices: which file-name prefix ("tag") the firmware files of
// a device carry, which files the firmware update offers for it, and where a chosen file
// goes (an image or a package to the firmware-update dialog, a capsa package to the
// resource-script sender).
#include "base/text.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// The translation as a string, so that texts join with "+".
inline std::wstring tr(const wchar_t* text)
{
    return translate(text);
}

struct firmware_tag_t {
    std::wstring tag;
    std::uint32_t code = 0;
};

// The 31 rows, searched from the first.
const std::vector<firmware_tag_t>& firmware_tags();
// The first row of that device code, or null.
const firmware_tag_t* find_firmware_tag(std::uint32_t code);
// Codes whose firmware may also come as capsa packages: 1, 5, 6, 20, 21.
bool is_capsa_capable(std::uint32_t code);

// The device code of a node: the type's product code, or, when that is 0, the high byte of
// the vertex id.
std::uint32_t firmware_device_code(int product_code, std::uint32_t vertex_id);

// The suggested name of the file dialog: tag + "*.zip" for the types that declare zip_firmware,
// tag + "*.bin" otherwise.
std::wstring firmware_file_pattern(const firmware_tag_t& tag, const std::wstring& type_key);
// The file filter of the update. `tag` null: device recovery (no node). `capsa` false leaves
// out the capsa entries (no capsa sender installed).
std::wstring make_firmware_filter(const firmware_tag_t* tag, const std::wstring& type_key, bool capsa);
// Whether the file-name part of the path begins with the tag (the empty tag always does).
bool follows_firmware_name_rule(const std::wstring& path, const std::wstring& tag);

enum class firmware_route_e { image, package, capsa, unrecognized };
// Where a chosen file goes, by its lower-cased extension: ".bin" image, ".zip" package,
// ".quor-capsa" capsa package (only with a device and a capsa sender), else unrecognized.
firmware_route_e firmware_route(const std::wstring& path, bool with_device, bool capsa);

} // namespace net
