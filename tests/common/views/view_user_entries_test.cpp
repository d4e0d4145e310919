// User entries on the wire: the encoding of an entry, the read of a device's user list through
// a programming helper (bounded, incomplete reads told apart) and the records a merge writes.
#include <optional>

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/views/merge_fixture.hpp"
#include "programming/fake_helper.hpp"
#include "views/view_user_entries.hpp"

namespace {

using plant::node_entry_t;
using plant::user_list_status_e;
using test::bytes_t;

bytes_t encode(const node_entry_t& entry)
{
    net::packet_ostream_t packet;
    packet << entry;
    return bytes_t(packet.begin(), packet.end());
}

node_entry_t decode(const bytes_t& bytes)
{
    net::packet_istream_t in(net::packet_t(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    node_entry_t entry;
    in >> entry;
    return entry;
}

bytes_t cat(std::initializer_list<bytes_t> parts)
{
    bytes_t out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

bytes_t text_bytes(const std::string& text) { return bytes_t(text.begin(), text.end()); }

// A list record {tag, length, payload}; `length` overrides the payload's size.
bytes_t record(std::uint16_t tag, const bytes_t& payload, std::optional<std::uint8_t> length = std::nullopt)
{
    bytes_t out{static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
                length ? *length : static_cast<std::uint8_t>(payload.size())};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bytes_t user(std::uint32_t key, const std::wstring& name) { return encode(merge_test::web_entry(key, 0x120, name)); }

TEST(user_entry, encoding)
{
    struct case_t {
        const char* name;
        node_entry_t entry;
        bytes_t bytes;
    };
    node_entry_t plain;
    plain.bus_address_ = 0x00030201;
    plain.user_name_ = L"Ann";
    node_entry_t rfid = plain;
    rfid.flags_ = node_entry_t::rfid_e;
    rfid.rfid_code_ = L"12AB34cd";
    node_entry_t manual = plain;
    manual.flags_ = node_entry_t::manual_e | node_entry_t::vertex_id_e;
    manual.manual_code_ = L"1234";
    manual.vertex_id_ = 0x0A0B0C0D;
    node_entry_t odd = plain;
    odd.flags_ = node_entry_t::ir_e;
    odd.ir_code_ = L"1G2";  // 'G' counts as -1: 16 * 1 - 1; the single last digit is dropped
    node_entry_t wide = plain;
    wide.user_name_ = std::wstring(12, L'\u00E9');  // 2 bytes each: 11 fit in 23 bytes
    const std::vector<case_t> cases = {
        {"flags 0: flags, group, name", plain, {0x00, 0x01, 0x02, 0x03, 0x00, 'A', 'n', 'n'}},
        {"an 8-digit RFID code is padded to 8 bytes", rfid,
         cat({{0x01, 0x12, 0xAB, 0x34, 0xCD, 0, 0, 0, 0}, {0x01, 0x02, 0x03, 0x00}, text_bytes("Ann")})},
        {"manual code and key", manual,
         cat({{0x12}, text_bytes("1234"), {0, 0, 0, 0}, {0x0D, 0x0C, 0x0B, 0x0A}, {0x01, 0x02, 0x03, 0x00},
              text_bytes("Ann")})},
        {"hex digits that are none", odd, cat({{0x04, 0x0F, 0, 0, 0, 0, 0, 0, 0}, {0x01, 0x02, 0x03, 0x00}, text_bytes("Ann")})},
        {"a long name is cut at a character", wide,
         cat({{0x00, 0x01, 0x02, 0x03, 0x00}, text_bytes(to_utf8(std::wstring(11, L'\u00E9')))})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode(c.entry), c.bytes) << c.name;
}

TEST(user_entry, reads_back_as_devices_send_it)
{
    node_entry_t full;
    full.flags_ = 0x1F;
    full.rfid_code_ = L"12AB34CD";
    full.manual_code_ = L"1234";
    full.ir_code_ = L"0102030405060708";
    full.vertex_id_ = 77;
    full.bus_address_ = 0x120;
    full.user_name_ = L"A name far longer than the record takes \U0001F600";
    const bytes_t bytes = encode(full);
    EXPECT_EQ(bytes.size(), plant::max_encoded_entry);

    const node_entry_t back = decode(bytes);
    EXPECT_EQ(back.flags_, 0x1Fu);
    EXPECT_EQ(back.rfid_code_, L"12AB34CD00000000");
    EXPECT_EQ(back.manual_code_, (std::wstring{L'1', L'2', L'3', L'4', 0, 0, 0, 0}));
    EXPECT_EQ(back.ir_code_, L"0102030405060708");
    EXPECT_EQ(back.vertex_id_, 77u);
    EXPECT_EQ(back.bus_address_, 0x120u);
    EXPECT_EQ(back.user_name_, full.user_name_.substr(0, 23));

    // Data that ends early reads as zeros and empty texts.
    const node_entry_t cut = decode({0x10, 0x05});
    EXPECT_EQ(cut.flags_, 0x10u);
    EXPECT_EQ(cut.vertex_id_, 5u);
    EXPECT_EQ(cut.bus_address_, 0u);
    EXPECT_EQ(cut.user_name_, L"");
}

struct list_case_t {
    const char* name;
    std::optional<bytes_t> start;               // the answer to the start; none: silence
    std::vector<std::optional<bytes_t>> parts;  // answers to the next-part requests
    std::optional<bytes_t> otherwise;           // answers past the script
    std::vector<std::wstring> names;            // entries read
    user_list_status_e status;
    std::size_t requests;                       // requests sent in all
};

TEST(user_list_read, table)
{
    const bytes_t two = cat({record(28, user(5, L"Eve")), record(28, user(2, L"Bo"))});
    const std::vector<list_case_t> cases = {
        {"parts until an empty one", bytes_t{}, {two, record(28, user(9, L"Cy")), bytes_t{}}, std::nullopt,
         {L"Eve", L"Bo", L"Cy"}, user_list_status_e::complete, 4},
        {"no answer to the start", std::nullopt, {two, bytes_t{}}, std::nullopt, {L"Eve", L"Bo"},
         user_list_status_e::complete, 3},
        {"an empty list", bytes_t{}, {bytes_t{}}, std::nullopt, {}, user_list_status_e::complete, 2},
        {"the start answered with data", bytes_t{0x01, 0x00, 0x00}, {two}, std::nullopt, {},
         user_list_status_e::refused, 1},
        {"silent mid-list", bytes_t{}, {two, std::nullopt}, std::nullopt, {L"Eve", L"Bo"},
         user_list_status_e::no_reply, 3},
        {"tag 29 drops the rest of its part", bytes_t{},
         {cat({record(28, user(5, L"Eve")), record(29, user(6, L"X")), record(28, user(7, L"Y"))}),
          record(28, user(9, L"Cy")), bytes_t{}},
         std::nullopt, {L"Eve", L"Cy"}, user_list_status_e::bad_record, 4},
        {"length 200 drops the rest of its part", bytes_t{},
         {cat({record(28, user(5, L"Eve"), 200), record(28, user(7, L"Y"))}), record(28, user(9, L"Cy")), bytes_t{}},
         std::nullopt, {L"Cy"}, user_list_status_e::bad_record, 4},
        {"a record cut short is read from its bytes", bytes_t{},
         {record(28, {0x18, 0x05, 0x00}, 40), bytes_t{}}, std::nullopt, {L""}, user_list_status_e::bad_record, 3},
        {"a device that never ends its list", bytes_t{}, {}, two, {}, user_list_status_e::too_many, 6},
    };
    for (const auto& c : cases) {
        test::fake_helper_t helper;
        if (c.start)
            helper.reply_next(*c.start);
        else
            helper.silence_next();
        for (const auto& part : c.parts) {
            if (part)
                helper.reply_next(*part);
            else
                helper.silence_next();
        }
        helper.otherwise = c.otherwise;
        plant::user_list_limits_t limits;
        limits.max_records = 8;
        std::vector<node_entry_t> entries;
        const auto read = plant::read_web_user_records(helper, entries, limits);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.complete(), c.status == user_list_status_e::complete) << c.name;
        if (c.status != user_list_status_e::too_many)
            EXPECT_EQ(merge_test::names(entries), c.names) << c.name;
        else
            EXPECT_EQ(entries.size(), limits.max_records) << c.name;
        ASSERT_EQ(helper.sent.size(), c.requests) << c.name;
        EXPECT_EQ(helper.sent[0], (bytes_t{0x1C, 0xC0, 0x00})) << c.name;
        for (std::size_t i = 1; i < helper.sent.size(); ++i)
            EXPECT_EQ(helper.sent[i], (bytes_t{0x1C, 0x80, 0x00})) << c.name;
    }
}

TEST(user_list_read, ends_when_it_takes_too_long)
{
    test::fake_helper_t helper;
    helper.reply_next(bytes_t{});                    // the start, then a device that never ends
    helper.otherwise = record(28, user(5, L"Eve"));
    std::uint64_t now = 0;
    plant::user_list_limits_t limits;
    limits.max_total_ms = 1000;
    limits.now_ms = [&now] { return now += 100; };
    std::vector<node_entry_t> entries;
    const auto read = plant::read_web_user_records(helper, entries, limits);
    EXPECT_EQ(read.status, user_list_status_e::too_long);
    EXPECT_LE(entries.size(), 10u);
    EXPECT_FALSE(plant::describe_user_list_status(read.status).empty());
}

TEST(user_list_read, a_link_that_fails_ends_the_read)
{
    // The base helper's send throws: it has no link.
    struct no_link_t : net::programming_helper_t {
        const plant::plant_t& get_plant() const override { throw std::logic_error("none"); }
        doc::document_t& get_document() const override { throw std::logic_error("none"); }
        void log_line(const std::wstring&) override {}
    } no_link;
    std::vector<node_entry_t> entries;
    EXPECT_EQ(plant::read_web_user_records(no_link, entries).status, user_list_status_e::link_failed);
}

TEST(user_records, merge_output_is_written_in_order)
{
    using plant::cv_user_conflict_t;
    plant::merge_output_t out;
    out.complete_ = true;
    out.to_add_ = {merge_test::web_entry(1, 0x120, L"New")};
    cv_user_conflict_t tool_wins{{merge_test::web_entry(2, 0x120, L"Tool"), nullptr},
                                 {merge_test::web_entry(2, 0x130, L"Web"), nullptr}, cv_user_conflict_t::tool_e};
    cv_user_conflict_t web_wins = tool_wins;
    web_wins.tool.entry.vertex_id_ = web_wins.web.entry.vertex_id_ = 3;
    web_wins.resolve = cv_user_conflict_t::web_e;
    cv_user_conflict_t unchanged = tool_wins;
    unchanged.tool.entry.vertex_id_ = unchanged.web.entry.vertex_id_ = 4;
    unchanged.resolve = cv_user_conflict_t::unchanged_e;
    out.conflicts_ = {tool_wins, web_wins, unchanged};
    out.same_ = {merge_test::web_entry(5, 0x120, L"Same")};
    // Key 2 twice on the device: its second copy is not removed, since that would remove the
    // user kept above.
    out.to_remove_ = {merge_test::web_entry(2, 0x120, L"Copy"), merge_test::web_entry(8, 0x120, L"Gone")};

    net::prog_pool_t pool;
    plant::write_web_user_records(out, pool);
    std::vector<std::pair<std::uint16_t, bytes_t>> got;
    for (const auto& v : pool.values_)
        got.emplace_back(v.id(), bytes_t(v.begin(), v.end()));
    const std::vector<std::pair<std::uint16_t, bytes_t>> expected = {
        {28, encode(out.to_add_[0])},        {54, encode(tool_wins.tool.entry)}, {54, encode(web_wins.web.entry)},
        {54, encode(unchanged.web.entry)},   {54, encode(out.same_[0])},         {53, {8, 0, 0, 0}},
    };
    EXPECT_EQ(got, expected);

    out.complete_ = false;  // over an incomplete list nothing is written
    net::prog_pool_t none;
    plant::write_web_user_records(out, none);
    EXPECT_TRUE(none.values_.empty());
}

} // namespace
