// Decoding, the trace text-log form, the trace window's model and the saving of one device's
// trace.
#include "base/text.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "diagnostics/trace_view_model.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_text.hpp"
#include "restore.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using dir = net::trace_direction_t;
using bytes_t = std::vector<std::uint8_t>;

net::trace_record_t packet(bytes_t bytes, std::optional<std::uint8_t> selector = std::nullopt,
                           std::uint32_t address = 0, dir direction = dir::sent)
{
    net::trace_record_t r;
    r.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1765722000123)); // 2025-12-14T14:20:00.123Z
    r.direction = direction;
    r.address = address;
    r.selector = selector;
    r.bytes = std::move(bytes);
    net::mark_programming_secrets(r);
    net::mask_trace_secrets(r);
    return r;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class temp_dir_t {
public:
    temp_dir_t()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trace-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~temp_dir_t() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

TEST(TraceDecode, RecordsDecodeByTheirSelector)
{
    struct row_t {
        const char* what;
        net::trace_record_t record;
        int bus_table;
        std::wstring text;
    };
    const row_t rows[] = {
        {"A, C", packet({0x01, 0x12, 0x34, 0x56}), 0, L"Door open  A=1234 C=56"},
        {"second table", packet({0x01, 0x12, 0x34, 0x56}), 1, L"E.P Call  A=1234 C=56"},
        {"default", packet({0x0A, 0x05, 0x06}), 0, L"Intercom REC. Handet on hook  05 C=06"},
        {"text field", packet({0x0D, 1, 2, 3}), 0, L"Sending YR/310 receiver parameter  P=01 F=02 Programming: C=03"},
        {"plain caption", packet({0x11, 1, 2, 3}), 1, L"YR/310 programming parameters  P=01 F=02 Programming: C=03"},
        {"system 01", packet({0x7F, 1, 0xA, 0xB, 0xC, 0xD, 2, 0x12, 0x34, 9}), 0,
         L"System 01  01 0A0B0C0D 02 1234 C=09"},
        {"bit fields", packet({0x7E, 0xAA, 0xBB, 0xCC, 0x12, 0x34, 0x56, 0b10110111}), 1,
         L"System 01 calls  AABBCC A=1234 56 C=2D B=3"},
        {"short", packet({0x01, 0x12}), 0, L"Door open  A=-- C=--"},
        {"longer", packet({0x01, 0x12, 0x34, 0x56, 0x77}), 0, L"Door open  A=1234 C=56 + 77"},
        {"unknown code", packet({0x60, 0x01, 0x02}), 0, L"Unknown command 60  01 C=02"},
        {"identification request", packet({0, 1}, 0), 0, L"Identification request"},
        {"identification", packet({0, 2, 0x78, 0x56, 0x34, 0x12}, 0), 0, L"Identification  12345678"},
        {"announcement", packet({0, 7, 0x78, 0x56, 0x34, 0x12}, 0), 0, L"Announcement  12345678"},
        {"other service", packet({0, 9, 1}, 0), 0, L"Service  09 01"},
        {"labelled values", packet({1, 58, 0, 12, 4, 3, 2, 1, 5, 0, 0, 0, 3, 'A', 'b', 0, 0x19, 0x40, 0}, 1), 0,
         L"Programming  58 Relay/input info for Ossel owner 01020304 number 5 Type: Input Active: active open "
         L"\"Ab\"; 16409 Clear relay event list"},
        {"device info", packet({1, 59, 0, 6, 0x21, 0, 0, 0, 'X', 0}, 1), 0,
         L"Programming  59 Device info for Ossel address 00000021 \"X\""},
        {"read request", packet({1, 0x1A, 0x80, 0}, 1), 0, L"Programming  32794 read Relay time data"},
        {"unlabelled and a piece", packet({1, 100, 0, 2, 0xAA, 0xBB, 0x05}, 1), 0, L"Programming  100: AA BB + 05"},
        {"plant password", packet({1, 30, 0, 3, 'a', 'b', 'c', 26, 0, 1, 9}, 1), 0,
         L"Programming  30: ** ** **; 26 Relay time data: 09"},
        {"access code", packet({1, 86, 0, 8, 0, 0, 2, 1, '1', '2', '3', '4'}, 1), 0,
         L"Programming  86: 00 00 02 01 ** ** ** **"},
        {"read of the password", packet({1, 30, 0x80, 2, 'p', 'w'}, 1), 0, L"Programming  32798: ** **"},
        {"keypad access entry", packet({1, 36, 0, 11, 5, 7, 0, 0, 0, 'R', '1', '2', '3', '4', 0}, 1), 0,
         L"Programming  36: 05 07 00 00 00 ** ** ** ** ** **"},
        {"short code with a name", packet({1, 36, 0, 10, 7, 1, 1, 0, 0, 'A', 0, '1', '2', 0}, 1), 0,
         L"Programming  36: 07 01 01 00 00 41 00 ** ** **"},
        {"name only", packet({1, 36, 0, 7, 3, 1, 0, 0, 0, 'A', 0}, 1), 0, L"Programming  36: 03 01 00 00 00 41 00"},
        {"MIFARE key A", packet({1, 90, 0, 4, 5, 'A', '1', 0}, 1), 0, L"Programming  90: 05 ** ** **"},
        {"packed MIFARE key A", packet({1, 77, 0, 8, 5, 90, 0, 4, 5, 'A', '1', 0}, 1), 0,
         L"Programming  77: 05 5A 00 04 05 ** ** **"},
        {"another packed value", packet({1, 77, 0, 5, 5, 91, 0, 1, 7}, 1), 0, L"Programming  77: 05 5B 00 01 07"},
        {"other selector", packet({5, 1, 2}, 5), 0, L"Selector 5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(net::decode_trace_record(row.record, {row.bus_table}).text(), row.text);
    }
}

TEST(TraceDecode, TarnAccessWordsAreMasked)
{
    const std::pair<bytes_t, std::wstring> rows[] = {
        {{0x02, 0xFF, 0x12, 0x3A, 0x7F, 71}, L"02 FF ** ** 7F 47"}, // a keypad code
        {{0x02, 0xFF, 0x12, 0x34, 0x7F, 82}, L"02 FF ** ** 7F 52"}, // a badge number
        {{0x02, 0xFF, 0x56, 0x78, 0x7F, 83}, L"02 FF ** ** 7F 53"}, // its last word
        {{0x02, 0xFF, 0x01, 0x23, 0x7F, 70}, L"02 FF 01 23 7F 46"}, // a rule's address
        {{0x02, 0xFF, 0x02, 0x11, 0x7F, 68}, L"02 FF 02 11 7F 44"}, // a numbered relay
    };
    for (const auto& [bytes, hex] : rows)
        EXPECT_EQ(net::trace_hex(packet(bytes, 2)), hex);
}

TEST(TraceDecode, CodesThatDevicesAnnounceAreMaskedWhereverTheyTravel)
{
    using secrets_t = std::vector<net::trace_secret_t>;
    struct row_t {
        const char* what;
        bytes_t bytes;
        std::optional<std::uint8_t> selector;
        dir direction;
        secrets_t secrets;
    };
    const row_t rows[] = {
        {"badge part '!', direct", {0xFF, 0x34, 0x12, 0x7F, 0x21}, std::nullopt, dir::received, {{1, 2}}},
        {"badge part '\"' on selector 2", {2, 0xFF, 0xBC, 0x9A, 0x7F, 0x22}, 2, dir::received, {{2, 2}}},
        {"badge part '#'", {0xFF, 0x78, 0x56, 0x7F, 0x23}, std::nullopt, dir::received, {{1, 2}}},
        {"24-bit code: its three bytes", {0xFF, 0x56, 0x34, 0x7D, 0x12}, std::nullopt, dir::received, {{1, 2}, {4, 1}}},
        {"24-bit code on selector 2", {2, 0xFF, 0x56, 0x34, 0x7D, 0x12}, 2, dir::received, {{2, 2}, {5, 1}}},
        {"a code record on selector 1", {1, 2, 1, 1, 3, 0xAB, 0xCD, 0xEF}, 1, dir::received, {{5, 3}}},
        {"a record longer than the bytes", {1, 2, 1, 0, 9, '1', '2'}, 1, dir::received, {{5, 2}}},
        {"in a search's answer", {0, 0x31, 0xFF, 0x34, 0x12, 0x7F, 0x21}, 0, dir::received, {{3, 2}}},
        {"through a Plim node's tunnel, check byte too",
         {0, 0x78, 0x56, 0x34, 0x12, 0x35, 0xFF, 0x56, 0x34, 0x7D, 0x12, 0x99}, 0, dir::received, {{7, 2}, {10, 2}}},
        {"a tunnel frame of a shorter message stays",
         {0, 0x78, 0x56, 0x34, 0x12, 0x34, 0xFF, 0x56, 0x34, 0x7D, 0x00, 0x99}, 0, dir::received, {}},
        {"a Tarn identifier stays", {0x67, 0x12, 0x34, 0x56, 0x78}, std::nullopt, dir::received, {}},
        {"a word of code 33 the host sends stays", {0xFF, 0x34, 0x12, 0x7F, 0x21}, std::nullopt, dir::sent, {}},
        {"another Tarn word stays", {0xFF, 0x34, 0x12, 0x7F, 0x24}, std::nullopt, dir::received, {}},
        {"a block's password word on selector 2", {2, 0xFF, 0x31, 0x32, 0x7F, 41}, 2, dir::sent, {{2, 2}}},
        {"a badge code word", {0xFF, 0x12, 0x34, 0x7F, 16}, std::nullopt, dir::sent, {{1, 2}}},
        {"a badge code word packed with its address", {2, 0xFF, 0x12, 0x34, 0x7F, 18}, 2, dir::sent, {{2, 2}}},
        {"a second badge code word", {2, 0xFF, 0x12, 0x34, 0x7F, 21}, 2, dir::sent, {{2, 2}}},
        {"a badge's number stays", {2, 0xFF, 0x00, 0x05, 0x7F, 11}, 2, dir::sent, {}},
        {"a block's mode word stays", {2, 0xFF, 0xAA, 0x45, 0x7F, 10}, 2, dir::sent, {}},
        {"a badge code word for another sub-address stays", {2, 0xFF, 0x12, 0x34, 0x05, 16}, 2, dir::sent, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const net::trace_record_t r = packet(row.bytes, row.selector, 0, row.direction);
        EXPECT_EQ(r.secrets, row.secrets);
        for (const auto& secret : row.secrets)
            for (std::uint32_t i = secret.offset; i < secret.offset + secret.length && i < r.bytes.size(); ++i)
                EXPECT_EQ(r.bytes[i], 0) << "byte " << i;
    }
}

TEST(TraceDecode, EveryCommandOfBothTablesHasACaptionAndAKnownLayout)
{
    const auto& table = net::diagnostic_field_table();
    for (int t = 0; t < 2; ++t)
        for (const auto* c = table.tables[t]; c->caption; ++c) {
            EXPECT_FALSE(net::plain_caption(c->caption).empty());
            EXPECT_EQ(net::plain_caption(c->caption).find_first_of(L"\x0E\x0F"), std::wstring::npos);
            EXPECT_FALSE(table.fields(c->layout).empty());
        }
}

TEST(TraceText, LinesHaveTheDocumentedFormAndReadBack)
{
    auto note = packet({});
    note.direction = dir::note;
    note.note = "line\tone\nback\\slash";
    const std::vector<net::trace_record_t> records = {
        packet({1, 30, 0, 2, 'p', 'w'}, 1, 0x00A1B2C3),
        packet({0x01, 0x12, 0x34, 0x56}, std::nullopt, 0, dir::received),
        note,
    };
    const std::string text = net::format_trace_text(records);
    EXPECT_EQ(text, std::string(net::trace_text_header) + "\n"
                        "2025-12-14T14:20:00.123Z\tsent\t00A1B2C3\t1\t01 1E 00 02 ** **\t\tProgramming  30: ** **\n"
                        "2025-12-14T14:20:00.123Z\treceived\t00000000\t-\t01 12 34 56\t\tDoor open  A=1234 C=56\n"
                        "2025-12-14T14:20:00.123Z\tnote\t00000000\t-\t\tline\\tone\\nback\\\\slash\t\n");
    std::size_t skipped = 99;
    const auto back = net::parse_trace_text(text, &skipped);
    EXPECT_EQ(skipped, 0u);
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].time, records[i].time);
        EXPECT_EQ(back[i].direction, records[i].direction);
        EXPECT_EQ(back[i].address, records[i].address);
        EXPECT_EQ(back[i].selector, records[i].selector);
        EXPECT_EQ(back[i].bytes, records[i].bytes);
        EXPECT_EQ(back[i].secrets, records[i].secrets);
        EXPECT_EQ(back[i].note, records[i].note);
    }
}

TEST(TraceText, LinesThatCannotBeReadAreSkipped)
{
    const char* const good = "2025-12-14T14:20:00.123Z\tsent\t00000001\t-\t01 02\tn\tx";
    EXPECT_TRUE(net::parse_trace_line(good));
    const char* const bad[] = {
        "2025-12-14 14:20:00.123Z\tsent\t00000001\t-\t01 02\tn",  // time form
        "2025-12-14T14:20:00.123\tsent\t00000001\t-\t01 02\tn",   // no zone
        "2025-12-14T14:20:00.123Z\tsend\t00000001\t-\t01 02\tn",  // direction
        "2025-12-14T14:20:00.123Z\tsent\t0000001\t-\t01 02\tn",   // address digits
        "2025-12-14T14:20:00.123Z\tsent\t0000000G\t-\t01 02\tn",  // address digit
        "2025-12-14T14:20:00.123Z\tsent\t00000001\t256\t01 02\tn", // selector
        "2025-12-14T14:20:00.123Z\tsent\t00000001\t-\t01 0G\tn",  // byte
        "2025-12-14T14:20:00.123Z\tsent\t00000001\t-\t01 2\tn",   // half a byte
        "2025-12-14T14:20:00.123Z\tsent\t00000001\t-\t0102\tn",   // no blank
        "2025-12-14T14:20:00.123Z\tsent\t00000001\t-\t01 02",     // too few fields
    };
    std::string text = "#comment\n\n";
    for (const char* line : bad) {
        EXPECT_FALSE(net::parse_trace_line(line)) << line;
        text += std::string(line) + "\r\n";
    }
    text += good;
    std::size_t skipped = 0;
    EXPECT_EQ(net::parse_trace_text(text, &skipped).size(), 1u);
    EXPECT_EQ(skipped, std::size(bad));
}

TEST(TraceViewModel, FindGoesRoundInBothDirectionsIgnoringCase)
{
    net::trace_log_t log;
    log.append(packet({0x01, 0x12, 0x34, 0x56}));          // 0 Door open
    log.append(packet({0, 1}, 0, 0x00ABCDEF));              // 1 Identification request, address
    log.append(packet({0x02, 0xAB, 0xCD, 0x01}));          // 2 Porter call, hex AB CD
    log.append(net::make_trace_note("door CLOSED"));         // 3 note
    net::trace_view_model_t model(log);
    ASSERT_TRUE(model.refresh());
    ASSERT_EQ(model.size(), 4u);

    struct row_t {
        std::wstring term;
        std::optional<std::size_t> from;
        bool forward;
        std::optional<std::size_t> found;
    };
    const row_t rows[] = {
        {L"DOOR", std::nullopt, true, 0}, {L"door", 0, true, 3},  {L"door", 3, true, 0},
        {L"door", 0, false, 3},           {L"door", 3, false, 0}, {L"abcdef", std::nullopt, false, 1},
        {L"ab cd", 0, true, 2},           {L"sent", 2, true, 0},  {L"note", 0, true, 3},
        {L"nothing", 0, true, {}},         {L"", 0, true, {}},     {L"door", 0, true, 3},
        {L"porter", 2, true, 2}, // the only match is the current row
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(to_utf8(row.term));
        EXPECT_EQ(model.find(row.term, row.from, row.forward), row.found);
    }
}

TEST(TraceViewModel, FollowsTheLogsDropsClearsAndFilter)
{
    net::trace_log_t log(3, 1000);
    net::trace_view_model_t model(log);
    EXPECT_FALSE(model.refresh());
    for (std::uint8_t i = 1; i <= 5; ++i)
        log.append(packet({i}, std::nullopt, i % 2));
    ASSERT_TRUE(model.refresh());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model.record(0).bytes, bytes_t{3});

    log.append(packet({6}));
    ASSERT_TRUE(model.refresh());
    ASSERT_EQ(model.size(), 3u); // 3 was dropped by the log
    EXPECT_EQ(model.record(0).bytes, bytes_t{4});

    model.set_address_filter(std::vector<std::uint32_t>{1});
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model.record(0).bytes, bytes_t{5});
    model.set_address_filter(std::nullopt);
    EXPECT_EQ(model.size(), 3u);

    model.clear_log();
    log.append(packet({7}));
    EXPECT_TRUE(model.refresh());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model.record(0).bytes, bytes_t{7});
}

TEST(TraceViewModel, SavedFileHoldsTheRowsWithSecretsMasked)
{
    net::trace_log_t log;
    auto finder = log.add_secret_finder(net::mark_programming_secrets);
    auto record = packet({1, 30, 0, 3, 'a', 'b', 'c'}, 1);
    record.bytes = {1, 30, 0, 3, 'a', 'b', 'c'}; // clear again: the log's finder must mask it
    record.secrets.clear();
    log.append(record);
    net::trace_view_model_t model(log);
    model.refresh();
    EXPECT_EQ(model.cell(0, net::trace_view_model_t::hex_e), L"01 1E 00 03 ** ** **");

    temp_dir_t dir;
    model.save((dir / "trace.txt").wstring());
    const std::string text = read_file(dir / "trace.txt");
    EXPECT_EQ(text, net::format_trace_text(log.snapshot()));
    EXPECT_EQ(text.find("61 62 63"), std::string::npos);
    EXPECT_NE(text.find("01 1E 00 03 ** ** **"), std::string::npos);
}

TEST(TraceViewModel, RunCountNeverGoesBelowZero)
{
    const int before = net::details::open_programming_dialogs();
    EXPECT_EQ(net::details::trace_run_count(true), before + 1);
    EXPECT_EQ(net::details::trace_run_count(true), before + 2);
    EXPECT_EQ(net::details::trace_run_count(false), before + 1);
    EXPECT_EQ(net::details::trace_run_count(false), before);
    if (before == 0) {
        EXPECT_EQ(net::details::trace_run_count(false), 0);
    }
    EXPECT_EQ(net::details::open_programming_dialogs(), before);
}

TEST(DeviceTrace, WaitsThenSavesTheDevicesRecordsAndTheUnaddressedOnes)
{
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    auto node = boost::make_shared<plant::node_physical_t>(L"Panel", nullptr, L"A1B2C3");
    node->set_address(0x21);
    auto* vertex = document->plant_.add_vertex(node);
    auto* other = document->plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"X", nullptr, L"not hex"));
    EXPECT_EQ(net::device_trace_addresses(*document, vertex), (std::vector<std::uint32_t>{0x21, 0xA1B2C3}));
    EXPECT_TRUE(net::device_trace_addresses(*document, other).empty());

    std::vector<std::chrono::milliseconds> waits;
    test::installed_t wait(net::details::set_trace_wait, [&](std::chrono::milliseconds d) { waits.push_back(d); });
    auto& log = net::trace_log();
    log.clear();
    log.append(packet({1}, std::nullopt, 0x21));
    log.append(packet({2}, std::nullopt, 0x99));
    log.append(packet({3}, std::nullopt, 0xA1B2C3));
    log.append(packet({4}, std::nullopt, 0));

    temp_dir_t dir;
    net::details::save_device_trace(*document, vertex, (dir / "diagnostic.txt").wstring());
    EXPECT_EQ(waits, std::vector{std::chrono::milliseconds(1010)});
    const auto saved = net::parse_trace_text(read_file(dir / "diagnostic.txt"));
    // The device's records and those that name no device (the link's own frames and notes).
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].bytes, bytes_t{1});
    EXPECT_EQ(saved[1].bytes, bytes_t{3});
    EXPECT_EQ(saved[2].bytes, bytes_t{4});

    // The same through the facade of an unattended run, by node name.
    net::noname::session_facade_t facade(*document);
    EXPECT_FALSE(facade.select_node(L"Nobody"));
    EXPECT_FALSE(facade.save((dir / "nobody.txt").wstring()));
    EXPECT_FALSE(std::filesystem::exists(dir / "nobody.txt"));
    ASSERT_TRUE(facade.select_node(L"Panel"));
    ASSERT_TRUE(facade.save((dir / "facade.txt").wstring()));
    EXPECT_EQ(read_file(dir / "facade.txt"), read_file(dir / "diagnostic.txt"));

    // A vertex that is no device gets an empty trace, not everybody's.
    net::details::save_device_trace(*document, other, (dir / "other.txt").wstring());
    EXPECT_TRUE(net::parse_trace_text(read_file(dir / "other.txt")).empty());
    log.clear();
}

} // namespace
