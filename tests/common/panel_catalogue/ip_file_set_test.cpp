// The configuration file set of the IP panels of the test plant: the archive read back with
// libarchive (entries, order, bytes), the programming digest of the files, a writer's refusal,
// and the local copies of "sftp-send" (names, bytes, mode 0600, a copy that cannot be written).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "ip_plant_fixture.hpp"
#include "link/packet.hpp"
#include "link/packet_sink.hpp"
#include "link/protocol.hpp"
#include "link/protocol_chainer.hpp"
#include "panel_catalogue/ip_file_set.hpp"
#include "programming/fake_helper.hpp"
#include "programming/recorder.hpp"
#include "shell/archive_writers.hpp"
#include "shell/folders.hpp"
#include "shell/md5.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

namespace ip_file_set_test {

namespace fs = std::filesystem;
using ip_plant_test::archive_file_t;
using plant::vertex_handle_t;

// A helper whose protocol stack is a recording layer over a wire.
class file_set_recording_helper_t : public test::fake_helper_t {
public:
    explicit file_set_recording_helper_t(doc::document_t* document) : fake_helper_t(document)
    {
        bottom_->set_lower(wire.channel());
        top_ = net::make_chainer(recorder, bottom_);
    }
    void visit_protocol(net::visitor_t& visitor) override { top_->accept(visitor); }

    test::packet_sink_t wire;
    std::shared_ptr<net::details::protocol_recorder_t> recorder = std::make_shared<net::details::protocol_recorder_t>();

private:
    std::shared_ptr<net::details::protocol_base_t> bottom_ = std::make_shared<net::details::protocol_base_t>();
    std::shared_ptr<net::protocol_t> top_;
};

// Points the per-user state folder (where the common folder is) at a scratch folder.
class file_set_state_folder_t {
public:
    file_set_state_folder_t()
    {
        char name[] = "/tmp/ip_file_set_XXXXXX";
        root_ = ::mkdtemp(name);
        if (const char* value = std::getenv("XDG_STATE_HOME"))
            saved_ = value;
        point_at(root_ / "state");
    }
    ~file_set_state_folder_t()
    {
        if (saved_)
            ::setenv("XDG_STATE_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    void point_at(const fs::path& state) { ::setenv("XDG_STATE_HOME", state.c_str(), 1); }
    fs::path common() const { return fs::path(to_utf8(vfs::get_common_config_folder())); }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
    std::optional<std::string> saved_;
};

std::string file_set_read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ip_file_set : ::testing::Test, ip_plant_test::ip_plant_fixture_t {
    // The set of the panel, built as the run builds it; the archive's entries read back.
    std::vector<archive_file_t> build(vertex_handle_t panel_vertex, const plant::plate_info_t::device_info_t& info,
                                      test::fake_helper_t& helper)
    {
        std::unique_ptr<vfs::file_system_write_t> archive;
        packet = net::packet_t(2048);
        panel(panel_vertex).build_config_files(archive, helper, panel_vertex, packet, info);
        EXPECT_NE(archive, nullptr);
        std::string error;
        auto files = ip_plant_test::read_archive(packet.data(), packet.size(), &error);
        EXPECT_EQ(error, "");
        return files;
    }
    // What each writer of the table gives for the panel, called on its own.
    std::vector<archive_file_t> written(vertex_handle_t panel_vertex, const plant::plate_info_t::device_info_t& info)
    {
        test::fake_helper_t helper(&document);
        std::vector<archive_file_t> files;
        for (const plant::ip_plate_file_t& file : plant::ip_plate_files()) {
            std::ostringstream out;
            if ((panel(panel_vertex).*file.writer)(out, helper, info, panel_vertex))
                files.push_back({to_utf8(file.name), out.str()});
        }
        return files;
    }
    static std::vector<std::string> names_of(const std::vector<archive_file_t>& files)
    {
        std::vector<std::string> names;
        for (const auto& file : files)
            names.push_back(file.name);
        return names;
    }

    net::packet_t packet{2048};
    test::restore_t<bool> sftp_send{opt::sftp_send.value, false};
};

TEST_F(ip_file_set, the_archive_holds_the_files_in_table_order_with_the_writers_bytes)
{
    const std::vector<std::string> seven = {"Sipconf.sql",     "Plant.sql",  "LPCconf.json",       "ZEFRAconf.sql",
                                            "ServerPlant.sql", "System.sql", "LocalEventRules.sql"};
    std::vector<std::string> six = seven;
    six.erase(six.begin() + 4);
    struct case_t {
        const char* what;
        vertex_handle_t panel;
        plant::plate_info_t::device_info_t info;
        std::vector<std::string> names;
    };
    for (const case_t& c : {case_t{"master Kelvane", kelvane, kelvane_info(), seven},
                            case_t{"plate_ip_av", ip_av, ip_av_info(), six}}) {
        SCOPED_TRACE(c.what);
        test::fake_helper_t helper(&document);
        const auto files = build(c.panel, c.info, helper);
        EXPECT_EQ(names_of(files), c.names);
        EXPECT_EQ(files, written(c.panel, c.info)) << "the entries are the writers' texts, byte for byte";
        // One bzip2 stream of 200 000-byte blocks.
        ASSERT_GE(packet.size(), 4u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet.data()), 4), "BZh2");
        EXPECT_TRUE(helper.sent.empty()) << "building the set sends nothing";
    }
    // Only the Kelvane has codes of its own.
    test::fake_helper_t helper(&document);
    const auto av_files = build(ip_av, ip_av_info(), helper);
    ASSERT_EQ(av_files.size(), 6u);
    EXPECT_EQ(av_files[5].content, "");
    const auto kelvane_files = build(kelvane, kelvane_info(), helper);
    ASSERT_EQ(kelvane_files.size(), 7u);
    EXPECT_NE(kelvane_files[6].content, "");
}

TEST_F(ip_file_set, a_plate_ip_a_without_the_tones_feature_has_an_empty_system_file)
{
    const vertex_handle_t audio = build_panel(L"plate_ip_a", L"Back door", L"127.0.0.3", 0xE00002);
    auto info = ip_av_info();
    info.tones_io_rele = false;
    test::fake_helper_t helper(&document);
    const auto files = build(audio, info, helper);
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[4].name, "System.sql");
    EXPECT_EQ(files[4].content, "");
}

TEST_F(ip_file_set, the_files_join_the_programming_digest_and_nothing_goes_out)
{
    file_set_recording_helper_t helper(&document);
    const auto files = build(kelvane, kelvane_info(), helper);
    ASSERT_EQ(files.size(), 7u);
    std::string all;
    for (const auto& file : files)
        all += file.content;
    net::details::md5_sum_t expected;
    md5_buffer(all.data(), all.size(), expected.value);
    const auto signature = helper.recorder->get_signature();
    EXPECT_EQ(signature.md5, expected);
    EXPECT_TRUE(signature.packets.empty());
    EXPECT_TRUE(helper.wire.packets().empty());
    EXPECT_TRUE(helper.sent.empty());
}

TEST_F(ip_file_set, a_writers_refusal_ends_the_set_before_the_archive_is_closed)
{
    // Without the call server's database the master's "ServerPlant.sql" is refused.
    test::restore_t no_database(plant::catalogue_services().write_server_database, nullptr);
    test::fake_helper_t helper(&document);
    std::unique_ptr<vfs::file_system_write_t> archive;
    net::packet_t target(2048);
    try {
        panel(kelvane).build_config_files(archive, helper, kelvane, target, kelvane_info());
        FAIL() << "the set was built";
    } catch (const doc::document_exception_t& error) {
        EXPECT_EQ(std::string(error.what()), "Call-server database not available");
    }
    EXPECT_EQ(target.size(), 0u) << "nothing of the archive reaches the packet";
}

TEST_F(ip_file_set, sftp_send_leaves_private_local_copies_of_every_entry)
{
    file_set_state_folder_t folder;
    test::restore_t<bool> send_option(opt::sftp_send.value, true);
    // A copy left by an earlier run, readable by everybody, is replaced and made private.
    fs::create_directories(folder.common());
    std::ofstream(folder.common() / "127.0.0.1Plant.sql") << "old text, longer than nothing at all";
    fs::permissions(folder.common() / "127.0.0.1Plant.sql", fs::perms(0644));

    test::fake_helper_t helper(&document);
    const auto files = build(kelvane, kelvane_info(), helper);
    ASSERT_EQ(files.size(), 7u);
    for (const auto& file : files) {
        const fs::path copy = folder.common() / ("127.0.0.1" + file.name);
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_EQ(file_set_read(copy), file.content) << copy;
        struct stat info {};
        ASSERT_EQ(::stat(copy.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << copy;
    }
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder.common()))
        count += entry.path().filename().string().rfind("127.0.0.1", 0) == 0 ? 1 : 0;
    EXPECT_EQ(count, 7u);
}

TEST_F(ip_file_set, a_local_copy_that_cannot_be_written_ends_the_set_with_its_name)
{
    file_set_state_folder_t folder;
    test::restore_t<bool> send_option(opt::sftp_send.value, true);
    struct case_t {
        const char* what;
        std::function<void()> arrange;
        std::string named;
    };
    const std::vector<case_t> cases = {
        {"a folder in the way of one copy",
         [&] { fs::create_directories(folder.common() / "127.0.0.1LPCconf.json"); }, "127.0.0.1LPCconf.json"},
        {"a copy left without any write permission",
         [&] {
             fs::create_directories(folder.common());
             std::ofstream(folder.common() / "127.0.0.1ZEFRAconf.sql") << "kept";
             fs::permissions(folder.common() / "127.0.0.1ZEFRAconf.sql", fs::perms(0444));
         },
         "127.0.0.1ZEFRAconf.sql"},
        {"a common folder below a plain file",
         [&] {
             std::ofstream(folder.root() / "plain") << "x";
             folder.point_at(folder.root() / "plain" / "state");
         },
         "127.0.0.1Sipconf.sql"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(folder.root() / "state", ignored);
        folder.point_at(folder.root() / "state");
        c.arrange();
        test::fake_helper_t helper(&document);
        std::unique_ptr<vfs::file_system_write_t> archive;
        net::packet_t target(2048);
        try {
            panel(kelvane).build_config_files(archive, helper, kelvane, target, kelvane_info());
            ADD_FAILURE() << "the set was built";
        } catch (const doc::document_exception_t& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
        EXPECT_EQ(target.size(), 0u);
    }
}

TEST_F(ip_file_set, local_copies_are_never_named_after_an_address_that_is_not_one)
{
    file_set_state_folder_t folder;
    test::restore_t<bool> send_option(opt::sftp_send.value, true);
    panel(kelvane).ip_ = L"../../x";
    test::fake_helper_t helper(&document);
    std::unique_ptr<vfs::file_system_write_t> archive;
    net::packet_t target(2048);
    try {
        panel(kelvane).build_config_files(archive, helper, kelvane, target, kelvane_info());
        FAIL() << "the set was built";
    } catch (const doc::document_exception_t& error) {
        EXPECT_NE(std::string(error.what()).find("Entrance"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(folder.root() / "x"));
    std::error_code ignored;
    EXPECT_TRUE(fs::is_empty(folder.common(), ignored));
}

} // namespace ip_file_set_test
