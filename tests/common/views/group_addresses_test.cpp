// The plant's group addresses: the collection of the groups of one link category, the
// groups of one device and its group-address table in programming values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/base/trace_capture.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/address_ranges.hpp"
#include "base/text.hpp"
#include "core/view.hpp"
#include "link/packet.hpp"
#include "devtypes/prog_value.hpp"
#include "restore.hpp"
#include "shell/options.hpp"
#include "views/unit_links.hpp"
#include "views_fixture.hpp"

namespace {

using plant::vertex_handle_t;

std::string hex32(std::uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string hex_bytes(const std::uint8_t* begin, const std::uint8_t* end)
{
    std::string out;
    char text[4];
    for (const std::uint8_t* at = begin; at != end; ++at) {
        std::snprintf(text, sizeof text, "%s%02X", out.empty() ? "" : " ", *at);
        out += text;
    }
    return out;
}

// A plant laid out directly: a root that owns the containment pad and the address block of
// category 0 (0 .. 0xFFFFF); groups are nodes that reserve an aligned block of it (or only
// their own address); devices are addressable nodes on the root with link pads.
struct group_plant_t {
    test::test_document_t document;
    test::doc_builder_t build{document};
    plant::plant_t& plant = document.plant_;
    vertex_handle_t root, root_pad, root_range;

    group_plant_t()
    {
        root = build.node(L"Plant", views_test::type_of(L"devroot"));
        root_pad = build.pad(root, plant::ipplant_e, 0x10000);
        root_range = address_pad(root, 0, 20);
    }

    vertex_handle_t address_pad(vertex_handle_t owner, std::uint32_t first, std::uint32_t bits)
    {
        auto pad = boost::make_shared<plant::pad_address_t>(0, bits, 0);
        pad->start_ = first;
        vertex_handle_t v = plant.add_vertex(pad);
        plant.add_edge(owner, v, 0, plant::own_pad_color_e);
        return v;
    }

    vertex_handle_t addressable(const std::wstring& name, const wchar_t* type, std::uint32_t address,
                                vertex_handle_t parent_pad)
    {
        auto data = boost::make_shared<plant::node_addressable_t>(name, views_test::type_of(type));
        data->address_ = address;
        vertex_handle_t v = plant.add_vertex(data);
        if (parent_pad)
            build.attach(v, parent_pad);
        return v;
    }

    // A group node on the root reserving 2^bits addresses from `first` (bits 0: only its
    // own address).
    vertex_handle_t group(const std::wstring& name, std::uint32_t first, std::uint32_t bits = 8)
    {
        vertex_handle_t v = addressable(name, L"block-ip", first, root_pad);
        if (bits)
            build.attach(address_pad(v, first, bits), root_range);
        return v;
    }

    vertex_handle_t device(const std::wstring& name, std::uint32_t address, const wchar_t* type = L"plate_plim")
    {
        return addressable(name, type, address, root_pad);
    }

    // Links the device's pad of the category (made on first use) to the vertex.
    void link(vertex_handle_t device, vertex_handle_t to, std::int32_t color = plant::attach_color_e,
              std::int32_t extra = 0, plant::category_t category = plant::selfact_e)
    {
        vertex_handle_t pad = plant.find_pad(device, category);
        if (!pad)
            pad = build.pad(device, category);
        build.attach(to, pad, color, extra);
    }

    // The map as text, one group a line: "first/second vertex: members", a member as its
    // name with "-" for an exclusion and "t" for a Tarn device.
    std::vector<std::string> describe(const plant::group_address_map_t& map) const
    {
        std::vector<std::string> out;
        for (const auto& [key, members] : map) {
            std::string line = hex32(key.range.first) + "/" + hex32(key.range.second) + " " +
                               to_utf8(plant.data(key.vertex).get_name()) + ":";
            for (const plant::group_member_t& m : members)
                line += " " + to_utf8(plant.data(m.vertex).get_name()) + (m.color ? "-" : "") + (m.tarn ? "t" : "");
            out.push_back(line);
        }
        return out;
    }
};

// The values of a group-address table as text: "16401" for the start, then per value 17
// "first/second: slots", trailing zero slots as "+n". Every value 17 must be 72 bytes.
std::vector<std::string> describe(const net::prog_pool_t& pool)
{
    std::vector<std::string> out;
    for (const net::prog_value_t& value : pool.values_) {
        if (value.id() != plant::group_table_id) {
            out.push_back(std::to_string(value.id()) + (value.length() ? " with bytes" : ""));
            continue;
        }
        EXPECT_EQ(value.length(), 72u);
        if (value.length() != 72)
            continue;
        std::uint32_t words[18];
        for (int i = 0; i < 18; ++i)
            words[i] = std::uint32_t(value.data()[4 * i]) | std::uint32_t(value.data()[4 * i + 1]) << 8 |
                       std::uint32_t(value.data()[4 * i + 2]) << 16 | std::uint32_t(value.data()[4 * i + 3]) << 24;
        int used = 18;
        while (used > 2 && words[used - 1] == 0)
            --used;
        std::string line = hex32(words[0]) + "/" + hex32(words[1]) + ":";
        for (int i = 2; i < used; ++i)
            line += " " + hex32(words[i]);
        if (used < 18)
            line += " +" + std::to_string(18 - used);
        out.push_back(line);
    }
    return out;
}

struct group_case_t {
    const char* name;
    plant::category_t category;
    // Builds the plant; returns the device whose table is written.
    std::function<vertex_handle_t(group_plant_t&)> build;
    std::vector<std::string> map;    // after add_own_group(device) and the collection
    std::vector<std::string> table;  // add_group_address_table(device)
};

// Sixteen or seventeen devices linked to one group at 0x10101 on.
vertex_handle_t members_of_one_group(group_plant_t& p, int count)
{
    vertex_handle_t g = p.group(L"G", 0x10100);
    for (int i = 1; i <= count; ++i)
        p.link(p.device(L"P" + std::to_wstring(i), 0x10100 + std::uint32_t(i)), g);
    return g;
}

// A group N nested in a wider group W, and two devices P1 and P2 linked to W.
struct nested_t {
    vertex_handle_t wide, narrow, p1, p2;
    explicit nested_t(group_plant_t& p)
        : wide(p.group(L"W", 0x10000, 12)), narrow(p.group(L"N", 0x10100)), p1(p.device(L"P1", 0x10101)),
          p2(p.device(L"P2", 0x10102))
    {
        p.link(p1, wide);
        p.link(p2, wide);
    }
};

std::string slots(std::uint32_t first, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (out.empty() ? "" : " ") + hex32(first + std::uint32_t(i));
    return out;
}

const group_case_t group_cases[] = {
    {"no pads of the category: only the device's own group, written with 16 empty slots",
     plant::selfact_e,
     [](group_plant_t& p) { return p.group(L"D", 0x10000); },
     {"00010000/FFFFFF00 D:"},
     {"16401", "00010000/FFFFFF00: +16"}},
    {"a linked vertex that reserves nothing in the category forms no group",
     plant::selfact_e,
     [](group_plant_t& p) {
         const std::uint32_t elsewhere = plant::addresses::get_category_start(3) + 0x10;
         p.link(p.device(L"P1", 0x10101), p.addressable(L"X", L"block-ip", elsewhere, p.root_pad));
         return p.group(L"D", 0x10000);
     },
     {"00010000/FFFFFF00 D:"},
     {"16401", "00010000/FFFFFF00: +16"}},
    {"16 members fill one value; the key of 256 addresses ends in FFFFFF00",
     plant::selfact_e,
     [](group_plant_t& p) { return members_of_one_group(p, 16); },
     {"00010100/FFFFFF00 G: P1 P2 P3 P4 P5 P6 P7 P8 P9 P10 P11 P12 P13 P14 P15 P16"},
     {"16401", "00010100/FFFFFF00: " + slots(0x10101, 16)}},
    {"17 members take two values, each with the key",
     plant::selfact_e,
     [](group_plant_t& p) { return members_of_one_group(p, 17); },
     {"00010100/FFFFFF00 G: P1 P2 P3 P4 P5 P6 P7 P8 P9 P10 P11 P12 P13 P14 P15 P16 P17"},
     {"16401", "00010100/FFFFFF00: " + slots(0x10101, 16), "00010100/FFFFFF00: 00010111 +15"}},
    {"a nested group with the wider group's addresses in the same order is not written",
     plant::selfact_e,
     [](group_plant_t& p) {
         nested_t n(p);
         p.link(n.p1, n.narrow);
         return n.narrow;
     },
     {"00010100/FFFFFF00 N: P1 P2", "00010000/FFFFF000 W: P1 P2"},
     {"16401", "00010000/FFFFF000: 00010101 00010102 +14"}},
    {"a nested group whose order differs is written (inherited members follow the own order)",
     plant::selfact_e,
     [](group_plant_t& p) {
         nested_t n(p);
         p.link(n.p2, n.narrow, plant::attach_color_e, -10);
         return n.narrow;
     },
     {"00010100/FFFFFF00 N: P2 P1", "00010000/FFFFF000 W: P1 P2"},
     {"16401", "00010100/FFFFFF00: 00010102 00010101 +14", "00010000/FFFFF000: 00010101 00010102 +14"}},
    {"a nested group with another address is written",
     plant::selfact_e,
     [](group_plant_t& p) {
         nested_t n(p);
         p.link(p.device(L"P3", 0x10103), n.narrow);
         return n.narrow;
     },
     {"00010100/FFFFFF00 N: P1 P2 P3", "00010000/FFFFF000 W: P1 P2"},
     {"16401", "00010100/FFFFFF00: 00010101 00010102 00010103 +13", "00010000/FFFFF000: 00010101 00010102 +14"}},
    {"a device linked with colours 0 and 1 is listed once as an exclusion and left out of the table; "
     "the last group drops its exclusions",
     plant::selfact_e,
     [](group_plant_t& p) {
         vertex_handle_t wide = p.group(L"W", 0x10000, 12);
         vertex_handle_t g = p.group(L"G", 0x10100);
         vertex_handle_t p1 = p.device(L"P1", 0x10101);
         p.link(p1, g);
         p.link(p1, g, plant::side_link_color_e);
         p.link(p.device(L"P2", 0x10102), g);
         p.link(p.device(L"P8", 0x10108), wide, plant::side_link_color_e);
         p.link(p.device(L"P9", 0x10109), wide);
         return g;
     },
     {"00010100/FFFFFF00 G: P1- P2 P9", "00010000/FFFFF000 W: P9"},
     {"16401", "00010100/FFFFFF00: 00010102 00010109 +14", "00010000/FFFFF000: 00010109 +15"}},
    {"two vertices reserving one range form one group that keeps the first vertex",
     plant::selfact_e,
     [](group_plant_t& p) {
         vertex_handle_t g1 = p.group(L"G1", 0x10120, 0);
         vertex_handle_t g2 = p.group(L"G2", 0x10120, 0);
         p.link(p.device(L"P2", 0x10102), g1);
         p.link(p.device(L"P1", 0x10101), g2);
         return p.group(L"D", 0x10100);
     },
     {"00010120/FFFFFFFF G1: P1 P2", "00010100/FFFFFF00 D:"},
     {"16401", "00010120/FFFFFFFF: 00010101 00010102 +14", "00010100/FFFFFF00: +16"}},
    {"groups by end, of equal ends the narrower first; a device gets the groups it overlaps",
     plant::selfact_e,
     [](group_plant_t& p) {
         vertex_handle_t a = p.group(L"A", 0x10000);
         vertex_handle_t b = p.group(L"B", 0x10080, 7);
         vertex_handle_t c = p.group(L"C", 0x10000, 7);
         vertex_handle_t far = p.group(L"F", 0x20000);
         p.link(p.device(L"P1", 0x10001), a);
         p.link(p.device(L"P2", 0x10002), b);
         p.link(p.device(L"P3", 0x10003), c);
         p.link(p.device(L"P4", 0x10004), far);
         return c;
     },
     {"00010000/FFFFFF80 C: P1 P3", "00010080/FFFFFF80 B: P1 P2", "00010000/FFFFFF00 A: P1",
      "00020000/FFFFFF00 F: P4"},
     {"16401", "00010000/FFFFFF80: 00010001 00010003 +14", "00010000/FFFFFF00: 00010001 +15"}},
    {"a group of exclusions and Tarn devices gives one value of empty slots; Tarn devices come first",
     plant::selfact_e,
     [](group_plant_t& p) {
         vertex_handle_t g = p.group(L"G", 0x10100);
         p.link(p.device(L"P1", 0x10101), g, plant::side_link_color_e);
         p.link(p.device(L"T1", 0x10105, L"plate_tarn"), g);
         p.link(p.device(L"P9", 0x20001), p.group(L"F", 0x20000));
         return g;
     },
     {"00010100/FFFFFF00 G: T1t P1-", "00020000/FFFFFF00 F: P9"},
     {"16401", "00010100/FFFFFF00: +16"}},
    {"a bus-independent device takes its parent's bus and is left out on a Plim plate's camera pad",
     plant::selfact_e,
     [](group_plant_t& p) {
         vertex_handle_t g = p.group(L"G", 0x10100);
         vertex_handle_t tarn_plate = p.device(L"T", 0x10110, L"plate_tarn");
         vertex_handle_t plim_plate = p.device(L"P", 0x10120);
         vertex_handle_t under_tarn = p.addressable(L"D1", L"block-ip", 0x10101, p.build.pad(tarn_plate, plant::tarnplate_e));
         vertex_handle_t camera = p.addressable(L"D2", L"block-ip", 0x10102, p.build.pad(plim_plate, plant::plimplates_e));
         p.build.attach(camera, p.build.pad(plim_plate, plant::plimplate_camera_e));
         p.link(under_tarn, g);
         p.link(camera, g);
         return g;
     },
     {"00010100/FFFFFF00 G: D1t"},
     {"16401", "00010100/FFFFFF00: +16"}},
    {"badge readers: a device on a JW16e plate pad is left out; no pad of that category, no group",
     plant::badge_reader_e,
     [](group_plant_t& p) {
         vertex_handle_t g = p.group(L"G", 0x10100);
         vertex_handle_t plate = p.device(L"P", 0x10120);
         vertex_handle_t reader = p.addressable(L"R1", L"block-ip", 0x10101, p.build.pad(plate, plant::plimplates_e));
         vertex_handle_t jw16 = p.addressable(L"R2", L"block-ip", 0x10102, p.build.pad(plate, plant::plimplates_e));
         p.build.attach(jw16, p.build.pad(plate, plant::plate_jw16e_e));
         p.link(reader, g, plant::attach_color_e, 0, plant::badge_reader_e);
         p.link(jw16, g, plant::attach_color_e, 0, plant::badge_reader_e);
         p.link(p.device(L"S1", 0x10103), p.group(L"F", 0x20000));  // self-activation: another category
         return p.group(L"D", 0x30000);
     },
     {"00010100/FFFFFF00 G: R1", "00030000/FFFFFF00 D:"},
     {"16401", "00030000/FFFFFF00: +16"}},
};

TEST(GroupAddresses, EdgeCases)
{
    for (const group_case_t& c : group_cases) {
        SCOPED_TRACE(c.name);
        group_plant_t p;
        vertex_handle_t device = c.build(p);
        plant::group_address_map_t map;
        plant::add_own_group(p.plant, device, map);
        plant::collect_group_addresses(p.plant, c.category, map, 0);
        EXPECT_EQ(p.describe(map), c.map);
        net::prog_pool_t pool;
        plant::add_group_address_table(p.plant, device, map, pool);
        EXPECT_EQ(describe(pool), c.table);
    }
}

TEST(GroupAddresses, TableBytes)
{
    group_plant_t p;
    vertex_handle_t g = p.group(L"G", 0x10100);
    vertex_handle_t member = p.device(L"P", 0x10105);
    p.link(member, g);
    plant::group_address_map_t map;
    plant::collect_group_addresses(p.plant, plant::selfact_e, map, 0);
    net::prog_pool_t pool;
    plant::add_group_address_table(p.plant, member, map, pool);
    ASSERT_EQ(pool.values_.size(), 2u);
    std::vector<std::string> items;
    for (const net::prog_value_t& value : pool.values_) {
        net::packet_t packet;
        net::prog_pool_t::append_item(packet, value);
        items.push_back(hex_bytes(packet.data(), packet.data() + packet.size()));
    }
    std::string zeros;
    for (int i = 0; i < 60; ++i)
        zeros += " 00";
    EXPECT_EQ(items[0], "11 40 00");
    EXPECT_EQ(items[1], "11 00 48 00 01 01 00 00 FF FF FF 05 01 01 00" + zeros);

    // The key as the Plim block's badge-reader value 29 starts.
    net::packet_t key;
    net::write_group_key(key, plant::group_key_t{plant::addresses::addr_range_t::from_size(0x100, 0x100), nullptr});
    EXPECT_EQ(hex_bytes(key.data(), key.data() + key.size()), "00 01 00 00 00 FF FF FF");
}

TEST(GroupAddresses, AddOwnGroupEmptiesAnEntryOfTheSameRange)
{
    group_plant_t p;
    vertex_handle_t g = p.group(L"G", 0x10100);
    p.link(p.device(L"P", 0x10105), g);
    plant::group_address_map_t map;
    plant::collect_group_addresses(p.plant, plant::selfact_e, map, 0);
    ASSERT_EQ(map.size(), 1u);
    ASSERT_EQ(map.begin()->second.size(), 1u);
    plant::add_own_group(p.plant, g, map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.begin()->second.empty());
    // A vertex that reserves nothing adds nothing.
    plant::add_own_group(p.plant, p.build.node(L"Plain", nullptr), map);
    plant::add_own_group(p.plant, p.root, map);
    EXPECT_EQ(p.describe(map).size(), 2u);  // the root's own block is a group too
}

TEST(GroupAddresses, DebugLines)
{
    group_plant_t p;
    vertex_handle_t g = p.group(L"G", 0x10100);
    p.link(p.device(L"P1", 0x10101), g);
    p.link(p.device(L"T1", 0x10102, L"plate_tarn"), g, plant::side_link_color_e);
    vertex_handle_t lost = p.build.device(L"Lost", nullptr, L"0A1B2C");  // on no pad
    p.link(p.device(L"P2", 0x10103), lost);

    test::restore_t<int> level{opt::debug_level.value};
    const std::string group = doc::describe_vertex(p.plant, g);
    for (int debug_level : {0, 1}) {
        SCOPED_TRACE(debug_level);
        opt::debug_level.value = debug_level;
        test::trace_capture_t trace;
        plant::group_address_map_t map;
        plant::collect_group_addresses(p.plant, plant::selfact_e, map, 0x10000);
        std::vector<std::string> lines = trace.lines();
        std::vector<std::string> expected{"Found device off plant: Lost - 0A1B2C"};
        if (debug_level > 0)
            expected = {"Connections of P1",
                        "   Group address of " + group + " is 00010100, FFFFFF00 (exemplar = 00010000, +)",
                        "Connections of T1",
                        "   Group address of " + group + " is 00010100, FFFFFF00 (exemplar = 00010000, tarn-)",
                        "Connections of P2",
                        "Found device off plant: Lost - 0A1B2C"};
        // The trace lines carry a time prefix: compare their ends.
        ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].ends_with(expected[i])) << lines[i] << "\n" << expected[i];
    }
}

} // namespace
