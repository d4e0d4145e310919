// The firmware update leaves the plant alone: a modular Zefra plant (tests/data/plants) whose
// display module takes an image through its panel from the emulator's firmware target, set up
// with the emulator's own "firmware-target" command, saves the same bytes after a successful
// and after a failed update, and stays unmodified. Also the "fw-block-size" option: a value
// outside 1..64 gives blocks of 64 (each case in a process of its own, since the program reads
// the option once).
#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "core/document_file.hpp"
#include "core/plant_types.hpp"
#include "firmware_commands.hpp"
#include "firmware_fixture.hpp"
#include "firmware_plant_support.hpp"
#include "shell/options.hpp"
#include "program/program_install.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using namespace firmware_test;

class firmware_plant_test : public fixture_t {
protected:
    void SetUp() override
    {
        fixture_t::SetUp();
        program::install_program_up_to<"modular">();
        doc::family_services().configured_port = [] { return cfg::get_config()->port; };
        doc::family_services().make_device_protocol = [](const std::wstring& port) {
            return net::make_device_protocol(port);
        };
        firmware_ = std::make_unique<emu::firmware_commands_t>(*emulator_);
    }
    void TearDown() override
    {
        doc::family_services().configured_port = nullptr;
        doc::family_services().make_device_protocol = nullptr;
        fixture_t::TearDown();
        firmware_.reset();
    }
    std::string save(doc::document_t& document, const std::string& name)
    {
        const std::string path = files_ + "/" + name;
        doc::save_document_file(document, from_utf8(path));
        return test::read_bytes(path);
    }
    std::unique_ptr<emu::firmware_commands_t> firmware_;
};

TEST_F(firmware_plant_test, an_update_leaves_the_plant_as_it_was)
{
    const std::string source = std::string(LZ_SOURCE_DIR) + "/tests/data/plants/modular_plim.quor-zefra";
    const std::string copy = files_ + "/plant.quor-zefra";
    std::filesystem::copy_file(source, copy);
    std::unique_ptr<doc::document_t> document = doc::open_document_file(from_utf8(copy));
    ASSERT_TRUE(document);
    plant::vertex_handle_t display = nullptr;
    ASSERT_EQ(firmware_->command(display_target(*document, *emulator_, display)), "ok");

    const std::string before = save(*document, "before.quor-zefra");
    ASSERT_TRUE(document->is_saved());
    const std::size_t vertices = document->plant_.num_vertices();

    struct row_t {
        const char* name;
        const char* fault;
        std::wstring status;
        const char* stats; // what the module took
    } rows[] = {
        {"success", "firmware-fault none", L"Update completed!", "ok image 300 good 1 blocks 5 restarts 1 versions 0"},
        {"failure after the first block", "firmware-fault block-code 45",
         L"Device returned an error!\n" + net::incomplete_firmware_text(),
         "ok image 300 good 0 blocks 6 restarts 1 versions 0"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(firmware_->command(row.fault), "ok");
        dialogs_->answer = file(to_utf8(firmware_file_name(*document, display, L"_2")), std::string(300, '\x3C'));
        EXPECT_EQ(run_update(*document, document->plant_.get_vertex_id(display)), row.status);
        EXPECT_EQ(firmware_->command("firmware-stats"), row.stats);
        EXPECT_TRUE(document->is_saved()) << "the document is not marked modified";
        EXPECT_EQ(document->plant_.num_vertices(), vertices);
        EXPECT_TRUE(save(*document, std::string(row.name) + ".quor-zefra") == before) << "the plant saves other bytes";
    }
}

TEST_F(firmware_plant_test, block_size_outside_its_range_gives_blocks_of_64)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct row_t {
        int value;
        const char* expected; // the log line written or not, the length bytes of the blocks
    } rows[] = {
        {0, "logged 1 status Update completed! blocks 69 69 7\n"},
        {65, "logged 1 status Update completed! blocks 69 69 7\n"},
        {-1, "logged 1 status Update completed! blocks 69 69 7\n"},
        {16, "logged 0 status Update completed! blocks 21 21 21 21 21 21 21 21 7\n"},
        {64, "logged 0 status Update completed! blocks 69 69 7\n"},
    };
    const std::string log = files_ + "/trace.log";
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EXIT(
            {
                set_trace_enabled(true);
                set_debug_file(log);
                opt::fw_block_size.value = row.value;
                auto& device = target();
                std::istringstream stream(std::string(130, '\x21'));
                net::dialog_firmware_update_t dialog(document_, nullptr, nullptr, nullptr, stream, L"/tmp/WRK08.bin");
                dialog.set_manual_tick(true);
                dialog.set_sleeper([](int) {});
                env_.on_modal([&](window_t& w) {
                    w.button_at(0).click();
                    wait([&] { return dialog.is_finished(); });
                    w.button_at(1).click();
                });
                dialog.show_modal();
                std::string lengths;
                for (const auto& c : device.state().commands)
                    if (c[0] == 0x14)
                        lengths += " " + std::to_string(c[2]);
                const bool logged =
                    test::read_bytes(log).find("fw-block-size outside 1..64, 64 used") != std::string::npos;
                std::fprintf(stderr, "logged %d status %s blocks%s\n", logged ? 1 : 0, to_utf8(dialog.status_text()).c_str(), lengths.c_str());
                std::fflush(stderr);
                std::error_code ignored;
                std::filesystem::remove_all(root_, ignored);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), row.expected);
    }
}

} // namespace
