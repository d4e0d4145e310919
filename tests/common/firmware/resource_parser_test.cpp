// The resource-script parser: the sixteen commands and their arguments, include frames and
// the error reports, through a parser that records the operations it is asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "firmware/scheme_machine.hpp"

#include "core/commands.hpp"
#include "resource_script_support.hpp"

namespace {

using namespace firmware_test;

struct script_case_t {
    const char* name;
    files_t files;
    std::string expected;
    std::wstring top = L"script.txt";
};

std::string padding(std::size_t bytes) {
    return std::string(bytes, ' ');
}

class resource_parser_cases : public ::testing::TestWithParam<script_case_t> {};

TEST_P(resource_parser_cases, runs_the_script_into_these_calls) {
    const auto& c = GetParam();
    recording_parser_t parser(c.files);
    EXPECT_EQ(run_script(parser, c.top), c.expected);
}

const script_case_t script_cases[] = {
    {"byte_order_mark_is_dropped", {{L"script.txt", "\xEF\xBB\xBF(text 1 \"a\")"}}, "text a 1 @0"},
    {"three_bytes_are_evaluated_unchanged",
     {{L"script.txt", "\xEF\xBB\xBF"}},
     " | Scheme error at line 1 in file script.txt"},
    {"offsets_accumulate_through_includes",
     {{L"script.txt", "(file 4096 \"a.txt\")"}, {L"a.txt", "(file 256 \"b.txt\")"}, {L"b.txt", "(text 0 \"x\")"}},
     "file a.txt 4096 @0; file b.txt 256 @4096; text x 0 @4352"},
    {"included_names_are_relative_to_the_running_file",
     {{L"a/b/script.txt", "(file 0 \"c.txt\")"}, {L"a/b/c.txt", "(text 5 \"in c\")"}},
     "file c.txt 0 @0; text in c 5 @0",
     L"a/b/script.txt"},
    {"a_name_with_a_colon_is_used_unchanged",
     {{L"a/script.txt", "(file 0 \"x:y.txt\")"}, {L"x:y.txt", "(text 0 \"colon\")"}},
     "file x:y.txt 0 @0; text colon 0 @0",
     L"a/script.txt"},
    {"definitions_do_not_pass_into_an_included_file",
     {{L"script.txt", "(define v 1)\n(file 0 \"inner.txt\")"}, {L"inner.txt", "\n(text v \"x\")"}},
     "file inner.txt 0 @0 | Scheme error at line 2 in file inner.txt"},
    {"nor_back_out_of_it",
     {{L"script.txt", "(file 0 \"inner.txt\")\n(text w \"x\")"}, {L"inner.txt", "(define w 1)"}},
     "file inner.txt 0 @0 | Scheme error at line 2 in file script.txt"},
    {"error_on_line_seven",
     {{L"pack/logo.txt", "(text 0 \"1\")\n\n\n\n\n\n(undefined-command 3)\n(text 0 \"8\")"}},
     "text 1 0 @0 | Scheme error at line 7 in file logo.txt",
     L"pack/logo.txt"},
    {"error_on_the_first_line", {{L"script.txt", "(car 5)"}}, " | Scheme error at line 1 in file script.txt"},
    {"error_past_4095_bytes_has_no_line",
     {{L"script.txt", padding(4095) + "\n(car 5)"}},
     " | Scheme error at line -1 in file script.txt"},
    {"a_read_error_reports_where_the_reader_stopped",
     {{L"script.txt", "(text 0 \"a\")\n(text 1 \"b\"\n"}},
     "text a 0 @0 | Scheme error at line 3 in file script.txt"},
    {"the_innermost_file_and_line_are_reported",
     {{L"script.txt", "\n(file 0 \"inner.txt\")"}, {L"inner.txt", "\n\n(oops)"}},
     "file inner.txt 0 @0 | Scheme error at line 3 in file inner.txt"},
    {"a_missing_file_ends_the_run_with_the_file_system_error",
     {{L"script.txt", "(text 0 \"a\")\n(file 0 \"nope.txt\")\n(text 0 \"b\")"}},
     "text a 0 @0; file nope.txt 0 @0 | Cannot open archive entry nope.txt"},
    {"a_script_running_itself_ends_at_the_depth_limit",
     {{L"script.txt", "(text 0 \"in\")(file 1 \"script.txt\")"}},
     [] {
         std::string calls = "text in 0 @0";
         for (int depth = 1; depth < 8; ++depth)
             calls += "; file script.txt 1 @" + std::to_string(depth - 1) + "; text in 0 @" + std::to_string(depth);
         return calls + "; file script.txt 1 @7 | Script files nest more than 8 deep in file script.txt";
     }()},
    {"read_sizes_up_to_4_mib_pass",
     {{L"script.txt", "(read 1 4194304)(read 2 4194305)(read 3 -1)(read 4 0)(text 0 \"on\")"}},
     "read 1 4194304 @0; read 4 0 @0; text on 0 @0"},
    {"font_defaults_and_a_string_where_the_height_belongs",
     {{L"script.txt", "(font \"Arial\" 32 128)(font \"Arial\" 32 128 \"x\" 9)(font \"Arial\" 32 128 16 8)"
                      "(font \"Arial\" 32 128 16)"}},
     "font Arial 32 128 20 6 1 0 0 @0; font Arial 32 128 20 6 1 0 0 @0; font Arial 32 128 16 8 1 0 0 @0; "
     "font Arial 32 128 16 6 1 0 0 @0"},
    {"swapped_arguments_skip_the_command",
     {{L"script.txt", "(text \"Ciao\" 16)(bitmap \"a.bmp\" 1)(file \"a.txt\" 0)(text 16 \"Ciao\")"}},
     "text Ciao 16 @0"},
    {"every_command_with_its_arguments_and_defaults",
     {{L"script.txt", "(bitmap 7 \"logo.bmp\")(sound 9 \"v.wav\")(sound 9 \"v.wav\" 50)(erase 1 2)"
                      "(flash 3 \"f.bin\")(flush 4 \"g.bin\" 32)(save \"s.bin\")(update \"u.bin\" 5)"
                      "(update \"u.bin\" 5 16)(command 6 \"AB\")(cmos 8 \"c.ini\")(message \"hi\")"
                      "(message \"q\" 2)(send \"go\")(text 1 \"extra\" 2 3)"}},
     "bitmap logo.bmp 7 1 @0; sound v.wav 9 100 @0; sound v.wav 9 50 @0; erase 1 2 @0; flash f.bin 3 64 @0; "
     "flush g.bin 4 32 @0; save s.bin @0; update u.bin 5 64 @0; update u.bin 5 16 @0; command 6 [41 42] @0; "
     "cmos c.ini 8 @0; message hi 0 @0; message q 2 @0; send go @0; text extra 1 @0"},
    {"missing_required_arguments_skip_each_command",
     {{L"script.txt", "(text)(font \"A\" 1)(bitmap 1)(file 1)(message)(sound 1)(erase 1)(flash 1)(flush)"
                      "(read 1)(save)(update \"u\")(command 1)(send)(cmos 1)(text 0 \"on\")"}},
     "text on 0 @0"},
    {"results_of_message_and_send_reach_the_script",
     {{L"script.txt", "(text (message \"q\") \"m\")(text (+ 1 (send \"go\")) \"s\")"}},
     "message q 0 @0; text m 7 @0; send go @0; text s 8 @0"},
    {"integers_that_fit_their_fields_pass",
     {{L"script.txt", "(text #xFFFFFFFF \"top\")(erase 0 4294967295)(message \"q\" -2147483648)"
                      "(file -5 \"a.txt\")(file 4294967295 \"a.txt\")"},
      {L"a.txt", "(text 0 \"x\")"}},
     "text top -1 @0; erase 0 -1 @0; message q -2147483648 @0; file a.txt -5 @0; text x 0 @-5; "
     "file a.txt -1 @0; text x 0 @-1"},
    {"an_address_past_32_bits_is_refused",
     {{L"script.txt", "(text 0 \"a\")\n(erase 4294967296 4294967298)\n(text 0 \"b\")"}},
     "text a 0 @0 | erase: the number 4294967296 does not fit its field (0 to 4294967295) at line 2 in file "
     "script.txt"},
    {"a_negative_address_is_refused",
     {{L"script.txt", "(flash -1 \"f.bin\")"}},
     " | flash: the number -1 does not fit its field (0 to 4294967295) at line 1 in file script.txt"},
    {"a_bignum_is_refused_by_its_digits",
     {{L"script.txt", "(text (expt 2 100) \"x\")"}},
     " | text: the number 1267650600228229401496703205376 does not fit its field (0 to 4294967295) at line 1 in "
     "file script.txt"},
    {"a_very_long_number_is_cut_in_the_message",
     {{L"script.txt", "(cmos (- (expt 10 60)) \"c.ini\")"}},
     " | cmos: the number -1" + std::string(38, '0') + "... does not fit its field (0 to 4294967295) at line 1 in file script.txt"},
    {"a_signed_field_refuses_past_31_bits",
     {{L"script.txt", "(message \"q\" 2147483648)"}},
     " | message: the number 2147483648 does not fit its field (-2147483648 to 2147483647) at line 1 in file "
     "script.txt"},
    {"a_fraction_is_refused", {{L"script.txt", "(text 1.5 \"x\")"}}, " | text: 1.5 is not an exact integer at line 1 in file script.txt"},
    {"an_inexact_integer_is_refused", {{L"script.txt", "(font \"A\" 32 126 20.0)"}}, " | font: 20.0 is not an exact integer at line 1 in file script.txt"},
    {"a_ratio_is_refused_in_an_optional_place", {{L"script.txt", "(flush 0 \"f.bin\" 2/3)"}}, " | flush: 2/3 is not an exact integer at line 1 in file script.txt"},
    {"a_refused_number_is_named_at_its_line_in_its_own_file_past_4095_bytes",
     {{L"script.txt", "(file 0 \"inner.txt\")"}, {L"inner.txt", padding(5000) + "\n\n(wait \"w\" 1e3)"}},
     "file inner.txt 0 @0 | wait: 1000.0 is not an exact integer at line 3 in file inner.txt"},
    {"a_script_that_is_not_utf8_is_refused_before_it_runs",
     {{L"script.txt", "(text 0 \"a\")\n(text 0 \"caf\xE9\")"}},
     " | The script is not valid UTF-8 at line 2 in file script.txt"},
    {"an_included_script_that_is_not_utf8_is_named",
     {{L"script.txt", "(file 0 \"inner.txt\")"}, {L"inner.txt", "\n\n\n(text 0 \"\xED\xA0\x80\")"}},
     "file inner.txt 0 @0 | The script is not valid UTF-8 at line 4 in file inner.txt"},
    {"a_text_made_in_the_script_that_is_not_utf8_is_refused",
     {{L"script.txt", "(text 0 \"a\")\n(text 1 (string (integer->char 233)))"}},
     "text a 0 @0 | text: a text argument is not valid UTF-8 at line 2 in file script.txt"},
    {"strings_end_at_their_first_zero_byte",
     {{L"script.txt", "(text 0 \"a\\x00;b\")(command 5 \"\\x01\\x82\\x1B\")(command 5 \"\\x01\\x00\\x02\")"}},
     "text a 0 @0; command 5 [01 82 1B] @0; command 5 [01] @0"},
    {"a_string_beyond_one_byte_characters_is_a_scheme_error",
     {{L"script.txt", "(text 0 \"a\")\n(text 1 (string (integer->char 1000)))\n(text 2 \"c\")"}},
     "text a 0 @0 | Scheme error at line 2 in file script.txt"},
    {"utf8_texts_are_decoded", {{L"script.txt", "(text 0 \"\xC3\xA9t\xC3\xA9\")"}}, "text \xC3\xA9t\xC3\xA9 0 @0"},
};

INSTANTIATE_TEST_SUITE_P(scripts, resource_parser_cases, ::testing::ValuesIn(script_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every place of every command where a number goes refuses a value of another kind (but a
// string, which skips the command as arguments in the wrong order do) with the command, the
// value and its line, as it refuses a number that is no integer.
TEST(resource_parser, every_number_place_refuses_a_value_of_another_kind)
{
    const struct {
        const char* command;
        const char* form; // the value goes in place of '%'
    } places[] = {
        {"text", "(text % \"x\")"},
        {"font", "(font \"A\" % 126)"},
        {"font", "(font \"A\" 32 %)"},
        {"font", "(font \"A\" 32 126 %)"},
        {"font", "(font \"A\" 32 126 20 %)"},
        {"bitmap", "(bitmap % \"b.bmp\")"},
        {"file", "(file % \"a.txt\")"},
        {"message", "(message \"q\" %)"},
        {"sound", "(sound % \"v.wav\")"},
        {"sound", "(sound 1 \"v.wav\" %)"},
        {"erase", "(erase % 2)"},
        {"erase", "(erase 1 %)"},
        {"flash", "(flash % \"f.bin\")"},
        {"flash", "(flash 1 \"f.bin\" %)"},
        {"flush", "(flush % \"f.bin\")"},
        {"flush", "(flush 1 \"f.bin\" %)"},
        {"read", "(read % 4)"},
        {"read", "(read 1 %)"},
        {"update", "(update \"u.bin\" %)"},
        {"update", "(update \"u.bin\" 5 %)"},
        {"command", "(command % \"AB\")"},
        {"cmos", "(cmos % \"c.ini\")"},
        {"wait", "(wait \"w\" %)"},
    };
    const struct {
        const char* written;
        const char* shown;
    } kinds[] = {
        {"#t", "#t"},
        {"#f", "#f"},
        {"#\\a", "#\\a"},
        {"'start", "start"},
        {"'(1 2)", "(...)"},
        {"(vector 1)", "#(...)"},
    };
    // Each place with two kinds in turn, so every kind meets every command's places several
    // times (a host per run: the whole product would take half a minute).
    std::size_t turn = 0;
    for (const auto& place : places) {
        for (int k = 0; k < 2; ++k) {
            const auto& kind = kinds[turn++ % std::size(kinds)];
            std::string form = place.form;
            form.replace(form.find('%'), 1, kind.written);
            SCOPED_TRACE(form);
            recording_parser_t parser({{L"script.txt", "(text 0 \"a\")\n" + form + "\n(text 0 \"b\")"}});
            EXPECT_EQ(run_script(parser), std::string("text a 0 @0 | ") + place.command + ": " + kind.shown +
                                              " is not an exact integer at line 2 in file script.txt");
        }
    }
    // A long symbol is cut; a character beyond one byte is shown as the host prints it.
    recording_parser_t long_symbol({{L"script.txt", "(erase '" + std::string(60, 's') + " 1)"}});
    EXPECT_EQ(run_script(long_symbol),
              " | erase: " + std::string(40, 's') + "... is not an exact integer at line 1 in file script.txt");
    recording_parser_t wide({{L"script.txt", "(erase (integer->char 1000) 1)"}});
    EXPECT_EQ(run_script(wide), " | erase: #\\\xCF\xA8 is not an exact integer at line 1 in file script.txt");
}

// An operation's own error passes every include level unchanged and ends the run.
TEST(resource_parser, an_operation_error_passes_every_level_unchanged) {
    class failing_t : public recording_parser_t {
    public:
        using recording_parser_t::recording_parser_t;
        void cmd_bitmap(const std::wstring& file, int code, int bits) override {
            recording_parser_t::cmd_bitmap(file, code, bits);
            doc::throw_document_exception(L"Unsupported bitmap format for file " + file);
        }
    };
    failing_t parser({{L"script.txt", "(file 16 \"inner.txt\")\n(text 0 \"after\")"},
                      {L"inner.txt", "\n\n(bitmap 1 \"logo.bmp\")\n(text 0 \"not reached\")"}});
    EXPECT_EQ(run_script(parser),
              "file inner.txt 16 @0; bitmap logo.bmp 1 1 @16 | Unsupported bitmap format for file logo.bmp");
    EXPECT_EQ(parser.frame_count(), 2u) << "the frames of the failed levels stay";

    // A script cannot catch it: its handler never runs (this one would loop until the budget).
    auto limits = resources::get_scheme_limits();
    const auto saved = limits;
    limits.budget = std::chrono::seconds(20);
    resources::set_scheme_limits(limits);
    failing_t catching({{L"script.txt", "(catch #t (lambda () (bitmap 1 \"x.bmp\")) (lambda args (let l () (l))))\n"
                                        "(text 0 \"after\")"}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_script(catching), "bitmap x.bmp 1 1 @0 | Unsupported bitmap format for file x.bmp");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the script's handler ran";
    resources::set_scheme_limits(saved);
}

TEST(resource_parser, the_base_parser_does_nothing_and_answers_zero) {
    // The base parser's message and send give 0: the script fails only when they do not.
    resources::parser_t parser(package({{L"script.txt", "(if (not (= 0 (message \"q\") (send \"go\"))) (wrong))\n"
                                                        "(text 0 \"a\")(font \"A\" 1 2)(erase 1 2)(cmos 1 \"c\")"}}));
    EXPECT_NO_THROW(parser.cmd_file(L"script.txt", 0));
    EXPECT_EQ(parser.frame_count(), 0u);
}

TEST(resource_parser, frames_resolve_and_accumulate) {
    resources::parser_t parser(package({}));
    parser.push_frame(L"pack\\script.txt", 4096);
    parser.push_frame(L"fonts.txt", 256);
    EXPECT_EQ(parser.current_file_name(), L"pack/fonts.txt");
    EXPECT_EQ(parser.current_offset(), 4352);
    parser.push_frame(L"c:other.txt", -352);
    EXPECT_EQ(parser.current_file_name(), L"c:other.txt");
    EXPECT_EQ(parser.current_offset(), 4000);
    parser.pop_frame();
    parser.pop_frame();
    EXPECT_EQ(parser.current_file_name(), L"pack\\script.txt");
}

TEST(resource_parser, scheme_error_lines) {
    const std::string text = "a\nb\n" + padding(5000);
    EXPECT_EQ(resources::scheme_error_line(text, 0), -1);
    EXPECT_EQ(resources::scheme_error_line(text, 1), 1);
    EXPECT_EQ(resources::scheme_error_line(text, 2), 2) << "the line feed before the position counts";
    EXPECT_EQ(resources::scheme_error_line(text, 3), 2);
    EXPECT_EQ(resources::scheme_error_line(text, 4095), 3);
    EXPECT_EQ(resources::scheme_error_line(text, 4096), -1);
}

TEST(resource_parser, a_folder_package_lists_nothing) {
    vfs::file_system_std_t folder(L"/etc");
    EXPECT_EQ(folder.get_count(), 0);
}

} // namespace
