// The test plant's master Kelvane programmed as a new user would: the panel's `program` run
// with the pools going to the fake helper and the upload going to sshd on 127.0.0.1 (the
// account's home holds what the panel receives). The test plant's document is a test class,
// which no plant file can hold, so the panel keeps no backup here (ip_upload_test and
// ip_upload_run_test show the backup of a plant of a real document class).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "link/packet.hpp"
#include "ip_plant_fixture.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "panel_catalogue/ip_file_set.hpp"
#include "panel_catalogue/ip_programming.hpp"
#include "devtypes/prog_value.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"

namespace ip_upload_plant_test {

using plant::vertex_handle_t;

// A real device's helper: every packet acknowledged, GUI calls queued for the test.
class plant_run_helper_t : public test::fake_helper_t {
public:
    explicit plant_run_helper_t(doc::document_t* document) : fake_helper_t(document) { otherwise = test::bytes_t{}; }
    bool is_physical() const override { return true; }
    void post_to_gui(std::function<void()> call) override { gui_calls.push_back(std::move(call)); }
    std::vector<std::function<void()>> gui_calls;
};

class ip_upload_plant_test : public test::sshd_suite_t<shell_test::user_folders_fixture> {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        test::use_as_service_account(*server_);
        test::trust_host_key(*server_);
        std::error_code ec;
        for (const char* name : {"progdata.bz2", "version.ini"})
            std::filesystem::remove(server_->home() + "/" + name, ec);
        for (const auto& entry : std::filesystem::directory_iterator(server_->backup_folder()))
            std::filesystem::remove(entry.path());
        plant_ = std::make_unique<ip_plant_test::ip_plant_fixture_t>();
        previous_sender_ = net::set_prog_pool_sender(&sender_);
    }
    void TearDown() override
    {
        if (server_)
            net::set_prog_pool_sender(previous_sender_);
        plant_.reset();
        user_folders_fixture::TearDown();
    }

    std::string on_device(const std::string& name) const { return server_->home() + "/" + name; }
    std::vector<std::string> backups() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(server_->backup_folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<ip_plant_test::ip_plant_fixture_t> plant_;
    net::details::pool_sender_t sender_;
    net::prog_pool_sender_t* previous_sender_ = nullptr;
    test::restore_t<bool> sftp_send_{opt::sftp_send.value, false};
    test::restore_t<bool> std_prog_{opt::std_prog.value, false};
    test::restore_t<bool> ac_merge_{opt::ac_merge.value, true};
};

TEST_F(ip_upload_plant_test, the_master_kelvane_is_programmed_and_its_file_set_uploaded)
{
    auto& fx = *plant_;
    fx.panel(fx.kelvane).make_backup_ = false;
    // Settings the panel's firmware lacks: both warnings.
    fx.root_node().enable_transfert_call_mode_ = true;
    fx.root_node().enable_app_remote_cmd_configurations_ = true;
    auto info = fx.kelvane_info();
    info.callmode = false;
    info.appremotecmds = false;
    fx.set_features(fx.kelvane, info);

    plant_run_helper_t helper(&fx.document);
    test::message_recorder_t boxes;
    ASSERT_TRUE(fx.panel(fx.kelvane).program(helper, fx.kelvane));
    EXPECT_FALSE(helper.sent.empty()) << "the pools went to the helper";

    // The archive on the panel holds the file set the panel's writers give.
    EXPECT_EQ(shell_test::mode_of(on_device("progdata.bz2")), 0755u);
    const std::string uploaded = shell_test::read_bytes(on_device("progdata.bz2"));
    std::string error;
    const auto files =
        ip_plant_test::read_archive(reinterpret_cast<const std::uint8_t*>(uploaded.data()), uploaded.size(), &error);
    EXPECT_EQ(error, "");
    std::unique_ptr<vfs::file_system_write_t> archive;
    net::packet_t again(plant::ip_archive_packet_capacity);
    fx.panel(fx.kelvane).build_config_files(archive, helper, fx.kelvane, again, info);
    archive.reset();
    EXPECT_EQ(files, ip_plant_test::read_archive(again.data(), again.size()));
    ASSERT_EQ(files.size(), 7u);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i].name, to_utf8(plant::ip_plate_files()[i].name));

    EXPECT_EQ(shell_test::read_bytes(on_device("version.ini")), "7.1.0");
    const std::string local_version = to_utf8(vfs::get_common_config_folder()) + "/lumozefra-version127.0.0.1.ini";
    EXPECT_EQ(shell_test::read_bytes(local_version), "7.1.0");

    EXPECT_TRUE(backups().empty());

    // The warnings wait for the GUI thread; the run did not.
    EXPECT_TRUE(boxes.texts.empty());
    for (auto& call : helper.gui_calls)
        call();
    EXPECT_EQ(boxes.texts, (std::vector<std::wstring>{L"Parallel calls mode not availables. IP:127.0.0.1",
                                                      L"App remote commands configuration mode not available. IP:127.0.0.1"}));
}

} // namespace ip_upload_plant_test
