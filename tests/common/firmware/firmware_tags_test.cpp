// The firmware families: the tag table, the filters the update offers, the name rule, the
// routes by extension, and the modular-bus frame layer.
#include "firmware/firmware_tags.hpp"
#include "firmware/modularbus_protocol.hpp"
#include "link/protocol.hpp"
#include "packet_bytes.hpp"
#include "support/keyed_type.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using test::bytes_t;

// The Tarn block as the blocks family, which this program does not link, registers it: its
// firmware comes as a zip package, and its update over the Tarn bus asks its version first.
constexpr wchar_t block_tarn_key[] = L"block_tarn";
const doc::device_type_registrar_t register_block_tarn(block_tarn_key, &test::keyed_type<block_tarn_key>,
                                                       {doc::capability_e::zip_firmware,
                                                        doc::capability_e::version_before_update});

TEST(firmware_tags, table_lookup_and_device_code)
{
    EXPECT_EQ(net::firmware_tags().size(), 31u);
    struct row_t {
        std::uint32_t code;
        const wchar_t* tag; // null: no row
    } rows[] = {
        {1, L"WRK08"}, {3, L"WRK08"}, {5, L"WWRK08"}, {9, L"POZZ"}, {24, L"KLDAGSM"}, {22, L"KLDRFID"},
        {253, L"KLDRFID"}, {210, L"PAVRO"}, {255, L""}, {0, nullptr}, {8, nullptr}, {254, nullptr},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.code);
        const net::firmware_tag_t* tag = net::find_firmware_tag(row.code);
        if (row.tag == nullptr) {
            EXPECT_EQ(tag, nullptr);
        } else {
            ASSERT_NE(tag, nullptr);
            EXPECT_EQ(tag->tag, row.tag);
        }
    }
    // Product code 0: the vertex id's high byte; any other code stands.
    EXPECT_EQ(net::firmware_device_code(0, 0x15ABCDEF), 0x15u);
    EXPECT_EQ(net::firmware_device_code(7, 0x15ABCDEF), 7u);
    for (std::uint32_t code : {1u, 5u, 6u, 20u, 21u})
        EXPECT_TRUE(net::is_capsa_capable(code)) << code;
    for (std::uint32_t code : {2u, 3u, 22u, 255u})
        EXPECT_FALSE(net::is_capsa_capable(code)) << code;
}

TEST(firmware_tags, filters)
{
    const auto* wrk = net::find_firmware_tag(1);
    const auto* kldav = net::find_firmware_tag(20);
    const auto* blank = net::find_firmware_tag(255);
    const auto* tl = net::find_firmware_tag(2);
    struct row_t {
        const char* name;
        const net::firmware_tag_t* tag;
        const wchar_t* key;
        bool capsa;
        std::wstring filter;
    } rows[] = {
        {"image, no capsa sender", wrk, L"plate-gsm", false,
         L"WRK08 firmware file (WRK08*.bin)|WRK08*.bin|Binary file(s) files (*.bin)|*.bin"},
        {"image with capsa", wrk, L"plate-gsm", true,
         L"WRK08 firmware file (WRK08*.bin)|WRK08*.bin|WRK08 capsa file (WRK08*.quor-capsa)|WRK08*.quor-capsa|"
         L"Binary file(s) files (*.bin)|*.bin"},
        {"not capsa-capable", tl, L"x", true, L"TL08 firmware file (TL08*.bin)|TL08*.bin|Binary file(s) files (*.bin)|*.bin"},
        {"zip type", kldav, L"plate_tarn_av", true,
         L"KLDAV firmware file (KLDAV*.zip)|KLDAV*.zip|KLDAV capsa file (KLDAV*.quor-capsa)|KLDAV*.quor-capsa|"
         L"ZIP file(s) files (*.zip)|*.zip"},
        {"block_tarn", tl, L"block_tarn", false, L"TL08 firmware file (TL08*.zip)|TL08*.zip|ZIP file(s) files (*.zip)|*.zip"},
        {"code 255: leading blank", blank, L"x", true, L" firmware file (*.bin)|*.bin|Binary file(s) files (*.bin)|*.bin"},
        {"device recovery", nullptr, L"", true, L"Binary file(s) (*.bin)|*.bin|ZIP file(s) files (*.zip)|*.zip"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(net::make_firmware_filter(row.tag, row.key, row.capsa), row.filter);
    }
    EXPECT_EQ(net::firmware_file_pattern(*kldav, L"plate_tarn_av"), L"KLDAV*.zip");
    EXPECT_EQ(net::firmware_file_pattern(*kldav, L"plate-gsm"), L"KLDAV*.bin");
}

TEST(firmware_tags, name_rule_and_routes)
{
    EXPECT_TRUE(net::follows_firmware_name_rule(L"/a/WRK08_v2.bin", L"WRK08"));
    EXPECT_FALSE(net::follows_firmware_name_rule(L"/WRK08/v2.bin", L"WRK08")) << "the file name, not the folder";
    EXPECT_FALSE(net::follows_firmware_name_rule(L"/a/wrk08.bin", L"WRK08"));
    EXPECT_TRUE(net::follows_firmware_name_rule(L"/a/anything.bin", L""));

    using r = net::firmware_route_e;
    struct row_t {
        const wchar_t* path;
        bool device;
        bool capsa;
        r route;
    } rows[] = {
        {L"/a/x.bin", true, true, r::image},        {L"/a/X.BIN", false, false, r::image},
        {L"/a/x.zip", true, false, r::package},     {L"/a/x.Zip", false, false, r::package},
        {L"/a/x.quor-capsa", true, true, r::capsa}, {L"/a/x.quor-capsa", false, true, r::unrecognized},
        {L"/a/x.quor-capsa", true, false, r::unrecognized}, {L"/a/x.txt", true, true, r::unrecognized},
        {L"/a/bin", true, true, r::unrecognized},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(net::firmware_route(row.path, row.device, row.capsa), row.route) << to_utf8(row.path);
}

// A sink for one side of the layer.
struct collect_t : net::channel_t {
    explicit collect_t(std::vector<bytes_t>& out) : out_(out) {}
    void deliver(const net::packet_t& packet) override { out_.push_back(test::bytes_of(packet)); }
    std::vector<bytes_t>& out_;
};

TEST(modularbus_protocol, wraps_and_unwraps_one_module)
{
    std::vector<bytes_t> down;
    std::vector<bytes_t> up;
    auto layer = std::make_shared<net::details::protocol_modularbus_t>(6);
    layer->set_lower(new collect_t(down));
    layer->set_upper(new collect_t(up));

    layer->send(test::packet_of({0x13, 0x00, 0x04, 0x82, 0x00, 0x00, 0x00}));
    layer->send(test::packet_of({}));
    EXPECT_EQ(down, (std::vector<bytes_t>{{0x4D, 0x00, 0x08, 0x06, 0x13, 0x00, 0x04, 0x82, 0x00, 0x00, 0x00},
                                          {0x4D, 0x00, 0x01, 0x06}}));

    struct row_t {
        const char* name;
        bytes_t in;
        std::vector<bytes_t> out;
    } rows[] = {
        {"own frame", {0x4D, 0x00, 0x05, 0x06, 0x16, 0x00, 0x00, 0x01}, {{0x16, 0x00, 0x00, 0x01}}},
        {"other module", {0x4D, 0x00, 0x05, 0x09, 0x16, 0x00, 0x00, 0x01}, {}},
        {"wrong length", {0x4D, 0x00, 0x06, 0x06, 0x16, 0x00, 0x00, 0x01}, {}},
        {"longer than its length byte", {0x4D, 0x00, 0x04, 0x06, 0x16, 0x00, 0x00, 0x01}, {}},
        {"header alone", {0x4D, 0x00, 0x01, 0x06}, {{}}},
        {"01 passes", {0x01, 0x02, 0x03, 0x04}, {{0x01, 0x02, 0x03, 0x04}}},
        {"01 of three bytes", {0x01, 0x02, 0x03}, {}},
        {"anything else", {0x16, 0x00, 0x00, 0x01}, {}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        up.clear();
        layer->receive(test::packet_of(row.in));
        EXPECT_EQ(up, row.out);
    }
    std::uint32_t code = 0;
    EXPECT_TRUE(net::firmware_module_code(L"plate-mod-dy", code));
    EXPECT_EQ(code, 6u);
    EXPECT_TRUE(net::firmware_module_code(L"plate-mod-bf", code));
    EXPECT_EQ(code, 9u);
    EXPECT_TRUE(net::firmware_module_code(L"plate-mod-rfid", code));
    EXPECT_EQ(code, 5u);
    EXPECT_FALSE(net::firmware_module_code(L"plate-mod-kb", code)) << "a keyboard gets its image without the layer";
}

} // namespace
