#include "firmware/firmware_tags.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

#include <algorithm>
#include <array>

namespace net {

const std::vector<firmware_tag_t>& firmware_tags()
{
    static const std::vector<firmware_tag_t> table = {
        {L"WRK08", 1},     {L"TL08", 2},      {L"WRK08", 3},     {L"QMB08", 4},     {L"WWRK08", 5},
        {L"WWRK08", 6},    {L"GRESK3", 7},    {L"POZZ", 9},      {L"HXVT08", 10},   {L"HXVT08", 11},
        {L"TSN08", 13},    {L"KLDAGSM", 24},  {L"TL01", 176},    {L"WRK01", 193},   {L"WRK01", 194},
        {L"HXVT01", 199},  {L"HXVT01", 200},  {L"KLDAV01", 203}, {L"KLDAV01", 204}, {L"KLDBF", 250},
        {L"KLDDY", 251},   {L"KLDRFID", 22},  {L"KLDRFID", 253}, {L"KLDNA", 23},    {L"KLDNA", 252},
        {L"KLDAV", 20},    {L"KLDAV", 21},    {L"PAVRO", 208},   {L"PAVRO", 209},   {L"PAVRO", 210},
        {L"", 255},
    };
    return table;
}

const firmware_tag_t* find_firmware_tag(std::uint32_t code)
{
    for (const firmware_tag_t& row : firmware_tags())
        if (row.code == code)
            return &row;
    return nullptr;
}

bool is_capsa_capable(std::uint32_t code)
{
    constexpr std::array<std::uint32_t, 5> codes{1, 5, 6, 20, 21};
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::uint32_t firmware_device_code(int product_code, std::uint32_t vertex_id)
{
    if (product_code == 0)
        return vertex_id >> 24;
    return static_cast<std::uint32_t>(product_code);
}

std::wstring firmware_file_pattern(const firmware_tag_t& tag, const std::wstring& type_key)
{
    return tag.tag + (doc::type_has(type_key, doc::capability_e::zip_firmware) ? L"*.zip" : L"*.bin");
}

std::wstring make_firmware_filter(const firmware_tag_t* tag, const std::wstring& type_key, bool capsa)
{
    if (tag == nullptr)
        return tr(L"Binary file(s)") + L" (*.bin)|*.bin|" +
               vfs::make_file_filter(tr(L"ZIP file(s)"), L".zip", true);
    const std::wstring pattern = firmware_file_pattern(*tag, type_key);
    std::wstring filter = tag->tag + L" " + tr(L"firmware file") + L" (" + pattern + L")|" + pattern;
    if (capsa && is_capsa_capable(tag->code)) {
        const std::wstring capsa_pattern = tag->tag + L"*.quor-capsa";
        filter += L"|" + tag->tag + L" " + tr(L"capsa file") + L" (" + capsa_pattern + L")|" + capsa_pattern;
    }
    filter += L"|";
    if (doc::type_has(type_key, doc::capability_e::zip_firmware))
        filter += vfs::make_file_filter(tr(L"ZIP file(s)"), L".zip", true);
    else
        filter += vfs::make_file_filter(tr(L"Binary file(s)"), L".bin", true);
    return filter;
}

bool follows_firmware_name_rule(const std::wstring& path, const std::wstring& tag)
{
    return vfs::get_file_name(path).starts_with(tag);
}

firmware_route_e firmware_route(const std::wstring& path, bool with_device, bool capsa)
{
    const std::wstring extension = vfs::get_extension(path);
    if (extension == L"bin")
        return firmware_route_e::image;
    if (extension == L"zip")
        return firmware_route_e::package;
    if (extension == L"quor-capsa" && with_device && capsa)
        return firmware_route_e::capsa;
    return firmware_route_e::unrecognized;
}

} // namespace net
