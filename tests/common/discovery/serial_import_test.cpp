// Import of device serial numbers from CSV files: decoding, lines and fields, the rows each
// refusal skips with its report line, the limits, one undo step per file, and the entry the
// user runs (message, file dialog, encoding, report).
#include "discovery/serial_import.hpp"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "answering_file_dialogs.hpp"
#include "common/discovery/import_fixture.hpp"
#include "gui/headless_factory.hpp"
#include "restore.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"

namespace {

using serial_import_fixture_t = import_test::fixture_t;

// The lines of a report text.
std::vector<std::wstring> serial_report_lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wistringstream stream(text);
    for (std::wstring line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::wstring serial_line(int line, const std::wstring& rest) { return L"Line " + std::to_wstring(line) + L": " + rest; }

// Rows the plant (holding panel 4C000001) or the file refuse, one per line, with a line of
// exactly 4096 characters (taken) and one of 4097 (too long).
std::string serial_refusals_file()
{
    std::string longest = "76,4C000024,";
    longest.append(4096 - longest.size(), 'x');
    return "0x4C5,4C000020\n"  // 1
           "\n"                // 2 blank
           "0x4C9,4C000021\n"  // 3 no type
           "76,4C800000\n"     // 4 the type refuses it
           "76, 4c000001 \n"   // 5 in the plant already
           "76,4C000020\n"     // 6 earlier in the file
           "abc,4C000022\n"    // 7
           "76\n"              // 8
           "76,\n"             // 9
           "0x51,51000000\n"   // 10 a type that makes no node
           + longest + "\n"    // 11
           + longest + "x\n"   // 12
           "0x,1\n"            // 13
           "99999999999,1\n"   // 14
           "   \t \n"          // 15 blank
           ",00AB15\n"         // 16
           "300,00ab14";       // 17, no line break at the end
}

// A header and `count` rows without a serial number.
std::string serial_short_rows_file(int count)
{
    std::string bytes = "Code,Serial\n";
    for (int i = 0; i < count; ++i)
        bytes += "76\n";
    return bytes;
}

std::vector<std::wstring> serial_short_rows_report(int count, int shown)
{
    std::vector<std::wstring> lines = {L"0 devices imported"};
    for (int i = 0; i < shown; ++i)
        lines.push_back(serial_line(i + 2, L"product code and serial number expected"));
    if (count > shown)
        lines.push_back(L"... and " + std::to_wstring(count - shown) + L" more");
    return lines;
}

std::string serial_repeat(const std::string& text, std::size_t total_bytes)
{
    std::string bytes;
    while (bytes.size() + text.size() <= total_bytes)
        bytes += text;
    return bytes;
}

TEST_F(serial_import_fixture_t, FilesGiveTheirDevicesAndReportInOneUndoStep)
{
    const std::wstring panel = L"imp_panel|Panel \u00C9lan|";
    const std::wstring block = L"imp_block|Block|";
    const std::string mebibyte_padding(plant::serial_file_max_bytes - 11, ' ');
    struct case_t {
        const char* name;
        std::string bytes;
        int encoding;
        std::vector<std::wstring> created;
        std::vector<std::wstring> report;
    };
    const case_t cases[] = {
        {"UTF-8 with a byte-order mark before the first row",
         "\xEF\xBB\xBF"
         "300,00ab12\n0x4C5,4c000010\n",
         plant::encoding_utf8_e,
         {block + L"00AB12", panel + L"4C000010"},
         {L"2 devices imported"}},
        {"UTF-8 header beyond ASCII, quoted fields holding the separator and quotes",
         "\"C\xC3\xB3"
         "digo\",\"N\xC3\xBA"
         "mero\"\n"
         "\"0x4C5\",\"4C0000AA\",\"ignored, too\"\n"
         "\"300\",\"00A\"\"B1\"\n"
         "\"300, 1\",00AB13\n"
         " \"300\" , \"00ab13\" \n"
         "300,00AB\xF0\x9F\x98\x80\n",
         plant::encoding_utf8_e,
         {panel + L"4C0000AA", block + L"00AB13"},
         {L"2 devices imported", serial_line(3, L"00A\"B1 is not a valid identifier for Block"),
          serial_line(4, L"300, 1 is not a product code"),
          serial_line(6, L"00AB\U0001F600 is not a valid identifier for Block")}},
        {"Windows-1250 header, semicolons chosen by the first row, CR LF",
         "K\xF3"
         "d;\x8A"
         "eriov\xE9 \xE8\xEDslo\r\n"
         "76;4C000011\r\n"
         "1216;4c000012\r\n"
         "76;4C00001\xC8\r\n"
         "76;4c00001\xE8\r\n"
         "76,4C000013\r\n",
         plant::encoding_cp1250_e,
         {panel + L"4C000011", panel + L"4C000012"},
         {L"2 devices imported", serial_line(4, L"4C00001\u010C is not a valid identifier for Panel \u00C9lan"),
          serial_line(5, L"4C00001\u010D is not a valid identifier for Panel \u00C9lan"),
          serial_line(6, L"product code and serial number expected")}},
        {"Windows-1253 header, commas, CR line ends",
         "\xCA\xF9\xE4\xE9\xEA\xFC\xF2,\xD3\xE5\xE9\xF1\xDC\r300,00ab13\r300,\xE1"
         "bc123\r",
         plant::encoding_cp1253_e,
         {block + L"00AB13"},
         {L"1 devices imported", serial_line(3, L"\u03B1BC123 is not a valid identifier for Block")}},
        {"rows refused by the plant, the file, their type or their form",
         serial_refusals_file(),
         plant::encoding_utf8_e,
         {panel + L"4C000020", panel + L"4C000024", block + L"00AB14"},
         {L"3 devices imported",
          serial_line(3, L"unknown product code 0x4C9"),
          serial_line(4, L"4C800000 is not a valid identifier for Panel \u00C9lan"),
          serial_line(5, L"4C000001 is already in the plant"),
          serial_line(6, L"4C000020 is repeated"),
          serial_line(7, L"abc is not a product code"),
          serial_line(8, L"product code and serial number expected"),
          serial_line(9, L"product code and serial number expected"),
          serial_line(10, L"unknown product code 0x51"),
          serial_line(12, L"product code and serial number expected"),
          serial_line(13, L"0x is not a product code"),
          serial_line(14, L"99999999999 is not a product code"),
          serial_line(16, L"product code and serial number expected")}},
        {"an empty file", "", plant::encoding_utf8_e, {}, {L"0 devices imported"}},
        {"a header alone", "Code;Serial\r\n", plant::encoding_cp1252_e, {}, {L"0 devices imported"}},
        {"20 skipped rows, all listed", serial_short_rows_file(20), plant::encoding_utf8_e, {}, serial_short_rows_report(20, 20)},
        {"25 skipped rows, 20 listed", serial_short_rows_file(25), plant::encoding_utf8_e, {}, serial_short_rows_report(25, 20)},
        {"2 MiB of good rows", serial_repeat("300,00AB16\n", 2 * plant::serial_file_max_bytes), plant::encoding_utf8_e, {}, {L"The file is too large to import: it has 2097150 bytes, at most 1048576 are imported."}},
        {"exactly 1 MiB", "300,00AB17\n" + mebibyte_padding, plant::encoding_utf8_e, {block + L"00AB17"}, {L"1 devices imported"}},
        {"1 MiB and one byte", "300,00AB17\n" + mebibyte_padding + " ", plant::encoding_utf8_e, {}, {L"The file is too large to import: it has 1048577 bytes, at most 1048576 are imported."}},
        {"10 000 lines", "300,00AB18\n" + std::string(9999, '\n'), plant::encoding_utf8_e, {block + L"00AB18"}, {L"1 devices imported"}},
        {"10 001 lines", "300,00AB18\n" + std::string(9999, '\n') + "\r", plant::encoding_utf8_e, {}, {L"The file is too large to import: it has 10001 lines, at most 10000 are imported."}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        test::test_document_t file_document;
        test::doc_builder_t(file_document).device(L"Known", import_test::panel_type(), L"4C000001");
        const std::vector<std::wstring> before = detached_devices(file_document);
        const std::size_t undo_before = file_document.get_undo_list().size();

        const plant::serial_import_report_t report =
            plant::import_serial_rows(file_document, plant::parse_serial_file(c.bytes, c.encoding));

        EXPECT_EQ(serial_report_lines(report.text()), c.report);
        std::vector<std::wstring> expected = before;
        expected.insert(expected.end(), c.created.begin(), c.created.end());
        EXPECT_EQ(detached_devices(file_document), expected);
        EXPECT_EQ(report.created.size(), c.created.size());
        if (c.created.empty()) {
            EXPECT_EQ(file_document.get_undo_list().size(), undo_before);
            continue;
        }
        ASSERT_EQ(file_document.get_undo_list().size(), undo_before + 1);
        file_document.undo(file_document);
        EXPECT_EQ(detached_devices(file_document), before);
    }
}

// The user's entry: the optional message, the CSV file dialog, the encoding, the report.
class serial_import_entry_fixture_t : public import_test::fixture_t {
protected:
    void SetUp() override
    {
        import_test::fixture_t::SetUp();
        cfg::get_config_store().reload();
        env_ = std::make_unique<gui::headless::environment_t>();
        env_->set_modal_timeout(std::chrono::milliseconds(3000));
    }
    void TearDown() override
    {
        env_.reset();
        import_test::fixture_t::TearDown();
    }

    std::wstring write_file(const std::string& name, const std::string& bytes)
    {
        const std::string path = root_ + "/" + name;
        shell_test::write_bytes(path, bytes);
        return from_utf8(path);
    }

    // Plays the user: Ok on the optional message, then `encoding` picked in the encoding
    // dialog (none: Cancel there).
    void answer_dialogs(const wchar_t* encoding)
    {
        env_->on_modal([](gui::headless::window_t& w) {
            EXPECT_NO_THROW(w.label(L"With this option you can import serial numbers\n"
                                    L"exported as CSV (comma separated values) from a spreadsheet"));
            w.button(L"Ok").click();
        });
        env_->on_modal([encoding](gui::headless::window_t& w) {
            EXPECT_EQ(w.title(), L"Import serial numbers");
            EXPECT_EQ(w.combo_at(0).get_text(), L"UTF-8");
            if (!encoding) {
                w.button(L"Cancel").click();
                return;
            }
            EXPECT_TRUE(w.combo_at(0).pick(std::wstring(encoding)));
            w.button(L"Ok").click();
        });
    }

    std::vector<std::wstring> message_texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env_->messages())
            texts.push_back(m.text);
        return texts;
    }

    std::unique_ptr<gui::headless::environment_t> env_;
};

TEST_F(serial_import_entry_fixture_t, AsksMessageFileAndEncodingThenReports)
{
    auto dialogs = std::make_shared<test::answering_file_dialogs_t>();
    test::installed_t installed(vfs::set_file_dialogs, dialogs);

    // Cancelled in the file dialog, then in the encoding dialog: nothing read, nothing shown.
    env_->on_modal([](gui::headless::window_t& w) { w.button(L"Ok").click(); });
    plant::import_serial_numbers(document);
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_NE(dialogs->asked[0].find(L"*.csv"), std::wstring::npos) << dialogs->asked[0];
    dialogs->answer = write_file("greek.csv", "\xCA\xF9\xE4\xE9\xEA\xFC\xF2;\xD3\xE5\xE9\xF1\xDC\r\n"
                                              "300;00ab21\r\n300;\xE1" "bc123\r\n");
    answer_dialogs(nullptr);
    plant::import_serial_numbers(document);
    EXPECT_TRUE(message_texts().empty());
    EXPECT_TRUE(detached_devices().empty());

    answer_dialogs(L"Windows-1253 (Greek)");
    plant::import_serial_numbers(document);
    EXPECT_EQ(message_texts(),
              std::vector<std::wstring>{L"1 devices imported\nLine 3: \u03B1BC123 is not a valid identifier for Block"});
    EXPECT_EQ(detached_devices(), std::vector<std::wstring>{L"imp_block|Block|00AB21"});
    EXPECT_EQ(env_->pending_scripts(), 0u);

    // Too large: refused by its size before it is read.
    env_->clear_messages();
    dialogs->answer = write_file("large.csv", serial_repeat("300,00AB22\n", 2 * plant::serial_file_max_bytes));
    answer_dialogs(L"UTF-8");
    plant::import_serial_numbers(document);
    ASSERT_EQ(env_->messages().size(), 1u);
    EXPECT_EQ(env_->messages()[0].text,
              L"The file is too large to import - " + dialogs->answer + L": it has 2097150 bytes, at most 1048576 are imported.");
    EXPECT_NE(env_->messages()[0].style & mb_error_e, 0);

    // Too many lines (a header and 10 000 rows): read, then refused, naming the file and its lines.
    env_->clear_messages();
    dialogs->answer = write_file("lines.csv", "Code;Serial\n" + serial_repeat("300;00AB23\n", 11 * 10000));
    answer_dialogs(L"UTF-8");
    plant::import_serial_numbers(document);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{L"The file is too large to import - " + dialogs->answer +
                                                         L": it has 10001 lines, at most 10000 are imported."});
    EXPECT_EQ(detached_devices(), std::vector<std::wstring>{L"imp_block|Block|00AB21"});

    // A file that cannot be opened.
    env_->clear_messages();
    dialogs->answer = from_utf8(root_ + "/missing.csv");
    answer_dialogs(L"UTF-8");
    plant::import_serial_numbers(document);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{L"Cannot open file " + dialogs->answer +
                                                         L": No such file or directory"});
    EXPECT_EQ(detached_devices(), std::vector<std::wstring>{L"imp_block|Block|00AB21"});

    // A FIFO no one writes to: refused at once, never waited on.
    env_->clear_messages();
    ASSERT_EQ(::mkfifo((root_ + "/fifo.csv").c_str(), 0600), 0);
    dialogs->answer = from_utf8(root_ + "/fifo.csv");
    answer_dialogs(L"UTF-8");
    plant::import_serial_numbers(document);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{L"Cannot open file " + dialogs->answer + L": not a regular file"});

    // The message switched off for good: the file dialog comes first.
    cfg::get_config()->disabled_msgs = {L"cvs-import"};
    env_->clear_messages();
    dialogs->answer = write_file("latin.csv", "0x4C5,4c000021\n");
    env_->on_modal([](gui::headless::window_t& w) {
        EXPECT_TRUE(w.combo_at(0).pick(std::wstring(L"Windows-1252 (Western European)")));
        w.button(L"Ok").click();
    });
    plant::import_serial_numbers(document);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{L"1 devices imported"});
    EXPECT_EQ(detached_devices(),
              (std::vector<std::wstring>{L"imp_block|Block|00AB21", L"imp_panel|Panel \u00C9lan|4C000021"}));
}

} // namespace
