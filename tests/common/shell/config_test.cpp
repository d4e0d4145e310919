// The configuration record, its file and the store: defaults, round trip, older versions,
// interrupted and failed writes, concurrent handles.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/text.hpp"
#include "shell/config.hpp"
#include "user_folders_fixture.hpp"

namespace {

using shell_test::mode_of;
using shell_test::read_bytes;
using shell_test::write_bytes;

// Removes a test's write hook whatever happens.
struct write_hook_guard_t {
    explicit write_hook_guard_t(cfg::details::write_hook_t hook) { cfg::details::set_write_hook(std::move(hook)); }
    ~write_hook_guard_t() { cfg::details::set_write_hook(nullptr); }
};

cfg::config_data_t sample_record()
{
    cfg::config_data_t d;
    d.position = {30, 40, 800, 600};
    d.port = L"/dev/ttyUSB0";
    d.language = L"it";
    d.size = 2;
    d.font_size = 1;
    d.recent_files = {L"/plants/a b.quor-zefra", L"/plants/\u00e8\U0001F600.quor-tarn"};
    d.disabled_msgs = {L"msg-1"};
    d.recent_ips = {L"192.168.1.10"};
    d.diagnostic = {5, 6, 700, 500};
    d.legacy_dusko = true;
    d.password = L"0123456789ABCDEF0123456789ABCDEF";
    d.plate_skin = L"dark";
    d.smart_update = false;
    d.log_dir = L"/var/tmp/logs";
    return d;
}

// A file of class version 0 as an earlier version wrote it: only the first six fields.
const char* const version0_file =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
    "<!DOCTYPE boost_serialization>\n"
    "<boost_serialization signature=\"serialization::archive\" version=\"11\">\n"
    "<configuration class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
    "<position class_id=\"1\" tracking_level=\"0\" version=\"0\">\n"
    "<pos class_id=\"2\" tracking_level=\"0\" version=\"0\"><x>50</x><y>60</y></pos>\n"
    "<size><x>900</x><y>700</y></size>\n"
    "</position>\n"
    "<port>COM3</port>\n"
    "<size>1</size>\n"
    "<language>de</language>\n"
    "<recent_files class_id=\"3\" tracking_level=\"0\" version=\"0\">\n"
    "<count>1</count><item_version>0</item_version><item>old.quor-zefra</item>\n"
    "</recent_files>\n"
    "<diagnostic><pos><x>1</x><y>2</y></pos><size><x>3</x><y>4</y></size></diagnostic>\n"
    "</configuration>\n"
    "</boost_serialization>\n";

class config_test : public shell_test::user_folders_fixture {};

TEST_F(config_test, missing_file_gives_defaults_and_nothing_is_written_until_a_change)
{
    cfg::config_store_t store;
    {
        cfg::config_handle_t handle(store);
        const cfg::config_data_t& d = *handle;
        EXPECT_EQ(d.position, geo::rect_t<int>(10, 10, 640, 480));
        EXPECT_EQ(d.diagnostic, geo::rect_t<int>(200, 10, 640, 480));
        EXPECT_EQ(d.size, 0);
        EXPECT_EQ(d.font_size, 0);
        EXPECT_TRUE(d.smart_update);
        EXPECT_FALSE(d.legacy_dusko);
        EXPECT_EQ(to_utf8(d.log_dir), state_root_ + "/.quor/logs");
        EXPECT_TRUE(d.port.empty() && d.language.empty() && d.password.empty() && d.plate_skin.empty());
        EXPECT_TRUE(d.recent_files.empty() && d.recent_ips.empty() && d.disabled_msgs.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(config_file()));
    {
        cfg::config_handle_t handle(store);
        handle->port = L"X";
        handle->port.clear(); // undone before release
    }
    EXPECT_FALSE(std::filesystem::exists(config_file()));
}

TEST_F(config_test, round_trip_keeps_every_field_in_a_private_utf8_file)
{
    const cfg::config_data_t sample = sample_record();
    {
        cfg::config_store_t store;
        cfg::config_handle_t handle(store);
        *handle = sample;
    }
    ASSERT_TRUE(std::filesystem::exists(config_file()));
    EXPECT_EQ(mode_of(config_file()), 0600u);
    EXPECT_EQ(mode_of(version_folder()), 0700u);
    EXPECT_EQ(mode_of(config_brand()), 0700u);

    cfg::config_store_t reread;
    EXPECT_EQ(reread.current(), sample);
    EXPECT_EQ(reread.last_written(), sample);

    const std::string bytes = read_bytes(config_file());
    EXPECT_NE(bytes.find("signature=\"serialization::archive\" version=\"11\""), std::string::npos);
    EXPECT_NE(bytes.find("<configuration class_id=\"0\" tracking_level=\"0\" version=\"7\">"), std::string::npos);
    EXPECT_NE(bytes.find("\xF0\x9F\x98\x80"), std::string::npos) << "characters outside the basic plane as UTF-8";
    // The fields in the order readers of every version expect.
    const char* const order[] = {"<position", "<port>", "<size>", "<language>", "<recent_files", "<diagnostic>",
                                 "<recent_ips>", "<log_dir>", "<smart_update>", "<legacy_dusko>", "<plate_skin>",
                                 "<disabled_msgs>", "<password>", "<font-size>"};
    std::size_t last = 0;
    for (const char* key : order) {
        const std::size_t at = bytes.find(key, last);
        ASSERT_NE(at, std::string::npos) << key;
        last = at;
    }
}

TEST_F(config_test, version_0_file_fills_only_the_first_fields)
{
    write_bytes(config_file(), version0_file);
    cfg::config_store_t store;
    const cfg::config_data_t& d = store.current();
    EXPECT_EQ(d.position, geo::rect_t<int>(50, 60, 900, 700));
    EXPECT_EQ(d.port, L"COM3");
    EXPECT_EQ(d.size, 1);
    EXPECT_EQ(d.language, L"de");
    EXPECT_EQ(d.recent_files, std::vector<std::wstring>{L"old.quor-zefra"});
    EXPECT_EQ(d.diagnostic, geo::rect_t<int>(1, 2, 3, 4));
    EXPECT_TRUE(d.password.empty());
    EXPECT_EQ(d.font_size, 0);
    EXPECT_TRUE(d.smart_update);
}

TEST_F(config_test, unreadable_files_give_defaults_and_stay_untouched)
{
    std::string newer = version0_file;
    newer.replace(newer.find("version=\"0\">\n<position"), 11, "version=\"8\"");
    std::string full;
    {
        cfg::config_data_t d = sample_record();
        cfg::write_config_file(from_utf8(root_ + "/full.cfg"), d);
        full = read_bytes(root_ + "/full.cfg");
    }
    const std::string cases[] = {newer, full.substr(0, full.size() / 2), "not xml at all", ""};
    for (const std::string& content : cases) {
        write_bytes(config_file(), content);
        cfg::config_store_t store;
        EXPECT_EQ(store.current(), cfg::config_data_t()) << content.substr(0, 80);
        { cfg::config_handle_t handle(store); } // no change: no write
        EXPECT_EQ(read_bytes(config_file()), content);
    }
}

// Files that must not stop or swamp the start-up: only a regular file within the size cap
// is read, through the checked archive; everything else gives the defaults.
TEST_F(config_test, hostile_configuration_files_give_the_defaults)
{
    std::filesystem::create_directories(version_folder());
    const auto with_count = [](const char* list, const char* count) {
        std::string text = version0_file;
        const std::string from = std::string("<") + list;
        const std::size_t at = text.find("<count>1</count>", text.find(from));
        return text.replace(at, 16, std::string("<count>") + count + "</count>");
    };
    std::string newest_v7;
    {
        cfg::write_config_file(from_utf8(root_ + "/v7.cfg"), sample_record());
        newest_v7 = read_bytes(root_ + "/v7.cfg");
    }
    const std::string disabled_huge = [&] {
        std::string text = newest_v7;
        const std::size_t list = text.find("<disabled_msgs");
        const std::size_t at = text.find("<count>1</count>", list);
        return text.replace(at, 16, "<count>4000000000</count>");
    }();
    // A valid file that is larger than the cap only by the blanks after its end.
    const std::string oversized = std::string(version0_file) + std::string(cfg::config_file_limit, ' ');

    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        bool read;
    } cases[] = {
        {"a version 0 file", [](const std::string& p) { write_bytes(p, version0_file); }, true},
        {"a link to a regular file",
         [&](const std::string& p) {
             write_bytes(root_ + "/elsewhere.cfg", version0_file);
             std::filesystem::create_symlink(root_ + "/elsewhere.cfg", p);
         },
         true},
        {"50,000,000 recent files", [&](const std::string& p) { write_bytes(p, with_count("recent_files", "50000000")); },
         false},
        {"a count larger than the file",
         [&](const std::string& p) {
             const std::string text = with_count("recent_files", "2000");
             write_bytes(p, text);
         },
         false},
        {"4e9 suppressed messages", [&](const std::string& p) { write_bytes(p, disabled_huge); }, false},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, false},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
        {"a file over the size cap", [&](const std::string& p) { write_bytes(p, oversized); }, false},
        {"exactly at the size cap",
         [&](const std::string& p) { write_bytes(p, oversized.substr(0, cfg::config_file_limit)); }, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(config_file());
        c.make(config_file());
        cfg::config_store_t store;
        if (c.read)
            EXPECT_EQ(store.current().port, L"COM3") << c.what;
        else
            EXPECT_EQ(store.current(), cfg::config_data_t()) << c.what;
    }

    // The claim of 50,000,000 entries is refused before the list is made: the reader's peak
    // memory stays small (measured in a child, whose peak is its own).
    std::filesystem::remove_all(config_file());
    write_bytes(config_file(), with_count("recent_files", "50000000"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rusage before {};
        struct rusage after {};
        ::getrusage(RUSAGE_SELF, &before);
        cfg::config_data_t read;
        const bool refused = !cfg::read_config_file(from_utf8(config_file()), read);
        ::getrusage(RUSAGE_SELF, &after);
        ::_exit(refused && after.ru_maxrss - before.ru_maxrss < 64 * 1024 ? 0 : 1); // kilobytes
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refused within 64 MB";
}

TEST_F(config_test, older_version_configuration_is_the_starting_point)
{
    cfg::config_data_t older = sample_record();
    older.port = L"from-6.0";
    cfg::config_data_t newest = sample_record();
    newest.port = L"from-common";
    const std::string old_path = config_brand() + "/lumozefra-6.0.0/config.cfg";
    const std::string new_path = config_brand() + "/lumozefra-common/config.cfg";
    std::filesystem::create_directories(config_brand() + "/lumozefra-6.0.0");
    std::filesystem::create_directories(config_brand() + "/lumozefra-common");
    std::filesystem::create_directories(config_brand() + "/other-7.0/lumozefra-9/");
    cfg::write_config_file(from_utf8(old_path), older);
    cfg::write_config_file(from_utf8(new_path), newest);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(old_path, now - std::chrono::hours(2));
    std::filesystem::last_write_time(new_path, now - std::chrono::hours(1));
    const std::string old_bytes = read_bytes(old_path);
    const std::string new_bytes = read_bytes(new_path);

    cfg::config_store_t store;
    EXPECT_EQ(store.current().port, L"from-common");
    {
        cfg::config_handle_t handle(store);
        handle->size = 1;
    }
    // The change goes to this version's own file; the older files stay as they were.
    cfg::config_data_t mine;
    ASSERT_TRUE(cfg::read_config_file(from_utf8(config_file()), mine));
    EXPECT_EQ(mine.port, L"from-common");
    EXPECT_EQ(mine.size, 1);
    EXPECT_EQ(read_bytes(old_path), old_bytes);
    EXPECT_EQ(read_bytes(new_path), new_bytes);
}

TEST_F(config_test, window_at_or_left_of_the_screen_edge_does_not_block_saving)
{
    cfg::config_store_t store;
    {
        cfg::config_handle_t handle(store);
        handle->position = {-8, 0, 1024, 768};
        EXPECT_FALSE(handle->is_valid());
    }
    {
        cfg::config_handle_t handle(store);
        handle->port = L"/dev/ttyACM0";
    }
    cfg::config_data_t read;
    ASSERT_TRUE(cfg::read_config_file(from_utf8(config_file()), read));
    EXPECT_EQ(read.position, geo::rect_t<int>(-8, 0, 1024, 768));
    EXPECT_EQ(read.port, L"/dev/ttyACM0");
}

TEST_F(config_test, failed_write_is_retried_once_and_a_lasting_failure_keeps_the_change_pending)
{
    cfg::config_store_t store;
    int calls = 0;
    {
        write_hook_guard_t guard([&calls](std::size_t) {
            if (++calls == 1)
                throw std::runtime_error("disk full");
        });
        cfg::config_handle_t handle(store);
        handle->port = L"retried";
    }
    EXPECT_EQ(calls, 2);
    cfg::config_data_t read;
    ASSERT_TRUE(cfg::read_config_file(from_utf8(config_file()), read));
    EXPECT_EQ(read.port, L"retried");

    // Every attempt fails: the secret never reaches the trace, the change is not lost.
    const std::string trace_path = root_ + "/trace.txt";
    set_trace_enabled(true);
    set_debug_file(trace_path);
    {
        write_hook_guard_t guard([](std::size_t) { throw std::runtime_error("disk full"); });
        cfg::config_handle_t handle(store);
        handle->password = L"A1B2C3D4E5F60718293A4B5C6D7E8F90";
        handle->plate_skin = L"light";
    }
    set_trace_enabled(false);
    set_debug_file("");
    const std::string trace = read_bytes(trace_path);
    EXPECT_NE(trace.find("Can't save configuration: disk full to "), std::string::npos) << trace;
    EXPECT_EQ(trace.find("A1B2C3D4E5F6"), std::string::npos);
    ASSERT_TRUE(cfg::read_config_file(from_utf8(config_file()), read));
    EXPECT_TRUE(read.password.empty());
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(version_folder()), {},
                            [](const auto&) { return true; }),
              1)
        << "no temporary file left behind";

    // The next change writes both.
    {
        cfg::config_handle_t handle(store);
        handle->size = 2;
    }
    ASSERT_TRUE(cfg::read_config_file(from_utf8(config_file()), read));
    EXPECT_EQ(read.password, L"A1B2C3D4E5F60718293A4B5C6D7E8F90");
    EXPECT_EQ(read.plate_skin, L"light");
    EXPECT_EQ(read.size, 2);
}

TEST_F(config_test, process_killed_while_saving_leaves_the_previous_file_valid)
{
    cfg::config_store_t store;
    {
        cfg::config_handle_t handle(store);
        handle->port = L"before";
    }
    const std::string before = read_bytes(config_file());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cfg::details::set_write_hook([](std::size_t) { ::_exit(42); });
        {
            cfg::config_handle_t handle(store);
            handle->port = L"after";
        }
        ::_exit(0); // the hook did not run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42) << "the child should have died in the middle of the write";

    EXPECT_EQ(read_bytes(config_file()), before);
    cfg::config_data_t read;
    ASSERT_TRUE(cfg::read_config_file(from_utf8(config_file()), read));
    EXPECT_EQ(read.port, L"before");
    cfg::config_store_t reloaded;
    EXPECT_EQ(reloaded.current().port, L"before");

    // The next save removes what the killed one left.
    {
        cfg::config_handle_t handle(reloaded);
        handle->port = L"again";
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(version_folder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"config.cfg"});
}

TEST_F(config_test, handles_on_several_threads_are_serialised)
{
    cfg::config_store_t store;
    constexpr int threads = 6;
    constexpr int rounds = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&store] {
            for (int i = 0; i < rounds; ++i) {
                cfg::config_handle_t handle(store);
                handle->size += 1;
                handle->recent_ips.push_back(L"10.0.0." + std::to_wstring(handle->size));
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(store.current().size, threads * rounds);
    cfg::config_data_t read;
    ASSERT_TRUE(cfg::read_config_file(from_utf8(config_file()), read));
    EXPECT_EQ(read, store.current());
    EXPECT_EQ(read.recent_ips.size(), static_cast<std::size_t>(threads * rounds));
}

TEST_F(config_test, recent_entries_keep_the_newest_first)
{
    cfg::get_config_store().reload();
    const auto set_list = [](std::vector<std::wstring> list) { cfg::get_config()->recent_files = std::move(list); };
    const auto list = [] { return cfg::get_config()->recent_files; };
    using v = std::vector<std::wstring>;
    struct step_t {
        v start;
        std::wstring added;
        v expected;
    };
    const step_t steps[] = {
        {{L"A", L"B", L"C", L"D", L"E"}, L"F", {L"F", L"A", L"B", L"C", L"D"}},
        {{L"A", L"B", L"C", L"D", L"E"}, L"C", {L"C", L"A", L"B", L"D", L"E"}},
        {{L"A", L"B", L"C", L"D", L"E"}, L"A", {L"A", L"B", L"C", L"D", L"E"}},
        {{L"A", L"B"}, L"", {L"A", L"B"}},
        {{L"A", L"B"}, L"a", {L"a", L"A", L"B"}},
        {{L"1", L"2", L"3", L"4", L"5", L"6", L"7"}, L"N", {L"N", L"1", L"2", L"3", L"4", L"5", L"6"}},
    };
    for (const step_t& step : steps) {
        set_list(step.start);
        cfg::add_recent_entry(cfg::recent_files_e, step.added);
        EXPECT_EQ(list(), step.expected) << to_utf8(step.added);
    }
    cfg::add_recent_entry(cfg::recent_ips_e, L"10.1.1.1");
    EXPECT_EQ(cfg::get_config()->recent_ips, v{L"10.1.1.1"});
    cfg::config_data_t read;
    ASSERT_TRUE(cfg::read_config_file(from_utf8(config_file()), read));
    EXPECT_EQ(read.recent_ips, v{L"10.1.1.1"});
}

} // namespace
