// Firmware packages: the three selection rules and the single-image check as truth tables,
// the trailer of an image whose size is not a multiple of 64, the extraction of the golden
// packages into a private folder (hostile names, the caps, a bomb), and a package sent
// through the dialog to the emulated device: the entry that fits its hardware goes, and no
// folder is left behind, the working directory unchanged.
#include "firmware_fixture.hpp"
#include "shell/archive_writers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace {

using namespace firmware_test;
namespace pkg = net::firmware_package;

pkg::trailer_t signed_as(const char* mark)
{
    pkg::trailer_t t;
    t.byte32 = 0;
    t.signature = mark;
    return t;
}
pkg::trailer_t unsigned_image()
{
    pkg::trailer_t t;
    t.byte32 = 0xFF;
    t.signature = "????";
    return t;
}

std::wstring data(const char* name)
{
    return from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/firmware/" + name);
}

TEST(firmware_rules, direct_rules)
{
    // h: 160, 161, 162, other (7)
    struct row_t {
        pkg::trailer_t t;
        bool accepted[4];
        bool refused_single[4];
    } rows[] = {
        {unsigned_image(), {false, false, false, true}, {true, true, false, false}},
        {signed_as("HwP1"), {true, false, false, false}, {false, true, false, false}},
        {signed_as("HwQ1"), {false, true, false, false}, {true, false, false, false}},
        {signed_as("HwR1"), {false, false, true, false}, {false, false, false, false}},
        {signed_as("HwP0"), {false, false, false, true}, {true, true, false, false}},
        {signed_as("HwQ0"), {false, false, false, true}, {true, true, false, false}},
        {signed_as("HwR0"), {false, false, false, true}, {false, false, false, false}},
        {signed_as("Junk"), {false, false, false, false}, {false, false, false, false}},
    };
    const unsigned ids[] = {160, 161, 162, 7};
    for (const row_t& row : rows)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(row.t.signature + " h=" + std::to_string(ids[i]));
            EXPECT_EQ(pkg::accept_direct(row.t, ids[i]), row.accepted[i]);
            EXPECT_EQ(pkg::refuse_single_image(row.t, ids[i]), row.refused_single[i]);
        }
}

TEST(firmware_rules, plim_block_and_tarn_rules)
{
    struct plim_t {
        pkg::trailer_t t;
        unsigned h, r;
        bool accepted;
    } plim[] = {
        {signed_as("HwQ1"), 161, 2, true},  {signed_as("HwQ0"), 161, 2, false}, {signed_as("HwQ1"), 161, 1, false},
        {signed_as("HwQ0"), 161, 1, true},  {signed_as("HwQ0"), 160, 5, true},  {signed_as("HwQ1"), 160, 5, false},
        {signed_as("HwP1"), 161, 2, false}, {unsigned_image(), 161, 0, true},   {unsigned_image(), 160, 3, true},
    };
    for (const plim_t& row : plim)
        EXPECT_EQ(pkg::accept_plim_block(row.t, row.h, row.r), row.accepted)
            << row.t.signature << " h=" << row.h << " r=" << row.r;
    struct tarn_t {
        pkg::trailer_t t;
        unsigned m;
        bool accepted;
    } tarn[] = {
        {signed_as("HwP1"), 2, true},  {signed_as("HwR1"), 3, true},  {signed_as("HwP0"), 2, false},
        {signed_as("HwP0"), 1, true},  {signed_as("HwR0"), 0, true},  {signed_as("HwP1"), 1, false},
        {signed_as("HwQ1"), 2, false}, {unsigned_image(), 1, true},   {unsigned_image(), 2, false},
    };
    for (const tarn_t& row : tarn)
        EXPECT_EQ(pkg::accept_tarn(row.t, row.m), row.accepted) << row.t.signature << " m=" << row.m;
}

TEST(firmware_rules, trailer_of_a_short_last_piece_keeps_the_piece_before)
{
    std::string image(130, 'a');
    image[64 + 32] = 0x00;
    image.replace(64 + 40, 4, "HwP1");
    image[128] = 'Z'; // the short last piece: buffer bytes 0-1 only
    std::istringstream in(image);
    const pkg::trailer_t t = pkg::read_trailer(in, 64);
    EXPECT_EQ(t.byte32, 0);
    EXPECT_EQ(t.signature, "HwP1");
    // Each piece goes to the buffer's start: pieces of 10 never reach bytes 32-43.
    std::istringstream again(image);
    EXPECT_EQ(pkg::read_trailer(again, 10).signature, std::string(4, '\0'));
    EXPECT_EQ(in.tellg(), 0) << "rewound";
}

class firmware_package_test : public fixture_t {};

TEST_F(firmware_package_test, extracts_the_first_entry_that_fits)
{
    pkg::temp_folder_t folder;
    const auto accept_q1 = [](const pkg::trailer_t& t) { return pkg::accept_plim_block(t, 161, 2); };
    pkg::selection_t chosen = pkg::select_entry(data("plim_block.zip"), folder, 64, accept_q1);
    ASSERT_EQ(chosen.error, L"");
    EXPECT_EQ(chosen.name, L"KLDQ1.bin");
    EXPECT_EQ(chosen.size, 300u);
    EXPECT_EQ(chosen.path.parent_path(), folder.path());
    // The folder is private, under the user's state folder, and holds only that entry.
    EXPECT_EQ(folder.path().parent_path().string().rfind(state_root_, 0), 0u) << folder.path();
    struct stat info {};
    ASSERT_EQ(::stat(folder.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"KLDQ1.bin"});
    const auto path = folder.path();
    folder.remove();
    EXPECT_FALSE(std::filesystem::exists(path));

    struct row_t {
        const char* package;
        std::function<bool(const pkg::trailer_t&)> accept;
        std::wstring error;
        std::wstring name;
    } rows[] = {
        {"plim_block.zip", [](const pkg::trailer_t& t) { return pkg::accept_plim_block(t, 161, 1); }, L"", L"KLDQ0.bin"},
        {"tarn.zip", [](const pkg::trailer_t& t) { return pkg::accept_tarn(t, 2); }, L"", L"TLP1.bin"},
        {"tarn.zip", [](const pkg::trailer_t& t) { return pkg::accept_tarn(t, 1); }, L"", L"TLP0.bin"},
        {"unsigned.zip", [](const pkg::trailer_t& t) { return pkg::accept_direct(t, 161); },
         L"Device doesn't support this FW Update!", L""},
        {"unsigned.zip", [](const pkg::trailer_t& t) { return pkg::accept_direct(t, 12); }, L"", L"PLAIN.bin"},
        {"empty.zip", accept_q1, L"Size = 0!", L""},
        {"dotdot.zip", accept_q1, L"Cannot open zip file correctly!", L""},
        {"absolute.zip", accept_q1, L"Cannot open zip file correctly!", L""},
        {"folder.zip", accept_q1, L"Cannot open zip file correctly!", L""},
        {"backslash.zip", accept_q1, L"Cannot open zip file correctly!", L""},
        {"over_cap.zip", accept_q1, L"Cannot open zip file correctly!", L""},
        // Stated 100 bytes, 32 MiB inside: no more than the stated size is inflated.
        {"bomb.zip", accept_q1, L"Device doesn't support this FW Update!", L""},
        {"missing.zip", accept_q1, L"Cannot open zip file correctly!", L""},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.package);
        pkg::temp_folder_t f;
        const pkg::selection_t s = pkg::select_entry(data(row.package), f, 64, row.accept);
        EXPECT_EQ(s.error, row.error);
        EXPECT_EQ(s.name, row.name);
        // Nothing escapes the folder.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(std::string(LZ_SOURCE_DIR)) / "tests/data/x.bin"));
        EXPECT_FALSE(std::filesystem::exists("/x.bin"));
    }
}

TEST_F(firmware_package_test, a_package_of_more_entries_than_its_cap_is_refused_whole)
{
    // At the cap each entry is looked at (none fits this device); one more and the package is
    // refused before anything is unpacked.
    pkg::temp_folder_t scratch;
    const std::filesystem::path source = scratch.make() / "image";
    std::ofstream(source) << "x";
    for (const std::size_t count : {pkg::max_entries, pkg::max_entries + 1}) {
        SCOPED_TRACE(testing::Message() << count << " entries");
        const std::filesystem::path package = scratch.path() / ("many" + std::to_string(count) + ".zip");
        {
            vfs::file_system_write_zip_t writer(from_utf8(package.string()));
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_TRUE(writer.add_file(L"E" + std::to_wstring(i) + L".bin", from_utf8(source.string())));
            ASSERT_TRUE(writer.finish());
        }
        pkg::temp_folder_t f;
        const pkg::selection_t s =
            pkg::select_entry(from_utf8(package.string()), f, 64, [](const pkg::trailer_t&) { return false; });
        EXPECT_EQ(s.error, count <= pkg::max_entries ? L"Device doesn't support this FW Update!"
                                                     : L"Cannot open zip file correctly!");
        EXPECT_EQ(s.name, L"");
    }
}

TEST_F(firmware_package_test, the_dialog_sends_the_entry_for_the_device_and_cleans_up)
{
    struct row_t {
        std::uint8_t hardware_id;
        const char* package;
        std::wstring status;
        std::size_t sent; // size of the entry sent (KLDQ0 256, KLDQ1 300, PLAIN 190), 0: none
    } rows[] = {
        {161, "plim_block.zip", L"Update completed!", 300},
        {160, "plim_block.zip", L"Device doesn't support this FW Update!", 0},
        {9, "unsigned.zip", L"Update completed!", 190},
        {9, "folder.zip", L"Cannot open zip file correctly!", 0},
    };
    char cwd_before[4096];
    ASSERT_NE(::getcwd(cwd_before, sizeof cwd_before), nullptr);
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.package);
        targets_.clear();
        emulator_->clear_responders();
        auto& device = target({.hardware_id = row.hardware_id, .revision = 2});
        std::ifstream stream(to_utf8(data(row.package)), std::ios::binary);
        net::dialog_firmware_update_t dialog(document_, nullptr, nullptr, nullptr, stream, data(row.package));
        dialog.set_manual_tick(true);
        dialog.set_sleeper([](int) {});
        std::filesystem::path folder;
        std::wstring status;
        env_.on_modal([&](window_t& w) {
            ASSERT_TRUE(w.button_at(0).click());
            ASSERT_TRUE(wait([&] { return dialog.is_finished(); }));
            settle();
            folder = dialog.package_folder();
            status = w.label_at(1).text();
            w.button_at(1).click();
        });
        EXPECT_EQ(dialog.show_modal(), 0);
        EXPECT_EQ(status, row.status);
        EXPECT_TRUE(folder.empty()) << "removed at the end: " << folder;
        const auto s = device.state();
        if (row.sent != 0) {
            EXPECT_TRUE(s.image_good);
            EXPECT_EQ(s.image.size(), row.sent);
        } else {
            EXPECT_EQ(s.announced, 0u) << "nothing sent";
        }
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_STREQ(cwd, cwd_before);
        // No folder is left under the state folder.
        std::size_t left = 0;
        if (std::filesystem::exists(state_root_))
            for (const auto& e : std::filesystem::recursive_directory_iterator(state_root_))
                left += e.path().filename().string().starts_with("firmware-") ? 1 : 0;
        EXPECT_EQ(left, 0u);
    }
}

} // namespace
