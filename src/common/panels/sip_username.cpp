#include "panels/sip_username.hpp"

#include <cstdio>

#include "core/address_ranges.hpp"
#include "core/nodes.hpp"

namespace net {

namespace {

// The user-name prefix of each address category (indexed as plant::addresses); null: the
// category has no automatic name or is built apart.
constexpr const wchar_t* sip_username_prefixes[plant::addresses::address_category_count] = {
    L"001", L"002", L"003", L"003", L"004", L"004", L"007", L"005", L"006", L"006", nullptr, L"007", nullptr, L"008",
};

constexpr unsigned sip_username_tarn = 0;
constexpr unsigned sip_username_gw_ext = 9;
constexpr unsigned sip_username_server = 10;

std::wstring sip_username_digits(unsigned value, int width)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%0*u", width, value);
    return text;
}

} // namespace

unsigned sip_username_group(unsigned hi)
{
    if (hi >= 230)
        return hi - 230;
    if (hi >= 228)
        return hi - 228;
    if (hi == 227)
        return 0;
    if (hi >= 224)
        return hi - 224;
    if (hi >= 208)
        return hi - 208;
    return hi;
}

std::wstring format_sip_username(const wchar_t* prefix, unsigned group, unsigned unit)
{
    return prefix + sip_username_digits(group, 3) + sip_username_digits(unit, 5);
}

std::wstring format_server_username(std::uint32_t address)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%08X", static_cast<unsigned>(address));
    return L"server" + std::wstring(text);
}

std::wstring make_sip_username(std::uint32_t address)
{
    const unsigned category = plant::addresses::get_address_category(address);
    if (category == sip_username_server)
        return format_server_username(address);
    if (category >= plant::addresses::address_category_count || !sip_username_prefixes[category])
        return std::wstring();
    const unsigned group = category == sip_username_gw_ext ? 1 : sip_username_group((address >> 16) & 0xFF);
    const unsigned unit = category == sip_username_tarn ? 0 : (address & 0xFFFF);
    return format_sip_username(sip_username_prefixes[category], group, unit);
}

std::wstring make_sip_username(const plant::node_addressable_t& node) { return make_sip_username(node.get_address()); }

void install_sip_username()
{
    plant::node_services().sip_username = [](const plant::node_addressable_t& node) {
        return make_sip_username(node);
    };
}

} // namespace net
