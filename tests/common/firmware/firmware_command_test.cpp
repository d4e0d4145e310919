// The firmware update command, headless with answering file dialogs: the tag of the node
// (product code, or the vertex id's high byte), the filter and suggested name, the name rule,
// the routes by extension, the refusals before the dialog, device recovery, a Cancel after
// the device began taking the image, and the hooks the layer installs.
#include "base/msg_box.hpp"
#include "devtypes/node_gsm.hpp"
#include "discovery/discovery_dialog.hpp"
#include "firmware/install.hpp"
#include "firmware_fixture.hpp"
#include "support/restore.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace firmware_test;

class firmware_command_test : public fixture_t {
protected:
    void TearDown() override
    {
        net::firmware_capsa_sender() = nullptr;
        fixture_t::TearDown();
    }
    std::uint32_t id_of(plant::vertex_handle_t v) { return document_.plant_.get_vertex_id(v); }
    // Runs the command; a dialog that opens is closed with Cancel at once (its title noted).
    void update(std::uint32_t vertex_id)
    {
        env_.on_every_modal([this](window_t& w) {
            dialog_titles.push_back(w.label_at(0).text());
            w.button_at(1).click();
        });
        net::update_firmware_of_node(document_, vertex_id);
    }
    std::vector<std::wstring> dialog_titles;
};

TEST_F(firmware_command_test, offers_the_files_of_the_device_family)
{
    const auto by_code = node(L"plate-gsm", 1);
    const auto by_high_byte = node(L"zero-code", 0, 0x05000010);
    const auto zip_panel = node(L"plate_tarn_av", 20);
    const auto blank = node(L"any", 255);
    struct row_t {
        const char* name;
        std::uint32_t vertex_id;
        bool capsa_sender;
        std::wstring asked; // "<suggested>|<filter>", the file dialogs' "All files" entry first
    } rows[] = {
        {"by product code", id_of(by_code), false,
         L"WRK08*.bin|All files (WRK08*.bin)|WRK08*.bin|WRK08 firmware file (WRK08*.bin)|WRK08*.bin|"
         L"Binary file(s) files (*.bin)|*.bin"},
        {"capsa entries once a sender is installed", id_of(by_code), true,
         L"WRK08*.bin|All files (WRK08*.bin;WRK08*.quor-capsa)|WRK08*.bin;WRK08*.quor-capsa|"
         L"WRK08 firmware file (WRK08*.bin)|WRK08*.bin|WRK08 capsa file (WRK08*.quor-capsa)|"
         L"WRK08*.quor-capsa|Binary file(s) files (*.bin)|*.bin"},
        {"product code 0: the vertex id's high byte", 0x05000010, false,
         L"WWRK08*.bin|All files (WWRK08*.bin)|WWRK08*.bin|WWRK08 firmware file (WWRK08*.bin)|WWRK08*.bin|"
         L"Binary file(s) files (*.bin)|*.bin"},
        {"zip type", id_of(zip_panel), false,
         L"KLDAV*.zip|All files (KLDAV*.zip)|KLDAV*.zip|KLDAV firmware file (KLDAV*.zip)|KLDAV*.zip|"
         L"ZIP file(s) files (*.zip)|*.zip"},
        {"code 255", id_of(blank), false, L"*.bin|All files (*.bin)|*.bin| firmware file (*.bin)|*.bin|Binary file(s) files (*.bin)|*.bin"},
        {"device recovery", 0, true, L"|All files (*.bin;*.zip)|*.bin;*.zip|Binary file(s) (*.bin)|*.bin|ZIP file(s) files (*.zip)|*.zip"},
    };
    EXPECT_EQ(id_of(by_high_byte), 0x05000010u);
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        net::firmware_capsa_sender() = row.capsa_sender ? [](doc::document_t&, std::uint32_t, const std::wstring&) {}
                                                        : net::firmware_capsa_sender_t();
        dialogs_->asked.clear();
        update(row.vertex_id);
        ASSERT_EQ(dialogs_->asked.size(), 1u);
        EXPECT_EQ(dialogs_->asked[0], row.asked);
        EXPECT_TRUE(env_.messages().empty()) << "a cancelled choice ends silently";
    }
}

TEST_F(firmware_command_test, refusals_before_the_dialog)
{
    const auto gsm = node(L"plate-gsm", 1);
    const auto unknown = node(L"odd", 77);
    const auto no_code = node(L"none", -1);
    const std::wstring big = file("WRK08_big.bin", "");
    std::filesystem::resize_file(to_utf8(big), net::max_firmware_image + 1);
    struct row_t {
        const char* name;
        std::uint32_t vertex_id;
        std::wstring answer;
        std::wstring message;
    } rows[] = {
        {"no tag", id_of(unknown), L"", L"The selected object cannot be updated in this way."},
        {"no product code", id_of(no_code), L"", L"The selected object cannot be updated in this way."},
        {"other extension", id_of(gsm), file("WRK08.txt", "x"), L"Unrecognized file."},
        {"capsa without its sender", id_of(gsm), file("WRK08.quor-capsa", "x"), L"Unrecognized file."},
        {"capsa in device recovery", 0, file("WRK08.quor-capsa", "x"), L"Unrecognized file."},
        {"missing image", id_of(gsm), L"/no/such/WRK08.bin", L"Cannot open file /no/such/WRK08.bin"},
        {"not a zip", id_of(gsm), file("WRK08.zip", "not a zip"), L"Cannot open file " + from_utf8(files_) + L"/WRK08.zip"},
        {"image above 16 MiB", id_of(gsm), big, L"Image too large!"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        env_.clear_messages();
        dialogs_->answer = row.answer;
        update(row.vertex_id);
        EXPECT_EQ(message_texts(), std::vector<std::wstring>{row.message});
        EXPECT_TRUE(dialog_titles.empty());
    }
}

TEST_F(firmware_command_test, name_rule_asks_and_routes_the_file)
{
    const auto gsm = node(L"plate-gsm", 1);
    const std::wstring other = file("OTHER.bin", "abc");
    dialogs_->answer = other;

    env_.answer_next(mb_result_no_e);
    update(id_of(gsm));
    ASSERT_EQ(env_.messages().size(), 1u);
    EXPECT_EQ(env_.messages()[0].text,
              L"The selected file does not follow the rules for Display plate-gsm\nDo you want to continue anyway?");
    EXPECT_EQ(env_.messages()[0].style & (mb_yes_no_e | mb_yes_no_default_no_e), mb_yes_no_e | mb_yes_no_default_no_e);
    EXPECT_TRUE(dialog_titles.empty()) << "No ends the command";

    env_.clear_messages();
    env_.answer_next(mb_result_yes_e);
    update(id_of(gsm));
    EXPECT_EQ(dialog_titles, std::vector<std::wstring>{L"Firmware update of Node plate-gsm"});

    // A file that follows the rule opens the dialog without a question; device recovery has
    // no rule and no name.
    env_.clear_messages();
    dialogs_->answer = file("WRK08_1.bin", "abc");
    update(id_of(gsm));
    dialogs_->answer = other;
    update(0);
    EXPECT_TRUE(env_.messages().empty());
    EXPECT_EQ(dialog_titles.back(), L"Firmware update of Unknown");
    EXPECT_EQ(dialog_titles.size(), 3u);

    // The capsa road, once installed, takes the capsa package with the vertex id.
    std::vector<std::wstring> sent;
    net::firmware_capsa_sender() = [&](doc::document_t&, std::uint32_t id, const std::wstring& path) {
        sent.push_back(std::to_wstring(id) + L" " + path);
    };
    dialogs_->answer = file("WRK08.quor-capsa", "x");
    update(id_of(gsm));
    EXPECT_EQ(sent, std::vector<std::wstring>{std::to_wstring(id_of(gsm)) + L" " + dialogs_->answer});
}

TEST_F(firmware_command_test, cancel_after_the_first_block_says_the_device_may_be_incomplete)
{
    auto& device = target();
    device.change([](emu::firmware_target_t::settings_t& s) { s.silent_blocks = 1000; });
    dialogs_->answer = file("WRK08.bin", std::string(130, 'x'));
    env_.on_modal([&](window_t& w) {
        ASSERT_TRUE(w.button_at(0).click());
        ASSERT_TRUE(wait([&] { return device.state().commands.size() >= 3; }));
        w.button_at(1).click();
    });
    net::update_firmware_of_node(document_, 0);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{L"Firmware update canceled.\n" + net::incomplete_firmware_text()});

    // Cancel before anything was sent says nothing.
    env_.clear_messages();
    env_.on_modal([&](window_t& w) { w.button_at(1).click(); });
    net::update_firmware_of_node(document_, 0);
    EXPECT_TRUE(env_.messages().empty());
}

TEST_F(firmware_command_test, install_binds_the_menu_entry_and_device_recovery)
{
    test::restore_t update_hook(plant::node_firmware_update());
    test::restore_t recovery(plant::discovery_services().device_recovery);
    plant::node_firmware_update() = nullptr;
    plant::discovery_services().device_recovery = nullptr;
    plant::install_firmware();
    ASSERT_TRUE(plant::node_firmware_update());
    ASSERT_TRUE(plant::discovery_services().device_recovery);

    const auto gsm = node(L"plate-gsm", 1);
    plant::node_firmware_update()(document_, gsm);
    plant::discovery_services().device_recovery(document_, gsm);
    ASSERT_EQ(dialogs_->asked.size(), 2u);
    EXPECT_TRUE(dialogs_->asked[0].starts_with(L"WRK08*.bin|")) << to_utf8(dialogs_->asked[0]);
    EXPECT_TRUE(dialogs_->asked[1].starts_with(L"|All files (*.bin;*.zip)|")) << "recovery runs without the device";
}

} // namespace
