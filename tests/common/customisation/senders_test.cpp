// The program-pool sender's items byte for byte, its refusals, "save", "send" and "message";
// the memory writes of the panel programming; the video sensor's reply.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "customisation/senders.hpp"
#include "customisation/video_sensor.hpp"
#include "customisation_support.hpp"
#include "firmware/corvane_sender.hpp"
#include "firmware/scheme_machine.hpp"
#include "panel_catalogue/memory_writes.hpp"
#include "programming/prog_pool_dialog.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"

namespace {

using namespace customisation_test;

std::string run(gui::parser_prog_pool_t& sender)
{
    try {
        sender.cmd_file(L"script.txt", 0);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

std::string bytes(std::size_t count, const std::function<char(std::size_t)>& at)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s.push_back(at(i));
    return s;
}

// A 300-byte file whose bytes name their place.
const std::string file300 = bytes(300, [](std::size_t i) { return char(i * 7 + 3); });

std::string slice_hex(const std::string& s, std::size_t from, std::size_t count)
{
    return hex(s.substr(from, count));
}

TEST(pool_sender, items_byte_for_byte)
{
    const std::string plain = bytes(100, [](std::size_t i) { return char('0' + i % 10); });
    const std::string escaped(64, '\x1B');
    // 55 plain bytes, then 0x82 and 0x83 (escaped too): 73 framed bytes in all.
    const std::string near_limit = std::string(55, '0') + std::string(4, '\x82') + std::string(5, '\x83');
    struct row_t {
        const char* what;
        files_t files;
        std::function<void(gui::parser_prog_pool_t&)> act; // after the script
        std::vector<std::string> expected;
    } rows[] = {
        {"write_data of 100 plain bytes at 0x100 in a frame at 0x1000",
         {{L"script.txt", ""}},
         [&](gui::parser_prog_pool_t& s) {
             s.push_frame(L"frame.txt", 0x1000);
             s.write_data(0x100, plain.data(), int(plain.size()));
         },
         {"25 00 4D 00 11 00 00 64 00 00 00 00 00 00 00 40 " + slice_hex(plain, 0, 64),
          "25 00 31 00 11 00 00 64 00 00 00 40 00 00 00 24 " + slice_hex(plain, 64, 36)}},
        {"64 escaped bytes go in pieces of 32",
         {{L"script.txt", ""}},
         [&](gui::parser_prog_pool_t& s) { s.write_data(0, escaped.data(), 64); },
         {"25 00 2D 00 00 00 00 40 00 00 00 00 00 00 00 20 " + slice_hex(escaped, 0, 32),
          "25 00 2D 00 00 00 00 40 00 00 00 20 00 00 00 20 " + slice_hex(escaped, 32, 32)}},
        {"a piece whose framed size passes 72 only with its last byte is cut to 48",
         {{L"script.txt", ""}},
         [&](gui::parser_prog_pool_t& s) { s.write_data(0, near_limit.data(), 64); },
         {"25 00 3D 00 00 00 00 40 00 00 00 00 00 00 00 30 " + slice_hex(near_limit, 0, 48),
          "25 00 1D 00 00 00 00 40 00 00 00 30 00 00 00 10 " + slice_hex(near_limit, 48, 16)}},
        {"flash of 300 bytes at 0x10000",
         {{L"script.txt", "(flash 65536 \"f.bin\")"}, {L"f.bin", file300}},
         nullptr,
         {"2E 00 44 00 00 01 00 " + slice_hex(file300, 0, 64), "2E 00 44 40 00 01 00 " + slice_hex(file300, 64, 64),
          "2E 00 44 80 00 01 00 " + slice_hex(file300, 128, 64), "2E 00 44 C0 00 01 00 " + slice_hex(file300, 192, 64),
          "2E 00 30 00 01 01 00 " + slice_hex(file300, 256, 44)}},
        {"flush resolved against the running file's folder, blocks of 200",
         {{L"script.txt", "(file 0 \"sub/inner.txt\")"}, {L"sub/inner.txt", "(flush 16 \"g.bin\" 200)"},
          {L"sub/g.bin", file300}},
         nullptr,
         {"44 00 CC 10 00 00 00 " + slice_hex(file300, 0, 200), "44 00 68 D8 00 00 00 " + slice_hex(file300, 200, 100)}},
        {"read of 70 bytes",
         {{L"script.txt", "(read 65536 70)"}},
         nullptr,
         {"2E 80 05 00 00 01 00 20", "2E 80 05 20 00 01 00 20", "2E 80 05 40 00 01 00 06"}},
        {"update of \"abc\"",
         {{L"script.txt", "(update \"u.bin\" 65536)"}, {L"u.bin", "abc"}},
         nullptr,
         {"13 00 04 03 00 00 00", "14 00 08 00 00 01 00 26 61 62 63", "15 00 04 26 01 4A 02", "17 00 00"}},
        {"update of an empty file",
         {{L"script.txt", "(update \"u.bin\" 65536)"}, {L"u.bin", ""}},
         nullptr,
         {"13 00 04 00 00 00 00", "15 00 04 00 00 00 00", "17 00 00"}},
        {"update in blocks of 2: the check runs over the whole image",
         {{L"script.txt", "(update \"u.bin\" 16 2)"}, {L"u.bin", "abc"}},
         nullptr,
         {"13 00 04 03 00 00 00", "14 00 07 10 00 00 00 C3 61 62", "14 00 06 12 00 00 00 63 63",
          "15 00 04 26 01 4A 02", "17 00 00"}},
        {"erase",
         {{L"script.txt", "(erase 4096 8192)"}},
         nullptr,
         {"2E 40 08 00 10 00 00 00 20 00 00"}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        gui::parser_prog_pool_t sender(nullptr, 0, package(row.files));
        EXPECT_EQ(run(sender), "");
        if (row.act)
            row.act(sender);
        EXPECT_EQ(items(sender.pool()), row.expected);
    }
}

TEST(pool_sender, block_sizes_the_item_length_cannot_carry_stop_the_script)
{
    const struct {
        const char* script;
        const char* error; // empty: accepted
    } rows[] = {
        {"(flash 0 \"f.bin\" 251)", ""},
        {"(flash 0 \"f.bin\" 252)", "Invalid block size 252"},
        {"(flush 0 \"f.bin\" 0)", "Invalid block size 0"},
        {"(flush 0 \"f.bin\" -3)", "Invalid block size -3"},
        {"(update \"f.bin\" 0 250)", ""},
        {"(update \"f.bin\" 0 251)", "Invalid block size 251"},
        {"(update \"f.bin\" 0 0)", "Invalid block size 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        gui::parser_prog_pool_t sender(nullptr, 0, package({{L"script.txt", row.script}, {L"f.bin", file300}}));
        EXPECT_EQ(run(sender), row.error);
        EXPECT_EQ(sender.pool().values_.empty(), *row.error != '\0');
    }
    // A missing file stops the script with the package's error.
    gui::parser_prog_pool_t sender(nullptr, 0, package({{L"script.txt", "(flash 0 \"none.bin\")"}}));
    EXPECT_NE(run(sender).find("none.bin"), std::string::npos);
}

// What a script may gather before a send: its items and their data bytes, each cap at one
// under, at and one over. A flash item with a 124-byte block carries 128 bytes.
TEST(pool_sender, the_items_and_bytes_before_a_send_are_capped_exactly)
{
    using sender_t = gui::parser_prog_pool_t;
    const std::string refused = "The script asks for more than 1048576 items or 32 MB of data before a send";
    // A read of 4 MiB asks for 131072 items of 32 bytes; eight of them fill the item cap.
    std::string full_reads;
    for (int i = 0; i < 8; ++i)
        full_reads += "(read 0 4194304)";
    static_assert(sender_t::max_pool_items == 8 * 131072);
    const std::size_t half = sender_t::max_pool_bytes / 2;
    static_assert(sender_t::max_pool_bytes / 2 % 128 == 0);
    // Half the byte cap in 128-byte items, then a file whose last item holds `tail` bytes of data.
    const std::string full(half / 128 * 124, 'f');
    const auto short_by_one_item = [&](std::size_t tail) { return std::string(full.size() - 124 + tail, 's'); };
    // The second file ends 5, 4 or 6 bytes short of the cap; a read adds an item of 5 bytes.
    const std::string flashes = "(flash 0 \"a.bin\" 124)(flash 0 \"b.bin\" 124)(read 0 1)";
    const struct {
        const char* name;
        std::string script;
        std::string second_file;
        bool refused;
    } rows[] = {
        {"items one under the cap", full_reads.substr(16) + "(read 0 4194272)", "", false},
        {"items at the cap", full_reads, "", false},
        {"items one over the cap", full_reads + "(read 0 1)", "", true},
        {"bytes one under the cap", flashes, short_by_one_item(118), false},
        {"bytes at the cap", flashes, short_by_one_item(119), false},
        {"bytes one over the cap", flashes, short_by_one_item(120), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sender_t sender(nullptr, 0,
                        package({{L"script.txt", row.script}, {L"a.bin", full}, {L"b.bin", row.second_file}}));
        const std::string error = run(sender);
        if (row.refused) {
            EXPECT_EQ(error.rfind(refused, 0), 0u) << error;
            EXPECT_NE(error.find("script.txt"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }
    }
}

// Records what each "send" would transmit.
class recording_pool_t : public gui::parser_prog_pool_t {
public:
    using parser_prog_pool_t::parser_prog_pool_t;
    std::vector<std::vector<std::string>> sent;
    std::vector<std::string> texts;

protected:
    int transmit(const std::wstring& text) override
    {
        sent.push_back(items(pool()));
        texts.push_back(to_utf8(text));
        return int(sent.size()) + 4;
    }
};

TEST(pool_sender, each_send_transmits_what_was_queued_since_the_last_and_returns_its_result)
{
    recording_pool_t sender(nullptr, 7,
                            package({{L"script.txt", "(erase 1 2)(if (= 5 (send \"one\")) (read 16 1))"
                                                     "(if (= 6 (send \"two\")) (erase 3 4))"}}));
    EXPECT_EQ(run(sender), "");
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[0], std::vector<std::string>{"2E 40 08 01 00 00 00 02 00 00 00"});
    EXPECT_EQ(sender.sent[1], std::vector<std::string>{"2E 80 05 10 00 00 00 01"});
    EXPECT_EQ(sender.texts, (std::vector<std::string>{"one", "two"}));
    // Queued after the last send: left for the owner.
    EXPECT_EQ(items(sender.pool()), std::vector<std::string>{"2E 40 08 03 00 00 00 04 00 00 00"});
}

TEST(pool_sender, a_send_to_a_key_without_vertex_sends_nothing_and_empties_the_pool)
{
    document_t document;
    gui::parser_prog_pool_t sender(&document, 12345, package({{L"script.txt", "(erase 1 2)(message \"r\" (send \"x\"))"}}));
    int shown_style = -1;
    std::wstring shown;
    auto saved = gui::set_message_box_hook([&](int style, const std::wstring& text, const std::wstring&) {
        shown_style = style;
        shown = text;
        return int(mb_result_ok_e);
    });
    EXPECT_EQ(run(sender), "");
    gui::set_message_box_hook(saved);
    EXPECT_TRUE(sender.pool().values_.empty());
    // The script got 0, which as the question flag gives an OK-only box.
    EXPECT_EQ(shown, L"r");
    EXPECT_EQ(shown_style & (mb_ok_e | mb_cancel_e), int(mb_ok_e));
}

// OK answers 1; Cancel (or a closed box) answers 0 and the script goes on. An unattended run
// shows no box: a question gets 0 (the safe answer), a plain message 1.
TEST(pool_sender, message_answers_one_for_ok_zero_for_cancel_and_asks_no_one_unattended)
{
    const struct {
        bool unattended;
        int question;
        int answer;
        int expected;
        int style; // 0: no box
    } rows[] = {
        {false, 0, mb_result_ok_e, 1, mb_ok_e},
        {false, 1, mb_result_ok_e, 1, mb_ok_e | mb_cancel_e},
        {false, 1, mb_result_cancel_e, 0, mb_ok_e | mb_cancel_e},
        {false, 0, mb_result_cancel_e, 0, mb_ok_e},
        {true, 1, mb_result_ok_e, 0, 0},
        {true, 0, mb_result_ok_e, 1, 0},
    };
    const std::wstring saved_test_prog = opt::test_prog.value;
    for (const auto& row : rows) {
        opt::test_prog.value = row.unattended ? L"Panel" : L"";
        int style = 0;
        auto saved = gui::set_message_box_hook([&](int s, const std::wstring&, const std::wstring&) {
            style = s;
            return row.answer;
        });
        gui::parser_prog_pool_t pool_sender(nullptr, 0, package({}));
        EXPECT_EQ(pool_sender.cmd_message(L"q", row.question), row.expected);
        EXPECT_EQ(style & (mb_ok_e | mb_cancel_e), row.style);
        style = 0;
        const auto corvane = gui::make_corvane_parser(nullptr, package({}));
        EXPECT_EQ(corvane->cmd_message(L"q", row.question), row.expected) << "Corvane";
        EXPECT_EQ(style & (mb_ok_e | mb_cancel_e), row.style) << "Corvane";
        gui::set_message_box_hook(saved);
    }
    opt::test_prog.value = saved_test_prog;
}

class pool_save_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        shell_test::user_folders_fixture::SetUp();
        data_.append_bytes("\x01\x02\x00\xFF", 4);
        common_ = to_utf8(vfs::get_common_config_folder());
        saved_ = to_utf8(vfs::get_script_save_folder());
    }
    // cmd_save's error text, empty when it saved; with a package, into that package's folder.
    std::string save(const std::wstring& name, bool with_data = true, const std::wstring& package_path = {})
    {
        document_t document;
        if (with_data)
            document.store_cache_data(resources::flash_data_name, data_, true);
        gui::parser_prog_pool_t sender(&document, 0, package({}));
        if (!package_path.empty())
            sender.set_save_package(package_path);
        try {
            sender.cmd_save(name);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    std::string data() const { return std::string(reinterpret_cast<const char*>(data_.data()), data_.size()); }

    net::packet_t data_;
    std::string common_;
    std::string saved_;
};

TEST_F(pool_save_test, the_program_s_own_files_are_never_replaced)
{
    // Every file the program writes into its common folder (the addressed ones for a panel or
    // server at 10.0.0.5): a script saving under that name writes its own folder's file.
    const char* const own_files[] = {
        "known_hosts",
        "sent.txt",
        "plant.sql",
        "default.txt",
        "vocal.skin",
        "ding.wav",
        "logo_quor.bmp",
        "logo.txt",
        "10.0.0.5font_msg.json",
        "10.0.0.5vocal_msg.json",
        "10.0.0.5Plant.sql",
        "10.0.0.5Sipconf.sql",
        "temp-10.0.0.5.sql",
        "lumozefra-version10.0.0.5.ini",
        "10.0.0.5-site.quor-zefra",
        "site.quor-zefra",
        "sensor.bin",
        "sensor.map",
        "osd.bin",
        "osd.map",
    };
    for (const char* name : own_files)
        shell_test::write_bytes(common_ + "/" + name, std::string("genuine ") + name);
    std::filesystem::create_directories(common_ + "/resources/pkg");

    for (const char* name : own_files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(save(from_utf8(name)), "");
        EXPECT_EQ(shell_test::read_bytes(common_ + "/" + name), std::string("genuine ") + name);
        EXPECT_EQ(shell_test::read_bytes(saved_ + "/" + name), data());
    }
    EXPECT_EQ(save(L"resources"), "");
    EXPECT_TRUE(std::filesystem::is_directory(common_ + "/resources/pkg"));

    // The same through a package script, after the known-hosts file's own name.
    document_t document;
    document.store_cache_data(resources::flash_data_name, data_, true);
    gui::parser_prog_pool_t sender(&document, 0, package({{L"script.txt", "(save \"known_hosts\")"}}));
    shell_test::write_bytes(saved_ + "/known_hosts", "older save");
    EXPECT_EQ(run(sender), "");
    EXPECT_EQ(shell_test::read_bytes(common_ + "/known_hosts"), "genuine known_hosts");
    EXPECT_EQ(shell_test::read_bytes(saved_ + "/known_hosts"), data());
}

TEST_F(pool_save_test, plain_names_only_each_refusal_naming_the_name_and_the_cause)
{
    EXPECT_EQ(save(L"out.bin", false), "No buffer to save");

    const std::string outside = root_ + "/outside.txt";
    shell_test::write_bytes(outside, "outside");
    std::filesystem::create_symlink(outside, saved_ + "/link.bin");
    std::filesystem::create_directories(saved_ + "/folder");
    const std::string long_name(201, 'n');
    const struct {
        std::wstring name;
        std::string error; // empty: saved
    } rows[] = {
        {L"flash.bin", ""},
        {L"Lesefl\u00E4che \U0001F600.bin", ""},
        {std::wstring(200, L'n'), ""},
        {L"", "The script cannot save \"\": the name is empty"},
        {L".", "The script cannot save \".\": the name begins with a dot"},
        {L"..", "The script cannot save \"..\": the name begins with a dot"},
        {L".hidden", "The script cannot save \".hidden\": the name begins with a dot"},
        {L"../known_hosts", "The script cannot save \"../known_hosts\": the name holds a folder or drive part"},
        {L"../lumozefra-common/sent.txt", "holds a folder or drive part"},
        {L"/tmp/x", "The script cannot save \"/tmp/x\": the name holds a folder or drive part"},
        {L"sub/y", "holds a folder or drive part"},
        {L"a\\b", "holds a folder or drive part"},
        {L"C:z", "holds a folder or drive part"},
        {std::wstring(L"a\0b", 3), "The script cannot save \"a?b\": the name holds a control character"},
        {L"a\nb", "The script cannot save \"a?b\": the name holds a control character"},
        {L"del\x7F", "holds a control character"},
        {from_utf8(long_name), "the name is longer than 200 bytes"},
        {L"link.bin", "The script cannot save \"link.bin\": " + saved_ + " holds a link or folder of that name"},
        {L"folder", "holds a link or folder of that name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(to_utf8(row.name));
        const std::string error = save(row.name);
        if (row.error.empty()) {
            EXPECT_EQ(error, "");
            const std::string path = saved_ + "/" + to_utf8(row.name);
            EXPECT_EQ(shell_test::read_bytes(path), data());
            EXPECT_EQ(shell_test::mode_of(path), 0600u);
        } else {
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        }
    }
    EXPECT_EQ(shell_test::read_bytes(outside), "outside");
    EXPECT_TRUE(std::filesystem::is_symlink(saved_ + "/link.bin"));
    EXPECT_EQ(shell_test::mode_of(saved_), 0700u);
    // Nothing but the saved files (no temporaries) in the save folder, nothing in the common one.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(saved_))
        files += entry.is_regular_file() && !entry.is_symlink() ? 1 : 0;
    EXPECT_EQ(files, 3u);
    EXPECT_TRUE(std::filesystem::is_empty(common_));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(common_).parent_path() / "x"));
}

// Every character of the refused ranges, and the characters on each side of a range, inside
// a name: line and paragraph separators, text direction marks, C0 and C1 controls.
TEST_F(pool_save_test, names_with_separators_direction_marks_or_controls_are_refused)
{
    const struct {
        wchar_t first;
        wchar_t last;
    } refused[] = {
        {0x0000, 0x001F},
        {0x007F, 0x009F},
        {0x061C, 0x061C},
        {0x200E, 0x200F},
        {0x2028, 0x2029},
        {0x202A, 0x202E},
        {0x2066, 0x2069},
    };
    const wchar_t allowed[] = {0x0020, 0x007E, 0x00A0, 0x061B, 0x061D, 0x200D, 0x2010,
                               0x2027, 0x202F, 0x2065, 0x206A};
    for (const auto& range : refused) {
        for (wchar_t c = range.first; c <= range.last; ++c) {
            SCOPED_TRACE(static_cast<unsigned>(c));
            const std::wstring name = std::wstring(L"x") + c + L"y.bin";
            const std::string error = save(name);
            EXPECT_EQ(error, "The script cannot save \"x?y.bin\": the name holds a control character, a line "
                             "separator or a text direction mark");
            EXPECT_FALSE(std::filesystem::exists(saved_ + "/" + to_utf8(name)));
        }
    }
    for (const wchar_t c : allowed) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const std::wstring name = std::wstring(L"x") + c + L"y.bin";
        EXPECT_EQ(save(name), "");
        EXPECT_EQ(shell_test::read_bytes(saved_ + "/" + to_utf8(name)), data());
    }
}

// What a package keeps is capped, each package on its own: entries one under, at and one
// over the cap, a replaced file counted once; bytes the same.
TEST_F(pool_save_test, a_package_keeps_at_most_its_files_and_bytes)
{
    using sender_t = gui::parser_prog_pool_t;
    const std::wstring package_path = from_utf8(root_) + L"/downloads/logo-pack.zip";
    const std::string folder = saved_ + "/logo-pack.zip";
    EXPECT_EQ(save(L"first.bin", true, package_path), "");
    EXPECT_EQ(shell_test::read_bytes(folder + "/first.bin"), data());
    EXPECT_EQ(shell_test::mode_of(folder), 0700u);
    for (std::size_t i = 1; i + 2 < sender_t::max_saved_files; ++i)
        shell_test::write_bytes(folder + "/old" + std::to_string(i), "o");
    EXPECT_EQ(save(L"under.bin", true, package_path), "") << "one under the cap";
    EXPECT_EQ(save(L"at.bin", true, package_path), "") << "at the cap";
    EXPECT_EQ(save(L"at.bin", true, package_path), "") << "a replaced file is counted once";
    EXPECT_EQ(save(L"over.bin", true, package_path),
              "The script cannot save \"over.bin\": the package's save folder " + folder + " would hold more than " +
                  std::to_string(sender_t::max_saved_files) +
                  " files; remove the saved files that are no longer needed from it");
    EXPECT_FALSE(std::filesystem::exists(folder + "/over.bin"));
    // Another package has a folder and a cap of its own; no package name goes into a path.
    EXPECT_EQ(save(L"over.bin", true, from_utf8(root_) + L"/other.zip"), "");
    EXPECT_EQ(shell_test::read_bytes(saved_ + "/other.zip/over.bin"), data());
    EXPECT_EQ(save(L"x.bin", true, from_utf8(root_) + L"/.hidden"), "");
    EXPECT_EQ(shell_test::read_bytes(saved_ + "/package/x.bin"), data());

    // Bytes: a sparse filler leaves room for one under, exactly, and one byte less than the
    // four bytes read back.
    const std::string bytes_folder = saved_ + "/big.zip";
    const std::wstring big = from_utf8(root_) + L"/big.zip";
    const std::uint64_t cap = sender_t::max_saved_bytes;
    const std::uint64_t fillers[] = {cap - 4 - 1, cap - 4, cap - 3};
    std::filesystem::create_directories(bytes_folder);
    for (const std::uint64_t filler : fillers) {
        SCOPED_TRACE(filler);
        std::filesystem::remove(bytes_folder + "/b.bin");
        shell_test::write_bytes(bytes_folder + "/filler", "");
        std::filesystem::resize_file(bytes_folder + "/filler", filler);
        const std::string error = save(L"b.bin", true, big);
        if (filler + 4 <= cap) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(shell_test::read_bytes(bytes_folder + "/b.bin"), data());
            // Saving the same name again replaces it: its old bytes are not counted twice.
            EXPECT_EQ(save(L"b.bin", true, big), "");
        } else {
            EXPECT_EQ(error, "The script cannot save \"b.bin\": the package's save folder " + bytes_folder +
                                 " would hold more than " + std::to_string(cap >> 20) +
                                 " MiB; remove the saved files that are no longer needed from it");
            EXPECT_FALSE(std::filesystem::exists(bytes_folder + "/b.bin"));
        }
    }
    // No temporaries stay behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(saved_))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// No link is followed on the way to a saved file: not one that is there before the save (the
// save folder or the package's folder itself a link), nor one swapped in between the checks
// and the write (the file's name, the package's folder, the save folder).
TEST_F(pool_save_test, no_link_is_followed_before_or_after_the_checks)
{
    const std::wstring package_path = from_utf8(root_) + L"/pkg.zip";
    const std::string outside = root_ + "/outside";
    const std::string outside_file = outside + "/target.bin";
    const std::string package_folder = saved_ + "/pkg.zip";
    const auto swap_for_link = [&](const std::string& path, const std::string& target) {
        std::filesystem::rename(path, path + "-moved");
        std::filesystem::create_symlink(target, path);
    };
    const struct {
        const char* what;
        std::string swapped; // what becomes a link to the outside
        std::string target;  // where that link points
        bool before;         // before the save, else in the window after the checks
        std::string written; // where the save's bytes land, after a swap in the window
    } rows[] = {
        {"the save folder a link", saved_, outside, true, ""},
        {"the package folder a link", package_folder, outside, true, ""},
        {"the file's name swapped", package_folder + "/target.bin", outside_file, false,
         package_folder + "/target.bin"},
        {"the package folder swapped", package_folder, outside, false, package_folder + "-moved/target.bin"},
        {"the save folder swapped", saved_, outside, false, saved_ + "-moved/pkg.zip/target.bin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(outside);
        shell_test::write_bytes(outside_file, "outside");
        ASSERT_EQ(save(L"target.bin", true, package_path), "");
        shell_test::write_bytes(package_folder + "/target.bin", "before");
        std::string error;
        if (row.before) {
            swap_for_link(row.swapped, row.target);
            error = save(L"target.bin", true, package_path);
            EXPECT_NE(error.find("is a link or not a folder that can be written"), std::string::npos) << error;
        } else {
            const auto hook = gui::parser_prog_pool_t::set_save_window_hook(
                [&] { swap_for_link(row.swapped, row.target); });
            error = save(L"target.bin", true, package_path);
            gui::parser_prog_pool_t::set_save_window_hook(hook);
            // Written where the checks looked, in place of the entry there (the link itself).
            EXPECT_EQ(error, "");
            EXPECT_FALSE(std::filesystem::is_symlink(row.written));
            EXPECT_EQ(shell_test::read_bytes(row.written), data());
        }
        EXPECT_EQ(shell_test::read_bytes(outside_file), "outside") << error;
        std::size_t outside_entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(outside))
            ++outside_entries;
        EXPECT_EQ(outside_entries, 1u) << error;
        // Put back what was moved aside.
        if (std::filesystem::exists(row.swapped + "-moved")) {
            std::filesystem::remove(row.swapped);
            std::filesystem::rename(row.swapped + "-moved", row.swapped);
        }
    }
}

TEST(memory_writes, pieces_go_from_the_end_of_the_block_to_its_start)
{
    const std::string block = bytes(130, [](std::size_t i) { return char(i); });
    const std::uint32_t a = 0x12340;
    const struct {
        std::size_t size;
        std::vector<std::string> expected;
    } rows[] = {
        {130,
         {"2E 00 44 82 23 01 00 " + slice_hex(block, 66, 64), "2E 00 44 42 23 01 00 " + slice_hex(block, 2, 64),
          "2E 00 06 40 23 01 00 00 01"}},
        {128, {"2E 00 44 80 23 01 00 " + slice_hex(block, 64, 64), "2E 00 44 40 23 01 00 " + slice_hex(block, 0, 64)}},
        {64, {"2E 00 44 40 23 01 00 " + slice_hex(block, 0, 64)}},
        {3, {"2E 00 07 40 23 01 00 00 01 02"}},
        {0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        net::prog_pool_t pool;
        pool.push_back(net::prog_value_t(0x0102));
        net::push_memory_write_commands(pool, block.substr(0, row.size), a);
        std::vector<std::string> expected{"02 01 00"};
        expected.insert(expected.end(), row.expected.begin(), row.expected.end());
        EXPECT_EQ(items(pool), expected);
    }
}

TEST(video_sensor, reply_names_the_sensor)
{
    const struct {
        std::vector<std::uint8_t> reply;
        bool is_reply;
        const wchar_t* name;
    } rows[] = {
        {{0x00, 0x09, 0x4D, 0x54, 0x39, 0x56, 0x31, 0x33, 0x00}, true, L"MT9V13"},
        {{0x00, 0x09, 0x4F, 0x56, 0x00, 0x41}, true, L"OV"},
        {{0x00, 0x09, 0x41, 0x42}, true, L"AB"}, // no zero byte: to the end
        {{0x00, 0x09}, true, L""},
        {{0x00, 0x08, 0x4D, 0x00}, false, L""},
        {{0x09}, false, L""},
    };
    for (const auto& row : rows) {
        net::packet_t packet;
        packet.append_bytes(row.reply.data(), std::uint32_t(row.reply.size()));
        bool is_reply = !row.is_reply;
        EXPECT_EQ(net::video_sensor::parse_reply(packet, &is_reply), row.name);
        EXPECT_EQ(is_reply, row.is_reply);
    }
}

} // namespace
