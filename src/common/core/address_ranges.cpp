#include "core/address_ranges.hpp"

namespace plant::addresses {

namespace {

struct range_t {
    std::uint32_t first;
    std::uint32_t end;
};

// Indexed by address category; the ranges are not in address order.
constexpr range_t ranges[address_category_count] = {
    {0x000000, 0xD00000}, {0xD00000, 0xD10000}, {0xD10000, 0xD20000}, {0xD40000, 0xD80000},
    {0xD80000, 0xDC0000}, {0xDC0000, 0xE00000}, {0xE60000, 0xE70000}, {0xE30000, 0xE40000},
    {0xE40000, 0xE50000}, {0xE50000, 0xE60000}, {0xF00000, 0xF80000}, {0xE70000, 0xE80000},
    {0xF80000, 0xF90000}, {0xE00000, 0xE10000},
};

} // namespace

std::uint32_t get_category_start(unsigned category)
{
    return category < address_category_count ? ranges[category].first : 0;
}

std::uint32_t get_category_end(unsigned category)
{
    return category < address_category_count ? ranges[category].end : 0;
}

unsigned get_address_category(std::uint32_t address)
{
    for (unsigned c = 0; c < address_category_count; ++c)
        if (address >= ranges[c].first && address < ranges[c].end)
            return c;
    return address_category_count;
}

std::uint32_t get_range_start(std::uint32_t address)
{
    return get_category_start(get_address_category(address));
}

} // namespace plant::addresses

namespace plant::addresses {

const char* const category_names[address_category_count] = {
    "Tarn",       "Porters", "Porters group", "Ip Unit", "Ip receivers", "Ip devices",    "Generic SIP",
    "Sip Ata",    "Sip GW",  "Sip GW Ext",    "Server",  "App",          "GW Master Ice", "Plate IP",
};

const char* category_name(unsigned category)
{
    return category < address_category_count ? category_names[category] : "";
}

bool same_category(std::uint32_t a, std::uint32_t b) { return get_address_category(a) == get_address_category(b); }

std::uint32_t category_capacity(unsigned category)
{
    if (category == 0)
        return 0x1000000;
    if (category >= 3 && category <= 5)
        return 0x40000;
    return category < address_category_count ? 0x10000 : 0;
}

bool range_order_less(const addr_range_t& a, const addr_range_t& b)
{
    if (a.end() != b.end())
        return a.end() < b.end();
    return a.first > b.first;
}

addr_range_t range_overlap(const addr_range_t& a, const addr_range_t& b)
{
    const std::uint32_t first = a.first > b.first ? a.first : b.first;
    const std::uint32_t end = a.end() < b.end() ? a.end() : b.end();
    if (first >= end)
        return {0, 0};
    return {first, first - end};
}

bool range_contains(const addr_range_t& a, const addr_range_t& b) { return b.first >= a.first && b.end() <= a.end(); }

bool range_is_empty(const addr_range_t& a) { return a.second == 0; }

} // namespace plant::addresses
