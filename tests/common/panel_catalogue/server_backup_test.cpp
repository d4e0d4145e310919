// Plant backups on devices: the parts of a backup's name, saving (upload copy, name, clean-up)
// and the thinning of older backups, over an in-memory session and against sshd.
#include "panel_catalogue/server_backup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/base/trace_capture.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_tarn.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"

namespace server_backup_test {

// A device's files in memory: full remote path -> bytes.
class memory_session_t : public ssh2::session_t {
public:
    void send_file(std::istream& in, const std::string& remote_path) override
    {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[remote_path] = bytes.str();
        sent.push_back(remote_path);
    }
    void receive_file(std::ostream& out, const std::string& remote_path) override { out << files.at(remote_path); }
    void remove_file(const std::string& remote_path) override
    {
        if (files.erase(remote_path) == 0)
            throw ssh2::error_t("no file " + remote_path);
        removed.push_back(remote_path);
    }
    // In the order of the map, which is not the order the pruning needs.
    void list_files(const std::string& folder, std::vector<file_entry_t>& out) override
    {
        ++listings;
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            if (it->first.rfind(folder + "/", 0) == 0 && it->first.find('/', folder.size() + 1) == std::string::npos)
                out.push_back({it->first.substr(folder.size() + 1), 0});
    }

    void put_backups(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            files[net::server_backup_path(name)] = "plant";
    }
    // The names of the backup folder that are left, sorted.
    std::vector<std::string> backups_left() const
    {
        std::vector<std::string> names;
        const std::string folder = net::server_backup_path() + "/";
        for (const auto& [path, bytes] : files)
            if (path.rfind(folder, 0) == 0)
                names.push_back(path.substr(folder.size()));
        return names;
    }

    std::map<std::string, std::string> files;
    std::vector<std::string> sent;
    std::vector<std::string> removed;
    int listings = 0;
};

std::vector<std::string> with_extension(std::vector<std::string> names)
{
    for (auto& name : names)
        name += ".quor-zefra";
    return names;
}

std::vector<std::string> minus(std::vector<std::string> all, const std::vector<std::string>& gone)
{
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const std::string& n) { return std::find(gone.begin(), gone.end(), n) != gone.end(); }),
              all.end());
    std::sort(all.begin(), all.end());
    return all;
}

std::tm local_time(int year, int month, int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 41;
    return t;
}

// ---- the parts of a name -------------------------------------------------------------------

TEST(server_backup_name_test, file_name_stem_and_time_suffix)
{
    struct name_case_t {
        const wchar_t* file;
        const wchar_t* name;
        const char* stem;
    };
    const name_case_t cases[] = {
        {L"", L"unnamed.quor-zefra", "unnamed"},
        {L"/plants/site.quor-zefra", L"site.quor-zefra", "site"},
        {L"/plants/a:b.txt", L"a_b.txt", "a_b.txt"},
        {L"/p/x:;,\\\"'?<>*y.quor-zefra", L"x__________y.quor-zefra", "x__________y"},
        {L"/p/Villa \u00e9t\u00e9.quor-zefra", L"Villa \u00e9t\u00e9.quor-zefra", "Villa \xc3\xa9t\xc3\xa9"},
        {L"/p/site.quor-zefra.bak", L"site.quor-zefra.bak", "site.quor-zefra.bak"},
        {L"/p/site.QUOR-ZEFRA", L"site.QUOR-ZEFRA", "site.QUOR-ZEFRA"},
        {L"/p/plain", L"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.file));
        doc::document_t* made = doc::document_tarn_t::create(false);
        std::unique_ptr<doc::document_t> document(made);
        document->file_ = c.file;
        EXPECT_EQ(net::backup_file_name(*document), c.name);
        EXPECT_EQ(net::backup_stem(c.name), c.stem);
    }
    EXPECT_EQ(net::backup_time_suffix(local_time(2024, 3, 2, 9, 7)), "_2024-03-02_09-07");
    EXPECT_EQ(net::backup_time_suffix(local_time(1999, 12, 31, 23, 59)), "_1999-12-31_23-59");
}

class server_backup_folder_test : public shell_test::user_folders_fixture {};

TEST_F(server_backup_folder_test, the_folder_is_the_service_users_home_backup)
{
    EXPECT_EQ(net::server_backup_path(), "/home/lumozefra/backup");
    EXPECT_EQ(net::server_backup_path("s_2024-05-10_12-30.quor-zefra"),
              "/home/lumozefra/backup/s_2024-05-10_12-30.quor-zefra");
    cfg::set_device_setting(L"console-user", L"service2");
    EXPECT_EQ(net::server_backup_path(), "/home/service2/backup");
}

// ---- thinning ------------------------------------------------------------------------------

// The nine backups of stem "s" that show every level, newest first.
const std::vector<std::string> nine_backups = with_extension(
    {"s_2024-05-10_12-30", "s_2024-05-10_12-15", "s_2024-05-10_11-50", "s_2024-05-10_09-00", "s_2024-05-09_18-00",
     "s_2024-05-01_10-00", "s_2024-04-20_08-00", "s_2024-01-01_00-00", "s_2023-12-31_23-59"});
const std::vector<std::string> nine_removed =
    with_extension({"s_2024-05-10_09-00", "s_2024-05-01_10-00", "s_2024-01-01_00-00"});

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class prune_test : public shell_test::user_folders_fixture {};

TEST_F(prune_test, removes_what_the_keeping_rule_drops_and_nothing_else)
{
    struct prune_case_t {
        const char* name;
        std::string stem;
        std::vector<std::string> present;
        std::vector<std::string> removed;
    };
    // Names of other plants and other files, which no stem "s" walk may touch.
    const std::vector<std::string> others =
        plus(with_extension({"site_2024-05-10_09-00", "t_2024-05-10_12-00", "s_2024-05-10_12-00x", "s"}),
             {"s.txt", "s_2024-05-10_09-00.quor-zefra.bak", "notes"});
    const prune_case_t cases[] = {
        {"the nine backups", "s", nine_backups, nine_removed},
        {"among other plants' backups", "s", plus(nine_backups, others), nine_removed},
        // The walk ends at the first backup of another year once the year is compared: an
        // older backup of that year stays.
        {"the walk stops", "s", plus(nine_backups, with_extension({"s_2023-06-01_00-00", "s_2022-12-31_23-59"})),
         nine_removed},
        // One field at a time: another hour with the same minute goes at the minute level.
        {"same minute of another hour", "a_b.txt", with_extension({"a_b.txt_2024-05-10_12-30", "a_b.txt_2024-05-10_11-30"}),
         with_extension({"a_b.txt_2024-05-10_11-30"})},
        // A time part with other characters is passed over (kept, not the reference).
        {"odd time part", "s", with_extension({"s_2024-05-10_12-30", "s_2024-05-10_1 -30", "s_2024-05-10_11-30"}),
         with_extension({"s_2024-05-10_11-30"})},
        {"a single backup", "s", with_extension({"s_2024-05-10_12-30"}), {}},
        {"no backup of the stem", "s", others, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_session_t session;
        session.put_backups(c.present);
        net::prune_server_backups(session, c.stem);
        std::vector<std::string> removed_paths;
        for (const auto& name : c.removed)
            removed_paths.push_back(net::server_backup_path(name));
        std::vector<std::string> removed = session.removed;
        std::sort(removed.begin(), removed.end());
        std::sort(removed_paths.begin(), removed_paths.end());
        EXPECT_EQ(removed, removed_paths);
        EXPECT_EQ(session.backups_left(), minus(c.present, c.removed));
        EXPECT_EQ(session.listings, 1);
    }
}

TEST_F(prune_test, traces_every_listed_name_above_log_level_0)
{
    test::restore_t level(opt::log_level.value);
    for (int log_level : {0, 1}) {
        SCOPED_TRACE(log_level);
        opt::log_level.value = log_level;
        memory_session_t session;
        session.put_backups(plus(nine_backups, {"sz.txt", "a.txt"}));
        std::vector<std::string> processing;
        {
            test::trace_capture_t trace;
            net::prune_server_backups(session, "s");
            for (const auto& line : trace.lines())
                if (line.rfind("Processing ", 0) == 0)
                    processing.push_back(line);
        }
        if (log_level == 0) {
            EXPECT_TRUE(processing.empty());
            continue;
        }
        // From the last name back, down to the backup that stopped the walk.
        std::vector<std::string> expected{"Processing sz.txt"};
        for (const auto& name : nine_backups)
            expected.push_back("Processing " + name);
        EXPECT_EQ(processing, expected);
    }
}

// ---- saving -------------------------------------------------------------------------------

class save_backup_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        document_.reset(doc::document_tarn_t::create(false));
    }
    std::string common_folder() const { return to_utf8(vfs::get_common_config_folder()); }

    std::unique_ptr<doc::document_t> document_;
};

TEST_F(save_backup_test, an_unsaved_plant_goes_up_as_unnamed_with_the_time_and_the_copy_is_removed)
{
    memory_session_t session;
    session.put_backups(nine_backups);
    net::save_backup_to_server(*document_, "10.0.0.5", session, local_time(2024, 3, 2, 9, 7));

    const std::string target = "/home/lumozefra/backup/unnamed_2024-03-02_09-07.quor-zefra";
    ASSERT_EQ(session.sent, std::vector<std::string>{target});
    // The bytes are the plant file as the program writes it.
    const std::string saved = common_folder() + "/check.quor-zefra";
    doc::save_document_file(*document_, from_utf8(saved));
    EXPECT_EQ(session.files.at(target), shell_test::read_bytes(saved));
    std::filesystem::remove(saved);

    // The pruning ran for "unnamed" only.
    EXPECT_TRUE(session.removed.empty());
    EXPECT_EQ(session.listings, 1);
    EXPECT_TRUE(std::filesystem::is_empty(common_folder()));
}

TEST_F(save_backup_test, the_copy_stays_private_while_tracing_and_the_stem_walks_its_backups)
{
    document_->file_ = L"/plants/s.quor-zefra";
    memory_session_t session;
    session.put_backups(plus(nine_backups, with_extension({"s_2024-05-10_12-31"})));
    {
        test::trace_capture_t trace;
        net::save_backup_to_server(*document_, "192.168.1.10", session, local_time(2024, 5, 10, 12, 31));
    }
    EXPECT_EQ(session.sent, std::vector<std::string>{"/home/lumozefra/backup/s_2024-05-10_12-31.quor-zefra"});
    // The new backup is the first reference: 12-15 now goes at the hour level.
    std::vector<std::string> removed = session.removed;
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected;
    for (const auto& n : with_extension({"s_2024-05-10_12-15", "s_2024-05-10_09-00", "s_2024-05-01_10-00",
                                         "s_2024-01-01_00-00"}))
        expected.push_back(net::server_backup_path(n));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);

    const std::string copy = common_folder() + "/192.168.1.10-s.quor-zefra";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(shell_test::mode_of(copy), 0600u);
}

TEST_F(save_backup_test, an_address_that_is_not_ipv4_is_refused_before_anything_is_written)
{
    for (const char* address : {"", "../../x", "1.2.3", "10.0.0.1:22", "10.0.0.1/x", "10..0.1", "1.2.3.4.5"}) {
        SCOPED_TRACE(address);
        memory_session_t session;
        EXPECT_THROW(net::save_backup_to_server(*document_, address, session), std::invalid_argument);
        EXPECT_TRUE(session.sent.empty());
        EXPECT_EQ(session.listings, 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(common_folder()));
}

// A session whose upload fails.
class refusing_session_t : public memory_session_t {
public:
    void send_file(std::istream&, const std::string& remote_path) override
    {
        throw ssh2::error_t("cannot write " + remote_path);
    }
};

TEST_F(save_backup_test, a_failed_upload_leaves_no_copy_of_the_plant_unless_tracing)
{
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace ? "trace" : "no trace");
        std::unique_ptr<test::trace_capture_t> tracing;
        if (trace)
            tracing = std::make_unique<test::trace_capture_t>();
        refusing_session_t session;
        EXPECT_THROW(net::save_backup_to_server(*document_, "10.0.0.5", session), ssh2::error_t);
        EXPECT_EQ(session.listings, 0);
        EXPECT_EQ(std::filesystem::exists(common_folder() + "/10.0.0.5-unnamed.quor-zefra"), trace);
    }
}

// ---- against sshd -----------------------------------------------------------------------

class prune_sshd_test : public test::sshd_suite_t<shell_test::user_folders_fixture> {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        cfg::set_device_setting(L"console-user", from_utf8(server_->user()));
        test::trust_host_key(*server_);
        for (const auto& entry : std::filesystem::directory_iterator(server_->backup_folder()))
            std::filesystem::remove(entry.path());
    }
};

TEST_F(prune_sshd_test, names_with_quotes_and_blanks_are_removed_as_they_stand)
{
    // Stems a remote shell would split or expand; one file named like a command.
    const std::string stem = "it's $HOME `x`";
    const std::vector<std::string> names = with_extension(
        {stem + "_2024-05-10_12-30", stem + "_2024-05-10_12-15", stem + "_2024-05-10_11-50", stem + "_2024-05-10_11-10"});
    const std::string bystander = "x; rm -rf ..quor-zefra";
    for (auto make : {&ssh2::session_t::make_scp, &ssh2::session_t::make_sftp}) {
        for (const auto& name : plus(names, {bystander}))
            shell_test::write_bytes(server_->backup_folder() + "/" + name, "plant");
        auto session = make();
        session->connect("127.0.0.1", server_->port(), server_->user(), server_->password(), std::chrono::seconds(10));
        net::prune_server_backups(*session, stem);

        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(server_->backup_folder()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, minus(plus(names, {bystander}), {names[3]}));
    }
}

} // namespace server_backup_test
