// The switchboard's user list, its compression and its file.
#include "receiver_bus_fixture.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "receivers/switchboard_file.hpp"
#include "shell/folders.hpp"
#include "support/restore.hpp"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rcvprog_sbfile {

using plant::vertex_handle_t;
using bytes_t = std::vector<std::uint8_t>;

const bytes_t sb_header{0x6D, 0x73, 0x62, 0x0A, 0x0F, 0x6E, 0x10, 0x0A};

bytes_t with_header(const std::string& lines)
{
    bytes_t out = sb_header;
    out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

bytes_t bytes_of(const net::packet_t& packet)
{
    return bytes_t(packet.data(), packet.data() + packet.size());
}

bytes_t decompress(const bytes_t& in)
{
    std::vector<char> out(1 << 16);
    unsigned length = static_cast<unsigned>(out.size());
    std::vector<char> source(in.begin(), in.end());
    EXPECT_EQ(BZ2_bzBuffToBuffDecompress(out.data(), &length, source.data(), static_cast<unsigned>(source.size()), 0, 0),
              BZ_OK);
    return bytes_t(out.begin(), out.begin() + length);
}

struct folder_dialogs_t : vfs::file_dialogs_t {
    bool show_file_dialog(bool, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                          std::wstring&) override
    {
        return false;
    }
    bool show_folder_dialog(const std::wstring& message, const std::wstring&, std::wstring& chosen) override
    {
        asked.push_back(message);
        chosen = answer;
        return !answer.empty();
    }
    std::wstring answer;
    std::vector<std::wstring> asked;
};

struct switchboard_file : ::testing::Test {
    switchboard_file()
    {
        block = p.block(30, 60);
        units = p.pad(block, plant::tarnsubline_e);
        const auto porter = p.device(L"porter-tarn", L"Porter", L"", 0x0200, p.pad(block, plant::porters_tarn_e));
        sb = p.device(L"drassa-sb", L"SB", L"45000001", 0x0200, p.pad(porter, plant::porter_tarn_e));
    }
    bytes_t data()
    {
        net::packet_t packet;
        plant::make_drassa_sb_data(p.node<plant::node_drassa_sb_t>(sb), p.document.plant_, sb, packet);
        return bytes_of(packet);
    }

    rcv_test::layers_t layers;
    rcv_test::plant_t p;
    vertex_handle_t block = nullptr, units = nullptr, sb = nullptr;
};

// The porter station (a Marlo user at the switchboard's own address) is left out.
TEST_F(switchboard_file, users_in_address_order_with_the_address_only_where_not_next)
{
    for (const auto& [name, at] : std::vector<std::pair<const wchar_t*, std::uint32_t>>{
             {L"D", 9}, {L"B", 6}, {L"A", 5}, {L"C", 7}})
        p.unit(name, at, units);
    EXPECT_EQ(data(), with_header("A\t5\nB\nC\nD\t9\n"));
}

// The first line always carries its address, even the address 1.
TEST_F(switchboard_file, the_first_line_carries_its_address)
{
    p.unit(L"One", 1, units);
    p.unit(L"Two", 2, units);
    EXPECT_EQ(data(), with_header("One\t1\nTwo\n"));
}

TEST_F(switchboard_file, lines_of_addresses_above_16_bits_equal_addresses_and_odd_names)
{
    p.unit(L"F", 0x12346, units);
    p.unit(L"E", 0x12345, units);
    p.unit(L"Y", 0x5, units);
    p.unit(L"X", 0x5, units);
    // A name outside ASCII, one outside the 16-bit range (two 3-byte halves), one with a TAB
    // and an LF that must not make a line or a field of their own.
    p.unit(L"\u00e9", 0x20, units);
    p.unit(L"\U0001F600", 0x30, units);
    p.unit(L"Evil\t1\nHack", 0x40, units);
    const std::string expected = "X\t5\nY\t5\n\xC3\xA9\t20\n\xED\xA0\xBD\xED\xB8\x80\t30\nEvil 1 Hack\t40\nE\t2345\nF\n";
    EXPECT_EQ(data(), with_header(expected));
}

// The encoder at the edges of its 1-, 2- and 3-byte forms.
TEST(switchboard_line_field, utf8_forms_change_at_their_boundaries)
{
    const struct {
        const wchar_t* text;
        std::string bytes;
    } rows[] = {
        {L"\u007F", "\x7F"},
        {L"\u0080", "\xC2\x80"},
        {L"\u07FF", "\xDF\xBF"},
        {L"\u0800", "\xE0\xA0\x80"},
        {L"\uFFFD", "\xEF\xBF\xBD"},
        {L"\U00010000", "\xED\xA0\x80\xED\xB0\x80"}, // two 3-byte halves, as the peer reads them
        {L"a\rb", "a b"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(plant::line_field_utf8(row.text), row.bytes) << to_utf8(row.text);
}

TEST_F(switchboard_file, users_of_nested_blocks_are_listed_those_below_a_unit_are_not)
{
    const auto flat = p.unit(L"Flat", 0x0101, units);
    p.unit(L"Inner", 0x0102, p.pad(flat, plant::tarnsubline_e));
    auto nested = boost::make_shared<plant::node_named_t>(L"Area", nullptr);
    const auto area = p.document.plant_.add_vertex(nested);
    p.attach(units, area);
    p.unit(L"Far", 0x0110, p.pad(area, plant::tarnsubline_e));
    EXPECT_EQ(data(), with_header("Flat\t101\nFar\t110\n"));
}

TEST_F(switchboard_file, a_switchboard_outside_any_block_has_no_data)
{
    const auto loose = p.device(L"drassa-sb", L"Loose", L"45000002", 0x0300, p.root_pad);
    net::packet_t packet;
    plant::make_drassa_sb_data(p.node<plant::node_drassa_sb_t>(loose), p.document.plant_, loose, packet);
    EXPECT_EQ(packet.size(), 0u);
}

TEST_F(switchboard_file, the_export_writes_the_compressed_list_where_the_installer_says)
{
    p.unit(L"A", 5, units);
    p.unit(L"B", 6, units);
    auto dialogs = std::make_shared<folder_dialogs_t>();
    test::installed_t installed(vfs::set_file_dialogs, std::shared_ptr<vfs::file_dialogs_t>(dialogs));
    std::vector<std::wstring> boxes;
    test::installed_t hook(gui::set_message_box_hook, gui::message_box_hook_t([&](int, const std::wstring& text, const std::wstring&) {
                               boxes.push_back(text);
                               return mb_result_ok_e;
                           }));
    char folder_template[] = "/tmp/sb_export_XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    const auto file = folder / "sb_data.tarn";
    const auto id = p.document.plant_.get_vertex_id(sb);
    auto& node = p.node<plant::node_drassa_sb_t>(sb);

    // Cancelled: nothing.
    plant::export_drassa_sb_data(node, p.document.plant_, id);
    EXPECT_EQ(dialogs->asked, std::vector<std::wstring>{L"Select the SD or another folder to place the file"});
    EXPECT_FALSE(std::filesystem::exists(file));

    // Over an older file of that name.
    { std::ofstream(file) << "old content that is longer than the list"; }
    dialogs->answer = std::wstring(folder.wstring());
    plant::export_drassa_sb_data(node, p.document.plant_, id);
    std::ifstream in(file, std::ios::binary);
    const bytes_t written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 3), "BZh");
    EXPECT_EQ(written[3], '2'); // block size 2
    EXPECT_EQ(decompress(written), with_header("A\t5\nB\n"));
    EXPECT_TRUE(boxes.empty());

    // A folder it cannot write to (a user who may write anywhere has none).
    const auto locked = folder / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    const bool writable = !std::ofstream(locked / "probe").fail();
    if (!writable) {
        dialogs->answer = locked.wstring();
        plant::export_drassa_sb_data(node, p.document.plant_, id);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], L"Cannot write file " + (locked / "sb_data.tarn").wstring());
        EXPECT_FALSE(std::filesystem::exists(locked / "sb_data.tarn"));
    }
    ::chmod(locked.c_str(), 0700);
    std::filesystem::remove_all(folder);
}

TEST_F(switchboard_file, a_switchboard_without_block_exports_an_empty_stream)
{
    const auto loose = p.device(L"drassa-sb", L"Loose", L"45000002", 0x0300, p.root_pad);
    auto dialogs = std::make_shared<folder_dialogs_t>();
    test::installed_t installed(vfs::set_file_dialogs, std::shared_ptr<vfs::file_dialogs_t>(dialogs));
    char folder_template[] = "/tmp/sb_export_XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    dialogs->answer = folder.wstring();
    plant::export_drassa_sb_data(p.node<plant::node_drassa_sb_t>(loose), p.document.plant_,
                                 p.document.plant_.get_vertex_id(loose));
    std::ifstream in(folder / "sb_data.tarn", std::ios::binary);
    const bytes_t written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(decompress(written).empty());
    std::filesystem::remove_all(folder);
}

TEST_F(switchboard_file, compression_keeps_the_bytes_or_leaves_them)
{
    net::packet_t packet;
    packet.append_bytes(std::string_view("hello hello hello"));
    const auto serial = packet.serial();
    plant::compress_packet(packet, false);
    EXPECT_EQ(packet.size(), 17u);
    plant::compress_packet(packet, true);
    EXPECT_NE(packet.serial(), serial);
    EXPECT_EQ(decompress(bytes_of(packet)), bytes_t({'h', 'e', 'l', 'l', 'o', ' ', 'h', 'e', 'l', 'l', 'o', ' ', 'h',
                                                     'e', 'l', 'l', 'o'}));
}

} // namespace rcvprog_sbfile
