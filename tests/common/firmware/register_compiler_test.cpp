// The register-script compiler: sources against their images, maps and errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "firmware/install.hpp"
#include "firmware/register_compiler.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "base/text.hpp"
#include "hex_text.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"

namespace {

using fwtest::hex;

// An in-memory package of (name, text) files.
std::unique_ptr<vfs::file_system_imp_t> package(std::initializer_list<std::pair<const wchar_t*, const char*>> files)
{
    vfs::archive_entries_t entries;
    for (const auto& [name, text] : files)
        entries.emplace_back(name, text);
    return std::make_unique<vfs::file_system_imp_t>(entries);
}

// The image of one file, or the error's text.
std::string compile(vfs::file_system_t& files, const wchar_t* name)
{
    try {
        return hex(vm::compile_register_file(files, name));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

std::string compile_text(const char* text, const wchar_t* name = L"sensor.ini")
{
    auto files = package({{name, text}});
    return compile(*files, name);
}

TEST(register_compiler, sources_give_images_or_errors)
{
    const struct {
        const char* source;
        const char* result;
    } rows[] = {
        // A section enters the image only when exported or called; its stub calls it at
        // offset 6. The section holding the EXPORT line is not used, so it is left out.
        {"[INIT]\nREG = 0x3012, 0x0345\nDELAY = 100\n", ""},
        {"EXPORT = INIT\n[INIT]\nREG = 0x3012, 0x0345\nDELAY = 100\n", "ignored"},
        {"[X]\nEXPORT = INIT\n[INIT]\nREG = 0x3012, 0x0345\nDELAY = 100\n",
         "03 00 06 00 04 00 01 00 12 30 45 03 02 00 64 00 04 00"},
        {"[X]\nEXPORT = init\n[init]\nreg = 0x3012, 0x0345\n", "03 00 06 00 04 00 01 00 12 30 45 03 04 00"},
        // Constants, widths and the POLL_FIELD example.
        {"[C]\nCOMMAND_REGISTER = 0x0040\nDOORBELL = 0x8000\nEXPORT = P\n[P]\n"
         "POLL_FIELD= COMMAND_REGISTER,DOORBELL,!=0,DELAY=10,TIMEOUT=100\n",
         "03 00 06 00 04 00 05 00 40 00 00 80 03 00 00 00 0A 00 64 00 04 00"},
        {"[X]\nEXPORT = R\n[R]\nREG = 0x3000, 0x12\nREG = 0x3000, 0x12345678\nREG = 0x3000, 18\n",
         "03 00 06 00 04 00 0C 00 00 30 12 0D 00 00 30 78 56 34 12 01 00 00 30 12 00 04 00"},
        {"[X]\nEXPORT = F\n[F]\nFIELD_WR = 0x3040, 0x1\nREG_BURST = 0x0990\n",
         "03 00 06 00 04 00 07 00 40 30 01 00 06 00 90 09 00 00 04 00"},
        {"[X]\nLIMIT = 0x20\nEXPORT = R\n[R]\nREG = 0x3000, limit // note\n",
         "03 00 06 00 04 00 0C 00 00 30 20 04 00"},
        // Externs keep their width; a name exported twice gets two stubs.
        {"[X]\nEXTERN = E, 0x12\nEXPORT = E\nEXPORT = E\n", "03 00 12 04 00 03 00 12 04 00"},
        // Sections in byte order: AB before A_B; a forward LOAD gets its address.
        {"[X]\nEXPORT = A_B\n[A_B]\nLOAD = AB\n[AB]\nDELAY = 1\n",
         "03 00 0C 00 04 00 02 00 01 00 04 00 03 00 06 00 04 00"},
        // A section that calls itself is marked once.
        {"[X]\nEXPORT = S\n[S]\nLOAD = S\n", "03 00 06 00 04 00 03 00 06 00 04 00"},
        // Errors.
        {"[S]\nREG 0x3000\n", "error: Missing '=' in file sensor.ini at line 2 "},
        {"[S]\n  ; note\n", "error: Missing '=' in file sensor.ini at line 2 "},
        {"[S]\n   \n", "error: Missing '=' in file sensor.ini at line 2 "},
        {"\n\n[S]\nA = 1, 2\n", "error: Wrong definition of A in file sensor.ini at line 4 "},
        {"[S]\nREG = 0x3000, FOO\n", "error: Unresolved constant FOO"},
        {"[S]\nREG = 0x3000, LIMIT\nLIMIT = 0x20\n", "error: Unresolved constant LIMIT"},
        {"[X]\nEXPORT = S\n[S]\nLOAD = X9\n", "error: Unresolved symbol X9"},
        {"[X]\nEXPORT = NOWHERE\n", "error: Unresolved symbol NOWHERE"},
        {"1\n2\n3\n4\n5\n6\n[BROKEN\n", "error: Invalid section at line 7 in file sensor.ini at line 7 "},
        {"[S]\nREG = 0x3000, 0x0012 ; note\n", "error: Value too wide in file sensor.ini at line 2 "},
        {"[S]\nPOLL_FIELD = 1, 2, <>, 4, 5\n", "error: No condition for POLL_FIELD in file sensor.ini at line 2 "},
        {"[S]\nPOLL_FIELD = 1, 2, =<3, 4, 5\n", "error: Unknown conditon =< in POLL_FIELD in file sensor.ini at line 2 "},
        {"[S]\nPOLL_REG = 1, 2, 3\n", "error: Wrong number of parameters for POLL_REG in file sensor.ini at line 2 "},
        {"[S]\nREG_BURST = 1,2,3,4,5,6,7,8,9,10\n",
         "error: Wrong number of parameters for REG_BURST in file sensor.ini at line 2 "},
        {"[S]\nEXTERN = E\n", "error: Missing parameter for EXTERN in file sensor.ini at line 2 "},
        {"[S]\nDELAY =\n", "error: Unexpected empty value in file sensor.ini at line 2 "},
        // Ignored commands and lines outside sections.
        {"garbage\n[X]\nSTATE = whatever\nVAR\t= 1,2,3\nEXPORT = X\n", "03 00 06 00 04 00 04 00"},
    };
    for (const auto& row : rows) {
        const std::string result = compile_text(row.source);
        if (std::string(row.result) == "ignored") // EXPORT outside any section is ignored
            EXPECT_EQ(result, "") << row.source;
        else
            EXPECT_EQ(result, row.result) << row.source;
    }
}

TEST(register_compiler, w_dialect_and_file_names)
{
    const char* key_value = "[S]\nREG = 0x30, 0x12\nEXPORT = S\n";
    auto upper = package({{L"sensor.NCF", key_value}, {L"sensor.INI", key_value}});
    EXPECT_EQ(compile(*upper, L"sensor.NCF"), "03 00 06 00 04 00 0C 00 30 12 04 00");
    EXPECT_EQ(compile(*upper, L"sensor.INI"), "03 00 06 00 04 00 0C 00 30 12 04 00");
    auto files = package({
        {L"sensor.ncf", "x\nW3012\nxW3012\nw3012\n[S]\nW3012\nxW3012\nw3a1f\nW3a1f\nW30\n"},
        {L"config.old/sensor.ncf", key_value},
        {L"short.ncf", "[S]\nW3\n"},
        {L"main.ini", "[M]\nFILE = sub.ncf\nEXPORT = M\n"},
        {L"SUB.NCF", "[T]\nDELAY = 7\nEXPORT = T\n"},
        {L"sensor", "[S]\n"},
    });
    // W lines: column 0 only, upper-case W; W30 reads an empty second field (width 1).
    EXPECT_EQ(compile(*files, L"sensor.ncf"), "01 00 30 00 12 00 01 00 3A 00 1F 00 0C 00 30 00 00 04 00");
    EXPECT_EQ(compile(*files, L"config.old/sensor.ncf"), "03 00 06 00 04 00 0C 00 30 12 04 00");
    EXPECT_EQ(compile(*files, L"short.ncf"), "error: Wrong number of parameters for W in file short.ncf at line 2 ");
    // FILE upper-cases the name, and the included file is read as key=value (".NCF"). Its
    // export comes first: stubs for T then M, then M and T in name order.
    EXPECT_EQ(compile(*files, L"main.ini"), "03 00 0E 00 04 00 03 00 0C 00 04 00 04 00 02 00 07 00 04 00");
    EXPECT_EQ(compile(*files, L"sensor"), "error: Invalid Capsa file");
    EXPECT_EQ(compile(*files, L"missing.ini"), "error: Cannot open archive entry missing.ini");
}

TEST(register_compiler, osd_text_lines)
{
    // The text keeps its case; the generated section is exported like any other.
    const std::string image = compile_text("[X]\nOSDTEXT = Gate 1, 300\nEXPORT = OSD-TEXT\n");
    EXPECT_EQ(image.substr(0, 17), "03 00 06 00 04 00");
    EXPECT_GT(image.size(), 300u);
    EXPECT_EQ(compile_text("[X]\nOSDTEXT = Gate, one\n"), "error: Unresolved constant ONE");

    const std::vector<std::uint8_t> osd = vm::make_osd_text_image(L"DOOR 1");
    ASSERT_GT(osd.size(), 4u);
    // The section starts with the two field writes of the script: opcode 8, then 7 ...
    EXPECT_EQ(hex({osd.begin(), osd.begin() + 2}), "08 00");
    EXPECT_EQ(hex({osd.end() - 2, osd.end()}), "04 00");
}

TEST(register_compiler, map_and_debug_copies)
{
    vm::program_t program;
    auto files = package({{L"s.ini", "[X]\nEXPORT = INIT\n[INIT]\nREG = 0x3012, 0x0345\nDELAY = 100\n"}});
    vm::compiler_t compiler(*files, program);
    compiler.load_file(L"s.ini");
    std::vector<std::uint8_t> image;
    program.emit(image);
    std::ostringstream map;
    program.write_map(map);
    EXPECT_EQ(map.str(), "Addresses of ini file sections\n\n0 \t\tunnamed000\n6 \tINIT\n");

    const std::filesystem::path folder(to_utf8(vfs::get_common_config_folder()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"sensor.bin", "sensor.map", "osd.bin", "osd.map"})
        std::filesystem::remove(folder / name);
    auto sensor = package({{L"cmos/sensor.ncf", "[S]\nW3012\n"}});
    vm::compile_register_file(*sensor, L"cmos/sensor.ncf");
    EXPECT_FALSE(std::filesystem::exists(folder / "sensor.bin")); // the switch is off
    opt::make_capsa.value = true;
    vm::compile_register_file(*sensor, L"cmos/sensor.ncf");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    vm::make_osd_text_image(L"A");
    std::filesystem::current_path(cwd);
    opt::make_capsa.value = false;
    std::ifstream bin(folder / "sensor.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bin), {}), std::string("\x01\x00\x30\x00\x12\x00\x04\x00", 8));
    EXPECT_TRUE(std::filesystem::exists(folder / "sensor.map"));
    EXPECT_TRUE(std::filesystem::exists(folder / "osd.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "osd.map"));
}

TEST(register_compiler, an_image_beyond_16_bit_addresses_is_refused)
{
    std::string source = "[X]\nEXPORT = BIG\n[BIG]\n";
    for (int i = 0; i < 8200; ++i)
        source += "REG = 0x3000, 0x12345678\n"; // 8 bytes each
    EXPECT_EQ(compile_text(source.c_str()), "error: Register image too large");
}

// Hostile sources: each ends in a refusal that names the file and line where it can; the
// values at the bounds still compile.
std::string repeated(const std::string& head, const std::string& line, int count, const std::string& tail = "")
{
    std::string text = head;
    for (int i = 0; i < count; ++i)
        text += line;
    return text + tail;
}

std::string compile_files(vfs::archive_entries_t files, const wchar_t* name)
{
    vfs::file_system_imp_t package(std::move(files));
    return compile(package, name);
}

TEST(register_compiler, hostile_sources_end_in_a_refusal)
{
    // FILE chains f0.ini -> F1.INI -> ... one deeper than the limit.
    vfs::archive_entries_t deep;
    std::string deep_chain = "f0.ini";
    for (int i = 0; i <= vm::max_include_depth; ++i)
        deep.emplace_back(L"f" + std::to_wstring(i) + L".ini", "[S]\nFILE = f" + std::to_string(i + 1) + ".ini\n");
    for (int i = 1; i <= vm::max_include_depth; ++i)
        deep_chain += " -> F" + std::to_string(i) + ".INI";
    // A tree of includes, 100 wide and 4 deep: 10^8 files without a budget.
    vfs::archive_entries_t wide;
    for (const char* level : {"a", "b", "c", "d"})
        wide.emplace_back(from_utf8(std::string(level) + ".ini"),
                          repeated("[S]\n", "FILE = " + std::string(1, static_cast<char>(level[0] + 1)) + ".ini\n", 100));
    wide.emplace_back(L"e.ini", "[E]\nDELAY = 1\n");
    // 200,000 sections, each calling the next.
    std::string chain = "[X]\nEXPORT = S0\n";
    for (int i = 0; i < 200000; ++i)
        chain += "[S" + std::to_string(i) + "]\nLOAD = S" + std::to_string(i + 1) + "\n";
    chain += "[S200000]\n";

    const struct {
        const char* what;
        vfs::archive_entries_t files;
        const wchar_t* name;
        std::string result; // a prefix of the result
    } rows[] = {
        {"a file including itself", {{L"sensor.ini", "[X]\nFILE = sensor.ini\n"}}, L"sensor.ini",
         "error: Include cycle: sensor.ini -> SENSOR.INI in file sensor.ini at line 2 "},
        {"two files including each other", {{L"a.ini", "[A]\nFILE = b.ini\n"}, {L"B.INI", "[B]\n\nFILE = a.ini\n"}}, L"a.ini",
         "error: Include cycle: a.ini -> B.INI -> A.INI in file B.INI at line 3 "},
        {"includes nested too deep", deep, L"f0.ini",
         "error: Files nested more than 16 deep: " + deep_chain + " in file F15.INI at line 2 "},
        {"a tree of includes", wide, L"a.ini", "error: More than 1000 files included in file D.INI at line "},
        {"more source than a compilation reads",
         {{L"main.ini", "[M]\nFILE = big.ini\nFILE = big.ini\n"}, {L"big.ini", ";" + std::string(9u << 20, 'x') + "\n"}},
         L"main.ini", "error: Register script too large: main.ini -> BIG.INI passes 16 MiB of source in file main.ini at line 3 "},
        {"a LOAD chain of 200,000 sections", {{L"sensor.ini", chain}}, L"sensor.ini", "error: Register image too large"},
        {"300,000 EXPORT lines", {{L"sensor.ini", repeated("[X]\n", "EXPORT = A\n", 300000, "[A]\n")}}, L"sensor.ini",
         "error: Too many EXPORT lines (their entry stubs pass the 65,535-byte image at 10923) in file sensor.ini at line 10924 "},
        {"OSDTEXT of 0x7FFF x 0x7FFF", {{L"sensor.ini", "[X]\nOSDTEXT = \"HELLO\", 0x7FFF, 0x7FFF, 32, 460\n"}}, L"sensor.ini",
         "error: OSDTEXT maximum width 32767 is above 640 in file sensor.ini at line 2 "},
        {"OSDTEXT height", {{L"sensor.ini", "[X]\nOSDTEXT = HELLO, 640, 0xFFFF\n"}}, L"sensor.ini",
         "error: OSDTEXT height 65535 is above 480 in file sensor.ini at line 2 "},
        {"OSDTEXT position", {{L"sensor.ini", "[X]\nOSDTEXT = HELLO, 300, 32, 50, 0x10000\n"}}, L"sensor.ini",
         "error: OSDTEXT position 1 65536 is above 65535 in file sensor.ini at line 2 "},
        {"OSDTEXT decimal width", {{L"sensor.ini", "[X]\nOSDTEXT = HELLO, 4294967296\n"}}, L"sensor.ini",
         "error: Value 4294967296 is wider than the 2-byte OSDTEXT maximum width in file sensor.ini at line 2 "},
        {"OSDTEXT lines", {{L"sensor.ini", repeated("[X]\n", "OSDTEXT = HELLO\n", 100)}}, L"sensor.ini",
         "error: More than 16 OSDTEXT lines in file sensor.ini at line 18 "},
    };
    for (const auto& row : rows) {
        const std::string result = compile_files(row.files, row.name);
        EXPECT_EQ(result.substr(0, row.result.size()), row.result) << row.what;
    }
}

TEST(register_compiler, decimal_values_wider_than_their_field_are_refused)
{
    const struct {
        const char* line;
        const char* result;
    } rows[] = {
        {"REG = 0x3000, 70000", "error: Value 70000 is wider than the 2-byte REG value in file sensor.ini at line 4 "},
        {"DELAY = 4294967296", "error: Value 4294967296 is wider than the 2-byte DELAY time in file sensor.ini at line 4 "},
        {"DELAY = 99999999999999999999", "error: Value 99999999999999999999 is wider than the 2-byte DELAY time in file sensor.ini at line 4 "},
        {"POLL_FIELD = 1, 2, ==3, DELAY=65536, 5",
         "error: Value 65536 is wider than the 2-byte POLL_FIELD delay in file sensor.ini at line 4 "},
        {"POLL_REG = 1, 2, <70000, 4, 5", "error: Value 70000 is wider than the 2-byte POLL_REG value in file sensor.ini at line 4 "},
        {"REG_BURST = 0x0990, 1, 65536", "error: Value 65536 is wider than the 2-byte REG_BURST parameter 3 in file sensor.ini at line 4 "},
        {"FIELD_WR = 70000, 1", "error: Value 70000 is wider than the 2-byte FIELD_WR parameter 1 in file sensor.ini at line 4 "},
        {"LIMIT = 100000", "error: Value 100000 is wider than the 2-byte constant LIMIT in file sensor.ini at line 4 "},
        {"EXTERN = E, 65536", "error: Value 65536 is wider than the 2-byte EXTERN value in file sensor.ini at line 4 "},
        // At the bound, and the hexadecimal forms as they were: their width comes from the
        // digits, or is forced to 2 bytes for FIELD_WR.
        {"DELAY = 65535", "03 00 06 00 04 00 02 00 FF FF 04 00"},
        {"DELAY = 0000065535MS", "03 00 06 00 04 00 02 00 FF FF 04 00"},
        {"REG = 0x3000, 0x12345678", "03 00 06 00 04 00 0D 00 00 30 78 56 34 12 04 00"},
        {"FIELD_WR = 0x3040, 0x12345", "03 00 06 00 04 00 07 00 40 30 45 23 04 00"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(compile_text(("[X]\nEXPORT = R\n[R]\n" + std::string(row.line) + "\n").c_str()), row.result) << row.line;
}

TEST(register_compiler, exports_and_osd_sizes_at_their_bounds_compile)
{
    // 10,922 stubs of 6 bytes and the 2-byte section: 65,534 bytes, the most that fits.
    vfs::archive_entries_t files{{L"sensor.ini", repeated("[X]\n", "EXPORT = A\n", int(vm::max_exports), "[A]\n")}};
    vfs::file_system_imp_t package(files);
    const std::vector<std::uint8_t> image = vm::compile_register_file(package, L"sensor.ini");
    ASSERT_EQ(image.size(), 65534u);
    EXPECT_EQ(hex({image.end() - 8, image.end()}), "03 00 FC FF 04 00 04 00"); // the last stub calls A

    EXPECT_EQ(compile_text("[X]\nOSDTEXT = HELLO, 640, 480, 0xFFFF, 65535\nEXPORT = OSD-TEXT\n").substr(0, 17),
              "03 00 06 00 04 00");
}

} // namespace

namespace {

// A video panel's programming, with the program's installed compiler, writes the compiled
// image of the panel's name into its on-screen window (memory-write pieces, last first).
TEST(register_compiler, video_panel_programming_carries_the_compiled_name_image)
{
    plant::install_firmware();
    net::prog_pool_t pool;
    ASSERT_TRUE(plant::write_osd_image(L"plate_plim_av", L"Gate", pool));
    const std::vector<std::uint8_t> expected = vm::make_osd_text_image(L"Gate");
    const std::uint32_t end = plant::osd_window_end(L"plate_plim_av");
    std::vector<std::uint8_t> written(8192, 0xEE);
    std::size_t bytes = 0;
    for (const net::prog_value_t& value : pool.values_) {
        if (value.id() != 0x002E)
            continue;
        const std::uint32_t address = static_cast<std::uint32_t>(value.data()[0]) | value.data()[1] << 8 |
                                      value.data()[2] << 16 | static_cast<std::uint32_t>(value.data()[3]) << 24;
        ASSERT_GE(address, end - 8192);
        std::copy(value.begin() + 4, value.end(), written.begin() + (address - (end - 8192)));
        bytes += value.length() - 4u;
    }
    EXPECT_EQ(bytes, expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    plant::catalogue_services().make_osd_text_image = nullptr;
}

} // namespace
