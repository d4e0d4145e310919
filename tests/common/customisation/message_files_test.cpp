// Message files of IP panels: the JSON text of a record queue, the local copy in the common
// folder, and its upload against OpenSSH's sshd on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "common/panel_catalogue/ip_sshd_fixture.hpp"
#include "customisation/message_files.hpp"
#include "devtypes/prog_value.hpp"
#include "shell/folders.hpp"
#include "shell/settings.hpp"

namespace {

net::prog_pool_t queue_of(const std::vector<std::vector<std::uint8_t>>& records, std::uint16_t id = 77)
{
    net::prog_pool_t pool;
    for (const auto& bytes : records)
        pool.push_back(net::prog_value_t(id, bytes.data(), bytes.size()));
    return pool;
}

// The font transfer of "ABCD": start, one block, end.
const std::vector<std::vector<std::uint8_t>> abcd_records = {
    {6, 83, 64, 7, 4, 0, 0, 0, 1, 0, 0},
    {6, 83, 0, 8, 0, 0, 0, 0, 65, 66, 67, 68},
    {6, 84, 0, 4, 10, 1, 148, 2},
};
const std::string abcd_text = "{\n\"77.0\":[6,83,64,7,4,0,0,0,1,0,0],\n\"77.1\":[6,83,0,8,0,0,0,0,65,66,67,68],\n"
                              "\"77.2\":[6,84,0,4,10,1,148,2]}\n";

TEST(message_file_text, records_become_numbered_members)
{
    const struct {
        const char* name;
        net::prog_pool_t queue;
        std::string text;
    } rows[] = {
        {"empty queue", queue_of({}), "{}\n"},
        {"font ABCD", queue_of(abcd_records), abcd_text},
        {"record without bytes", queue_of({{}, {255, 0}}, 1), "{\n\"1.0\":[],\n\"1.1\":[255,0]}\n"},
        {"id as unsigned 16 bits", queue_of({{7}}, 0xFFFF), "{\n\"65535.0\":[7]}\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(gui::message_file::text_of(row.queue), row.text);
    }
}

class message_file_delivery_test : public ip_sshd_test::ip_sshd_fixture_t {
protected:
    void SetUp() override
    {
        ip_sshd_fixture_t::SetUp();
        if (!server_)
            return;
        cfg::set_device_setting(L"panel-message-folder", from_utf8(server_->home()) + L"/");
        std::filesystem::remove(remote("vocal_msg.json"));
    }
    std::string remote(const std::string& name) const { return server_->home() + "/" + name; }
    std::string local(const std::wstring& address, const std::wstring& name) const
    {
        return to_utf8(vfs::get_common_config_folder()) + "/" + to_utf8(address) + to_utf8(name);
    }
    // The delivery's error text, or "".
    std::string deliver(const std::wstring& address, const std::wstring& local_name = L"image_msg.json",
                        const std::string& remote_name = "vocal_msg.json")
    {
        try {
            gui::message_file::deliver(queue_of(abcd_records), address, local_name, remote_name);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(message_file_delivery_test, local_copy_and_upload_hold_the_same_text)
{
    // The image dialog's names: its local copy is image_msg.json, the panel's file vocal_msg.json.
    EXPECT_EQ(gui::message_file::local_path(L"10.0.0.5", L"vocal_msg.json"),
              vfs::get_common_config_folder() + L"/10.0.0.5vocal_msg.json");
    EXPECT_EQ(gui::message_file::remote_folder(), server_->home()) << "a trailing '/' is dropped";
    // Every trailing '/' goes, but the root stays the root.
    const std::string home = server_->home();
    for (const auto& [setting, folder] : std::vector<std::pair<std::wstring, std::string>>{
             {L"/", "/"}, {L"//", "/"}, {from_utf8(home) + L"//", home}}) {
        cfg::set_device_setting(L"panel-message-folder", setting);
        EXPECT_EQ(gui::message_file::remote_folder(), folder) << to_utf8(setting);
    }
    cfg::set_device_setting(L"panel-message-folder", from_utf8(home) + L"/");
    EXPECT_EQ(deliver(L"127.0.0.1"), "");
    EXPECT_EQ(shell_test::read_bytes(local(L"127.0.0.1", L"image_msg.json")), abcd_text);
    EXPECT_EQ(shell_test::read_bytes(remote("vocal_msg.json")), abcd_text);
    EXPECT_EQ(shell_test::mode_of(remote("vocal_msg.json")), 0755u);
}

TEST_F(message_file_delivery_test, failures_throw_and_bad_addresses_write_nothing)
{
    const struct {
        const char* name;
        std::wstring address;
        bool refuse;
        std::string message;
        bool local_written;
    } rows[] = {
        {"refused password", L"127.0.0.1", true, "password check failed", true},
        {"nothing listens", L"127.0.0.9", false, "failed to connect", true},
        {"command in the address", L"10.0.0.5; rm", false, "failed to connect!", false},
        {"path in the address", L"../../x", false, "failed to connect!", false},
        {"no address", L"", false, "failed to connect!", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(local(row.address, L"font_msg.json"));
        server_->refuse_password(row.refuse);
        const std::string message = deliver(row.address, L"font_msg.json", "vocal_msg.json");
        server_->refuse_password(false);
        if (row.local_written)
            EXPECT_NE(message.find(row.message), std::string::npos) << message;
        else
            EXPECT_EQ(message, row.message);
        EXPECT_EQ(std::filesystem::exists(local(row.address, L"font_msg.json")), row.local_written);
        EXPECT_FALSE(std::filesystem::exists(remote("vocal_msg.json")));
    }
    // Nothing outside the common folder either.
    EXPECT_FALSE(std::filesystem::exists(to_utf8(vfs::get_common_config_folder()) + "/../../xfont_msg.json"));
}

} // namespace
