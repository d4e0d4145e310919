// The device emulator program with a firmware target, as an installer or a test starts it
// ("--firmware-target ..." on its command line, "firmware-fault" and "firmware-stats" on its
// input): device recovery sends an image to the target on the pseudo-terminal, a fault ends
// the update with its text, a Plim panel's display module takes its image through the panel,
// the command lines it refuses, and each fault as the target answers it.
#include "firmware_fixture.hpp"
#include "firmware_commands.hpp"
#include "firmware_plant_support.hpp"
#include "link/emulator_process.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace firmware_test;
using process_t = test::emulator_process_t;

class firmware_emulator_test : public fixture_t {
protected:
    void TearDown() override
    {
        if (process_) {
            EXPECT_EQ(process_->stop(), 0);
        }
        fixture_t::TearDown();
    }
    void start(const std::vector<std::string>& options)
    {
        process_ = process_t::start(process_t::mode_e::pty, options);
        cfg::get_config()->port = from_utf8(process_->pty_path());
    }
    // "Firmware update" of `vertex_id` (0: device recovery) with `size` bytes in the file `name`.
    std::wstring update(std::uint32_t vertex_id, std::size_t size, const std::wstring& name = L"WRK08_1.bin")
    {
        dialogs_->answer = file(to_utf8(name), std::string(size, '\x5A'));
        return run_update(document_, vertex_id);
    }
    std::unique_ptr<process_t> process_;
};

TEST_F(firmware_emulator_test, device_recovery_against_the_emulator_program)
{
    start({"--firmware-target", "serial", "hw", "7"});
    EXPECT_EQ(update(0, 130), L"Update completed!");
    EXPECT_EQ(process_->command("firmware-stats"), "ok image 130 good 1 blocks 3 restarts 1 versions 1");

    // A fault given on the input holds for the next update.
    EXPECT_EQ(process_->command("firmware-fault block-code 1"), "ok");
    EXPECT_EQ(update(0, 130), L"Unsupported modular bus command!\n" + net::incomplete_firmware_text());
    EXPECT_EQ(process_->command("firmware-stats"), "ok image 130 good 0 blocks 4 restarts 1 versions 2");
    EXPECT_EQ(process_->command("firmware-fault none"), "ok");
    EXPECT_EQ(process_->command("firmware-fault refuse-blocks 2"), "ok");
    EXPECT_EQ(update(0, 200), L"Update completed!");
    EXPECT_EQ(process_->command("firmware-stats"), "ok image 200 good 1 blocks 10 restarts 2 versions 3")
        << "two refused blocks sent again";

    // "off" takes the target away.
    EXPECT_EQ(process_->command("firmware-target off"), "ok");
    EXPECT_EQ(process_->command("firmware-stats"), "error: no firmware target");
}

TEST_F(firmware_emulator_test, display_module_through_its_plim_panel)
{
    start({"--id", "0x00010203"});
    EXPECT_EQ(process_->command("firmware-target plim 1A2B module 6"), "ok");
    types_.push_back(std::make_unique<device_type_t>(L"panel", 1, doc::system_kind_t(doc::kind_plim_e)));
    const auto panel = document_.plant_.add_vertex(
        boost::make_shared<plant::node_physical_t>(L"Entrance", types_.back().get(), L"1A2B"));
    const auto display = node(L"plate-mod-dy", 6, 0, doc::system_kind_t(doc::kind_modular_item_e));
    const auto pad = document_.plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::module_dy_e, 1));
    document_.plant_.add_edge(panel, pad, 0, plant::own_pad_color_e);
    document_.plant_.add_edge(pad, display, 0, plant::attach_color_e);
    const std::uint32_t id = document_.plant_.get_vertex_id(display);
    EXPECT_EQ(update(id, 130, firmware_file_name(document_, display, L"_3")), L"Update completed!");
    EXPECT_EQ(process_->command("firmware-stats"), "ok image 130 good 1 blocks 3 restarts 1 versions 0");
    EXPECT_TRUE(env_.messages().empty());
}

TEST(firmware_emulator_commands, refused_lines_and_the_faults_as_the_target_answers)
{
    emu::emulator_t emulator;
    emu::firmware_commands_t commands(emulator);
    struct row_t {
        const char* line;
        const char* answer;
    } rows[] = {
        {"firmware-fault silent", "error: no firmware target"},
        {"firmware-stats", "error: no firmware target"},
        {"firmware-target plim", "error: plim needs the device's identifier"},
        {"firmware-target plim XYZ", "error: bad identifier \"XYZ\""},
        {"firmware-target plim 123456789", "error: bad identifier \"123456789\""},
        {"firmware-target hw 300", "error: unexpected \"hw 300\""},
        {"firmware-target rev", "error: rev needs a value"},
        {"firmware-target module six", "error: bad number \"six\""},
        {"firmware-target serial address 5", "error: unexpected \"address 5\""},
        {"firmware-target autotest module 6", "ok"},
        {"firmware-fault loud", "error: unknown fault \"loud\""},
        {"firmware-fault block-code", "error: block-code needs a number up to 65535"},
        {"firmware-fault silent-blocks 70000", "error: silent-blocks needs a number up to 65535"},
        {"firmware-fault silent now", "error: unexpected \"now\""},
        {"firmware-stats now", "error: firmware-stats takes no value"},
        {"firmware-stats", "ok image 0 good 0 blocks 0 restarts 0 versions 0"},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(commands.command(row.line), std::optional<std::string>(row.answer)) << row.line;
    EXPECT_EQ(commands.command("id 5"), std::nullopt) << "the emulator's own commands pass by";

    // Each fault as the target answers: the reply to a start, a block and an end (a checksum
    // that is not the image's) after "firmware-fault <fault>".
    struct fault_row_t {
        const char* fault;
        const char* replies; // to start | block | end, "-" for none
    } faults[] = {
        {"none", "16000001|16000001|16000000"},
        {"silent", "-|-|-"},
        {"refuse-start", "16000000|16000001|16000000"},
        {"silent-blocks 1", "16000001|-|16000000"},
        {"refuse-blocks 1", "16000001|16000000|16000000"},
        {"block-code 45", "16000001|2D000001|16000000"},
        {"silent-end", "16000001|16000001|-"},
        {"end-code 1", "16000001|16000001|01000001"},
    };
    const std::vector<std::vector<std::uint8_t>> exchange = {
        {0x13, 0x00, 0x04, 0x02, 0x00, 0x00, 0x00},
        {0x14, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x42},
        {0x15, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const fault_row_t& row : faults) {
        ASSERT_EQ(commands.command("firmware-target"), std::optional<std::string>("ok"));
        ASSERT_EQ(commands.command(std::string("firmware-fault ") + row.fault), std::optional<std::string>("ok"));
        std::string seen;
        for (const auto& request : exchange) {
            std::vector<net::packet_t> replies;
            EXPECT_TRUE(commands.target()->answer(net::packet_t(request.data(), std::uint32_t(request.size())), replies));
            std::string text;
            for (const auto& reply : replies)
                for (std::uint8_t byte : reply) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02X", byte);
                    text += hex;
                }
            seen += (seen.empty() ? "" : "|") + (text.empty() ? std::string("-") : text);
        }
        EXPECT_EQ(seen, row.replies) << row.fault;
    }

    // The program refuses to start with a line it cannot take.
    EXPECT_THROW(process_t::start(process_t::mode_e::pty, {"--firmware-fault", "silent"}), std::runtime_error);
}

} // namespace
