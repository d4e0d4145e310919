// SSH sessions against OpenSSH's sshd started on 127.0.0.1 by the test.
#include "link/hostile_ssh_peer.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "support/restore.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <streambuf>
#include <thread>
#include <sys/socket.h>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

namespace {

using ssh2::session_t;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ssh_session_test : public test::sshd_suite_t<::testing::Test> {
protected:
    void SetUp() override
    {
        if (!server_)
            GTEST_SKIP() << why_not_;
        known_hosts_ = server_->scratch() + "/known_hosts";
        std::filesystem::remove(known_hosts_);
    }

    std::string host_name() const { return "[127.0.0.1]:" + std::to_string(server_->port()); }
    // A known-hosts file that already holds the server's key.
    void trust_server() { write_file(known_hosts_, host_name() + " " + server_->host_key_line() + "\n"); }

    // A new session that checks the test's known-hosts file.
    std::unique_ptr<session_t> fresh(bool sftp)
    {
        auto s = sftp ? session_t::make_sftp() : session_t::make_scp();
        s->set_known_hosts_path(known_hosts_);
        return s;
    }

    std::unique_ptr<session_t> connected(bool sftp)
    {
        trust_server();
        auto s = fresh(sftp);
        s->connect("127.0.0.1", server_->port(), server_->user(), server_->password(), 10s);
        return s;
    }

    std::string known_hosts_;
};

std::string random_bytes(std::size_t size)
{
    std::mt19937 gen(42);
    std::string out(size, '\0');
    for (auto& c : out)
        c = static_cast<char>(gen());
    return out;
}

// ---- transfers ------------------------------------------------------------------------------

struct transfer_case_t {
    const char* name;
    bool sftp;
    std::string bytes;
    unsigned mode; // of the uploaded file
};

void PrintTo(const transfer_case_t& c, std::ostream* os)
{
    *os << c.name;
}

class ssh_transfer_test : public ssh_session_test, public ::testing::WithParamInterface<transfer_case_t> {};

TEST_P(ssh_transfer_test, upload_and_download_are_byte_exact)
{
    const auto& c = GetParam();
    auto s = connected(c.sftp);

    // Upload to a relative name: it lands in the home folder, with the kind's mode.
    const std::string name = std::string(c.name) + ".bin";
    std::istringstream in(c.bytes);
    s->send_file(in, name);
    const std::string on_server = server_->home() + "/" + name;
    EXPECT_TRUE(read_file(on_server) == c.bytes) << "uploaded bytes differ";
    struct stat st{};
    ASSERT_EQ(::stat(on_server.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);

    // Replacing a longer file leaves no tail of the old one.
    write_file(on_server, std::string(c.bytes.size() + 100, 'x'));
    std::istringstream again(c.bytes);
    s->send_file(again, on_server);
    EXPECT_EQ(read_file(on_server).size(), c.bytes.size());

    // Download by absolute path.
    const std::string down = server_->home() + "/down.bin";
    write_file(down, c.bytes);
    std::ostringstream out;
    s->receive_file(out, down);
    EXPECT_TRUE(out.str() == c.bytes) << "downloaded bytes differ: " << out.str().size() << " of " << c.bytes.size();
}

std::string every_byte()
{
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s + "\r\n\n\x00\x1b" + std::string("C0644 1 x\n", 10);
}

INSTANTIATE_TEST_SUITE_P(kinds, ssh_transfer_test,
                         ::testing::Values(transfer_case_t{"sftp_empty", true, "", 0644},
                                           transfer_case_t{"sftp_every_byte", true, every_byte(), 0644},
                                           transfer_case_t{"sftp_1mib", true, random_bytes(1 << 20), 0644},
                                           transfer_case_t{"scp_empty", false, "", 0755},
                                           transfer_case_t{"scp_every_byte", false, every_byte(), 0755},
                                           transfer_case_t{"scp_1mib", false, random_bytes(1 << 20), 0755}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs `step` and expects an `ssh2::error_t` whose text holds `expected`.
template <class F>
void expect_error(F step, const std::string& expected)
{
    try {
        step();
        ADD_FAILURE() << "no error; expected " << expected;
    } catch (const ssh2::error_t& e) {
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
}

// Sets `cancelled` 300 ms into `step` and expects the step to end within a second after that
// with a cancellation whose text holds `expected`.
template <class F>
void expect_cancelled_soon(std::atomic<bool>& cancelled, F step, const std::string& expected)
{
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancelled = true;
    });
    const auto start = clock_type::now();
    try {
        step();
        ADD_FAILURE() << "ended without the cancel";
    } catch (const ssh2::cancelled_error_t& e) {
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    } catch (const ssh2::error_t& e) {
        ADD_FAILURE() << "not a cancellation: " << e.what();
    }
    canceller.join();
    EXPECT_LT(clock_type::now() - start, 300ms + 700ms);
}

TEST_F(ssh_session_test, failed_transfers_carry_their_message)
{
    for (bool sftp : {true, false}) {
        auto s = connected(sftp);
        std::ostringstream out;
        // SFTP names the file and what the server's status says of it.
        expect_error([&] { s->receive_file(out, "/no/such/file"); },
                     sftp ? "Unable to open file with SFTP: /no/such/file does not exist (SFTP status 2)"
                          : "Unable to receive file with SCP");
        std::istringstream in("data");
        expect_error([&] { s->send_file(in, "/no/such/folder/file"); },
                     sftp ? "Unable to open file with SFTP: /no/such/folder/file cannot be made: its folder does not "
                            "exist (SFTP status 2)"
                          : "Unable to send file with SCP");
    }
}

TEST_F(ssh_session_test, lists_and_removes_files)
{
    // A folder name a shell would split and unquote.
    const std::string folder = server_->home() + "/it's a $dir";
    std::filesystem::create_directory(folder);
    write_file(folder + "/older.quor", "1");
    write_file(folder + "/.hidden", "1");
    write_file(folder + "/empty", "");
    write_file(folder + "/newer.quor", "22");
    const auto past = std::filesystem::file_time_type::clock::now() - 1h;
    std::filesystem::last_write_time(folder + "/older.quor", past);
    struct stat home{};
    ASSERT_EQ(::stat(server_->home().c_str(), &home), 0);
    ASSERT_EQ(::chown(folder.c_str(), home.st_uid, home.st_gid), 0); // the account may change it
    struct stat st{};
    ::stat((folder + "/newer.quor").c_str(), &st);

    {
        auto s = connected(true);
        std::vector<session_t::file_entry_t> files;
        s->list_files(folder, files);
        std::map<std::string, std::uint32_t> seen;
        for (const auto& f : files)
            seen[f.name] = f.modified;
        ASSERT_EQ(seen.size(), 2u); // no hidden, no empty file
        ASSERT_TRUE(seen.count("older.quor") && seen.count("newer.quor"));
        EXPECT_EQ(seen["newer.quor"], static_cast<std::uint32_t>(st.st_mtime));
        EXPECT_LT(seen["older.quor"], seen["newer.quor"]);
        s->remove_file(folder + "/newer.quor");
        EXPECT_FALSE(std::filesystem::exists(folder + "/newer.quor"));
        EXPECT_THROW(s->remove_file(folder + "/newer.quor"), ssh2::error_t);
    }
    {
        auto s = connected(false);
        std::vector<session_t::file_entry_t> files;
        s->list_files(folder, files);
        std::vector<std::string> names;
        for (const auto& f : files) {
            names.push_back(f.name);
            EXPECT_EQ(f.modified, 0u);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"older.quor", "empty"})) << "oldest first, as ls -tr gives";
        s->remove_file(folder + "/older.quor");
        EXPECT_FALSE(std::filesystem::exists(folder + "/older.quor"));
    }
}

// ---- exec -------------------------------------------------------------------------------------

TEST_F(ssh_session_test, exec_gives_output_and_exit_code)
{
    auto s = connected(false);
    auto r = s->run("printf 'one\\ntwo'; echo noise >&2; exit 3");
    EXPECT_EQ(r.output, "one\ntwo");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(s->execute("head -c 10000 /dev/zero | tr '\\0' a").size(), 10000u); // several chunks
    EXPECT_EQ(s->run("true").exit_code, 0);
}

// ---- login --------------------------------------------------------------------------------------

TEST_F(ssh_session_test, refused_password_raises_pass_fail)
{
    trust_server();
    auto s = fresh(false);
    const std::string wrong = "wrong-" + server_->password();
    try {
        s->connect("127.0.0.1", server_->port(), server_->user(), wrong, 10s);
        FAIL() << "a wrong password was accepted";
    } catch (const session_t::pass_fail_exception_t& e) {
        EXPECT_STREQ(e.what(), "password check failed");
    }
    EXPECT_FALSE(s->is_connected());
    // The same session connects afterwards with the right password.
    s->connect("127.0.0.1", server_->port(), server_->user(), server_->password(), 10s);
    EXPECT_TRUE(s->is_connected());
}

// ---- host keys ----------------------------------------------------------------------------------

TEST_F(ssh_session_test, unknown_host_key_is_asked_once_and_stored)
{
    {
        // Without a prompt nobody can accept the key: refused, nothing stored.
        test::installed_t none(ssh2::set_host_key_prompt, ssh2::host_key_prompt_t{});
        auto s = fresh(false);
        EXPECT_THROW(s->connect("127.0.0.1", server_->port(), server_->user(), server_->password(), 10s),
                     ssh2::error_t);
        EXPECT_FALSE(std::filesystem::exists(known_hosts_));
    }
    std::vector<ssh2::host_key_t> asked;
    bool answer = false;
    test::installed_t prompt(ssh2::set_host_key_prompt, [&](const ssh2::host_key_t& k) {
        asked.push_back(k);
        return answer;
    });
    auto s = fresh(true);
    auto connect = [&] { s->connect("127.0.0.1", server_->port(), server_->user(), server_->password(), 10s); };

    // Refused: no login, nothing stored.
    EXPECT_THROW(connect(), ssh2::error_t);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].host, host_name());
    EXPECT_EQ(asked[0].type, "ssh-ed25519");
    EXPECT_EQ(asked[0].fingerprint, server_->host_key_fingerprint());
    EXPECT_FALSE(s->is_connected());
    EXPECT_FALSE(std::filesystem::exists(known_hosts_));

    // Accepted: stored (private file), and not asked again.
    answer = true;
    connect();
    EXPECT_TRUE(s->is_connected());
    EXPECT_EQ(asked.size(), 2u);
    struct stat st{};
    ASSERT_EQ(::stat(known_hosts_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(read_file(known_hosts_).find(server_->host_key_line()), std::string::npos);
    connect();
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ssh_session_test, changed_host_key_is_refused)
{
    bool asked = false;
    test::installed_t prompt(ssh2::set_host_key_prompt, [&](const ssh2::host_key_t&) { return asked = true; });
    const std::string stored = host_name() + " " + server_->other_key_line() + "\n";
    write_file(known_hosts_, stored);
    auto s = fresh(false);
    try {
        s->connect("127.0.0.1", server_->port(), server_->user(), server_->password(), 10s);
        FAIL() << "a changed host key was accepted";
    } catch (const session_t::pass_fail_exception_t&) {
        FAIL() << "the password was sent to a changed host";
    } catch (const ssh2::error_t& e) {
        EXPECT_NE(std::string(e.what()).find("changed"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find(server_->password()), std::string::npos);
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(read_file(known_hosts_), stored);
}

// ---- bounded operations ------------------------------------------------------------------------

// An endless stream of zero bytes.
class endless_zeros_t : public std::streambuf {
public:
    endless_zeros_t() { setg(block_, block_, block_ + sizeof block_); }

protected:
    int_type underflow() override
    {
        setg(block_, block_, block_ + sizeof block_);
        return 0;
    }

private:
    char block_[1 << 16] = {};
};

struct bounded_case_t {
    const char* name;
    const char* address; // the sshd's plain or hostile address
    bool upload;         // an endless upload to /dev/null, else a listing
    ssh2::limits_t limits;
    const char* cause;
};

void PrintTo(const bounded_case_t& c, std::ostream* os)
{
    *os << c.name;
}

ssh2::limits_t with(std::chrono::milliseconds transfer, std::chrono::milliseconds command, std::size_t entries)
{
    ssh2::limits_t limits;
    limits.transfer = transfer;
    limits.command = command;
    limits.listing_entries = entries;
    return limits;
}

class ssh_bounded_test : public ssh_session_test, public ::testing::WithParamInterface<bounded_case_t> {};

TEST_P(ssh_bounded_test, ends_within_its_bound_naming_the_peer_and_cause)
{
    const auto& c = GetParam();
    const std::string key = server_->host_key_line();
    write_file(known_hosts_, "[" + std::string(c.address) + "]:" + std::to_string(server_->port()) + " " + key + "\n");
    auto s = fresh(true);
    s->set_limits(c.limits);
    s->connect(c.address, server_->port(), server_->user(), server_->password(), 10s);
    const auto start = clock_type::now();
    try {
        if (c.upload) {
            endless_zeros_t zeros;
            std::istream in(&zeros);
            s->send_file(in, "/dev/null");
        } else {
            std::vector<session_t::file_entry_t> entries;
            s->list_files("/backup", entries);
        }
        ADD_FAILURE() << "an endless operation ended";
    } catch (const ssh2::error_t& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(std::string(c.address) + ":" + std::to_string(server_->port())), std::string::npos)
            << what;
        EXPECT_NE(what.find(c.cause), std::string::npos) << what;
    }
    EXPECT_LT(clock_type::now() - start, 1500ms + 1s);
    // Ended by its bound, the session is closed; it connects again.
    if (std::string(c.cause).find("did not end") != std::string::npos) {
        EXPECT_FALSE(s->is_connected());
        EXPECT_THROW(s->remove_file("x"), ssh2::error_t);
    }
    s->connect(c.address, server_->port(), server_->user(), server_->password(), 10s);
    EXPECT_TRUE(s->is_connected());
}

INSTANTIATE_TEST_SUITE_P(
    operations, ssh_bounded_test,
    ::testing::Values(bounded_case_t{"endless_listing", test::sshd_server_t::endless_listing_address, false,
                                     with(60s, 1500ms, 100000), "the listing of /backup did not end within 1.5 s"},
                      bounded_case_t{"listing_past_its_entries", test::sshd_server_t::endless_listing_address, false,
                                     with(60s, 60s, 500), "the listing of /backup holds more than 500 entries"},
                      bounded_case_t{"endless_upload", "127.0.0.1", true, with(1500ms, 60s, 100000),
                                     "sending /dev/null did not end within 1.5 s"}),
    [](const auto& info) { return std::string(info.param.name); });

// The entries cap counts every name the server sends ("." and ".." too): a folder of two
// files is four.
TEST_F(ssh_session_test, listing_cap_holds_at_its_size)
{
    const std::string folder = server_->home() + "/capped";
    std::filesystem::create_directory(folder);
    write_file(folder + "/a.quor", "1");
    write_file(folder + "/b.quor", "1");
    for (const std::size_t cap : {std::size_t(4), std::size_t(3)}) {
        auto s = connected(true);
        ssh2::limits_t limits;
        limits.listing_entries = cap;
        s->set_limits(limits);
        std::vector<session_t::file_entry_t> files;
        if (cap == 4) {
            s->list_files(folder, files);
            EXPECT_EQ(files.size(), 2u);
        } else {
            expect_error([&] { s->list_files(folder, files); }, "holds more than 3 entries");
        }
    }
}

// A command's output may reach the cap, not pass it: one byte under, at and one over.
TEST_F(ssh_session_test, output_cap_holds_at_its_size)
{
    constexpr std::size_t cap = 70000; // more than one read of the channel
    for (const std::size_t size : {cap - 1, cap, cap + 1}) {
        SCOPED_TRACE(size);
        auto s = connected(true);
        ssh2::limits_t limits;
        limits.output_bytes = cap;
        s->set_limits(limits);
        const std::string command = "head -c " + std::to_string(size) + " /dev/zero";
        if (size <= cap)
            EXPECT_EQ(s->run(command).output, std::string(size, '\0'));
        else
            expect_error([&] { s->run(command); }, "is longer than 70000 bytes");
    }
}

// One cap for both kinds of listing, at one under, at and one over: an SFTP listing counts
// "." and ".." besides the files, an SCP listing ("ls") only the names.
TEST_F(ssh_session_test, both_listings_stop_at_the_same_cap)
{
    constexpr std::size_t cap = 6;
    for (const bool sftp : {true, false}) {
        const std::size_t dots = sftp ? 2 : 0;
        for (const std::size_t entries : {cap - 1, cap, cap + 1}) {
            SCOPED_TRACE(std::string(sftp ? "sftp " : "scp ") + std::to_string(entries));
            const std::string folder =
                server_->home() + "/cap-" + (sftp ? "sftp-" : "scp-") + std::to_string(entries);
            std::filesystem::create_directory(folder);
            for (std::size_t i = 0; i < entries - dots; ++i)
                write_file(folder + "/f" + std::to_string(i), "1");
            auto s = connected(sftp);
            ssh2::limits_t limits;
            limits.listing_entries = cap;
            s->set_limits(limits);
            std::vector<session_t::file_entry_t> files;
            if (entries <= cap) {
                s->list_files(folder, files);
                EXPECT_EQ(files.size(), entries - dots);
            } else {
                expect_error([&] { s->list_files(folder, files); },
                             "the listing of " + folder + " holds more than 6 entries");
            }
        }
    }
    EXPECT_EQ(session_t::default_limits().listing_entries, ssh2::max_listing_entries);
}

TEST_F(ssh_session_test, cancel_ends_a_long_transfer)
{
    auto s = connected(true);
    std::atomic<bool> cancelled{false};
    s->set_cancel([&] { return cancelled.load(); });
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancelled = true;
    });
    const auto start = clock_type::now();
    endless_zeros_t zeros;
    std::istream in(&zeros);
    EXPECT_THROW(s->send_file(in, "/dev/null"), ssh2::cancelled_error_t);
    canceller.join();
    EXPECT_LT(clock_type::now() - start, 300ms + 700ms);
    EXPECT_FALSE(s->is_connected());
}

// A cancel scope on the thread reaches a session that has no cancel check of its own (as a
// programming run's Cancel reaches the sessions a device's operation opens); a scope whose
// check stays false, or that has gone, changes nothing.
TEST_F(ssh_session_test, a_cancel_scope_ends_the_threads_transfers)
{
    auto s = connected(true);
    // Without the scope, the bound would end the endless transfer instead.
    ssh2::limits_t limits;
    limits.transfer = 5s;
    s->set_limits(limits);
    std::atomic<bool> cancelled{false};
    {
        ssh2::cancel_scope_t quiet([] { return false; });
        ssh2::cancel_scope_t scope([&] { return cancelled.load(); });
        std::istringstream small(random_bytes(100000));
        s->send_file(small, "scoped.bin");
        EXPECT_FALSE(scope.ended_an_operation());
        endless_zeros_t zeros;
        std::istream in(&zeros);
        expect_cancelled_soon(
            cancelled, [&] { s->send_file(in, "/dev/null"); }, "sending /dev/null was cancelled");
        EXPECT_TRUE(scope.ended_an_operation());
        EXPECT_FALSE(quiet.ended_an_operation());
    }
    // Gone with its scope: the flag still set, the next session works.
    s = connected(true);
    std::istringstream again("after");
    EXPECT_NO_THROW(s->send_file(again, "scoped.bin"));
}

// A stream of `size` zero bytes that tells its size when sought, as a file stream does,
// without holding them.
class sized_zeros_t : public std::streambuf {
public:
    explicit sized_zeros_t(std::uint64_t size) : size_(size) { setg(block_, block_, block_); }

protected:
    int_type underflow() override
    {
        if (position_ >= size_)
            return traits_type::eof();
        const std::uint64_t n = std::min<std::uint64_t>(sizeof block_, size_ - position_);
        position_ += n;
        setg(block_, block_, block_ + n);
        return 0;
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        const std::uint64_t here = position_ - static_cast<std::uint64_t>(egptr() - gptr());
        const std::uint64_t base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? here
                                                                                             : size_;
        return seekpos(pos_type(off_type(base) + off), std::ios_base::in);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        if (off_type(pos) < 0 || std::uint64_t(off_type(pos)) > size_)
            return pos_type(off_type(-1));
        position_ = std::uint64_t(off_type(pos));
        setg(block_, block_, block_);
        return pos;
    }

private:
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    char block_[1 << 16] = {};
};

// A run's Cancel reaches every road of a session at once, through the thread's cancel scope
// (as a programming run reaches the sessions of a device's operation): an upload and a
// download by SFTP and by SCP while the bytes flow, and the wait for a command's end. Each
// would otherwise go on far past the second the cancel has (the transfer bound is 10 minutes).
struct cancel_road_t {
    const char* name;
    bool sftp;
    enum {
        upload,
        download,
        command
    } road;
    const char* step; // what the cancellation names
};

void PrintTo(const cancel_road_t& c, std::ostream* os)
{
    *os << c.name;
}

class ssh_cancel_road_test : public ssh_session_test, public ::testing::WithParamInterface<cancel_road_t> {};

TEST_P(ssh_cancel_road_test, a_cancel_scope_ends_the_transfer_within_a_second)
{
    const cancel_road_t& c = GetParam();
    constexpr std::uint64_t big = std::uint64_t(64) << 30; // far more than a second's worth
    if (c.road == cancel_road_t::download) {
        // A sparse file reads as zeros at the disk's pace: the link is the bottleneck.
        const std::string path = server_->home() + "/big.bin";
        std::filesystem::remove(path);
        {
            std::ofstream(path, std::ios::binary);
        }
        std::filesystem::resize_file(path, big);
    }
    auto s = connected(c.sftp);
    ssh2::limits_t limits;
    limits.received_file_bytes = big;
    s->set_limits(limits);
    std::atomic<bool> cancelled{false};
    ssh2::cancel_scope_t scope([&] { return cancelled.load(); });
    expect_cancelled_soon(
        cancelled,
        [&] {
            if (c.road == cancel_road_t::upload) {
                sized_zeros_t zeros(big);
                std::istream in(&zeros);
                s->send_file(in, "/dev/null");
            } else if (c.road == cancel_road_t::download) {
                std::ofstream out("/dev/null", std::ios::binary);
                s->receive_file(out, "big.bin");
            } else {
                s->run("sleep 30");
            }
        },
        c.step);
    EXPECT_TRUE(scope.ended_an_operation());
    EXPECT_FALSE(s->is_connected());
    if (c.road == cancel_road_t::download)
        std::filesystem::remove(server_->home() + "/big.bin");
}

INSTANTIATE_TEST_SUITE_P(
    roads, ssh_cancel_road_test,
    ::testing::Values(cancel_road_t{"sftp_upload", true, cancel_road_t::upload, "sending /dev/null was cancelled"},
                      cancel_road_t{"scp_upload", false, cancel_road_t::upload, "sending /dev/null was cancelled"},
                      cancel_road_t{"sftp_download", true, cancel_road_t::download, "receiving big.bin was cancelled"},
                      cancel_road_t{"scp_download", false, cancel_road_t::download, "receiving big.bin was cancelled"},
                      cancel_road_t{"sftp_command", true, cancel_road_t::command, "the command was cancelled"},
                      cancel_road_t{"scp_command", false, cancel_road_t::command, "the command was cancelled"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the cap of received files ------------------------------------------------------------

enum class source_e {
    file,   // a file of the home holding `size` bytes
    untold, // a file of `size` bytes whose size the server does not tell (reads as 0)
    path    // `remote` as it is
};

struct cap_case_t {
    const char* name;
    bool sftp;
    source_e source;
    const char* remote;
    std::size_t size;
    bool refused;
};

void PrintTo(const cap_case_t& c, std::ostream* os)
{
    *os << c.name;
}

// A process whose /proc/PID/cmdline, a file that tells no size, holds exactly `size` bytes:
// "sleep" with its 600 seconds padded with leading zeros.
class sized_cmdline_t {
public:
    explicit sized_cmdline_t(std::size_t size)
    {
        const std::string program = "/bin/sleep";
        const std::string seconds = std::string(size - program.size() - 5, '0') + "600";
        bytes_ = program + '\0' + seconds + '\0';
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(seconds.c_str()), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start " + program);
        for (int turn = 0; turn < 500 && read_file(path()) != bytes_; ++turn)
            std::this_thread::sleep_for(10ms);
    }
    ~sized_cmdline_t()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    sized_cmdline_t(const sized_cmdline_t&) = delete;
    sized_cmdline_t& operator=(const sized_cmdline_t&) = delete;

    std::string path() const { return "/proc/" + std::to_string(pid_) + "/cmdline"; }
    const std::string& bytes() const { return bytes_; }

private:
    pid_t pid_ = -1;
    std::string bytes_;
};

class ssh_cap_test : public ssh_session_test, public ::testing::WithParamInterface<cap_case_t> {};

// More than a read's 32 KiB: a file refused by its told size gives no byte, where one
// refused by the count would have given some.
constexpr std::uint64_t test_cap = 100000;

// A file at the cap comes whole; one byte more is refused naming the peer, the file and the
// cap: before any byte when the size is told (SFTP's and SCP's own), after at most the cap
// when it is not (a pipe, a device that never ends).
TEST_P(ssh_cap_test, a_file_over_the_cap_is_refused_naming_peer_file_and_cap)
{
    const auto& c = GetParam();
    std::string remote = c.remote;
    std::string bytes = random_bytes(c.size);
    std::unique_ptr<sized_cmdline_t> untold;
    if (c.source == source_e::file) {
        remote = server_->home() + "/" + c.remote;
        write_file(remote, bytes);
        ::chmod(remote.c_str(), 0644);
    } else if (c.source == source_e::untold) {
        untold = std::make_unique<sized_cmdline_t>(c.size);
        remote = untold->path();
        bytes = untold->bytes();
        ASSERT_EQ(read_file(remote), bytes);
    }
    auto s = connected(c.sftp);
    ssh2::limits_t limits;
    limits.received_file_bytes = test_cap;
    s->set_limits(limits);
    std::ostringstream out;
    if (!c.refused) {
        s->receive_file(out, remote);
        EXPECT_TRUE(out.str() == bytes) << out.str().size() << " bytes";
        return;
    }
    try {
        s->receive_file(out, remote);
        ADD_FAILURE() << "received " << out.str().size() << " bytes";
    } catch (const ssh2::error_t& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("SSH to 127.0.0.1:" + std::to_string(server_->port())), std::string::npos) << what;
        EXPECT_NE(what.find("the file " + remote + " is larger than 100000 bytes"), std::string::npos) << what;
    }
    EXPECT_LE(out.str().size(), c.source == source_e::file ? 0u : test_cap);
}

INSTANTIATE_TEST_SUITE_P(
    sizes, ssh_cap_test,
    ::testing::Values(cap_case_t{"sftp_at_the_cap", true, source_e::file, "cap.bin", test_cap, false},
                      cap_case_t{"sftp_one_over", true, source_e::file, "cap.bin", test_cap + 1, true},
                      cap_case_t{"sftp_untold_size_at_the_cap", true, source_e::untold, "", test_cap, false},
                      cap_case_t{"sftp_untold_size_one_over", true, source_e::untold, "", test_cap + 1, true},
                      cap_case_t{"sftp_endless_device", true, source_e::path, "/dev/zero", 0, true},
                      cap_case_t{"scp_at_the_cap", false, source_e::file, "cap.bin", test_cap, false},
                      cap_case_t{"scp_one_over", false, source_e::file, "cap.bin", test_cap + 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// ---- connecting (no server needed) ------------------------------------------------------------

namespace {

TEST(ssh_connect_test, closed_port_gives_a_readable_error)
{
    const int port = test::free_loopback_port();
    auto s = ssh2::session_t::make_scp();
    try {
        s->connect("127.0.0.1", port, "user", "pw", 4s);
        FAIL() << "connected to a closed port";
    } catch (const ssh2::error_t& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("failed to connect!", 0), 0u) << what;
        EXPECT_NE(what.find("refused"), std::string::npos) << what;
    }
    EXPECT_FALSE(s->is_connected());
}

// ---- hostile peers -----------------------------------------------------------------------------

using kind_e = test::hostile_ssh_peer_t::kind_e;

struct hostile_case_t {
    const char* name;
    kind_e kind;
    std::chrono::milliseconds pace; // between two pieces the peer sends
    const char* cause;              // in the message
};

void PrintTo(const hostile_case_t& c, std::ostream* os)
{
    *os << c.name;
}

class ssh_hostile_login_test : public ::testing::TestWithParam<hostile_case_t> {};

// The login's bound here: 1.5 s in all, a peer silent for 0.8 s. The trickling peers send
// more often than that, so only the overall deadline ends them.
TEST_P(ssh_hostile_login_test, login_ends_within_its_deadline_naming_the_peer_and_cause)
{
    const auto& c = GetParam();
    test::hostile_ssh_peer_t peer(c.kind, c.pace);
    auto s = ssh2::session_t::make_sftp();
    ssh2::limits_t limits;
    limits.login = 1500ms;
    s->set_limits(limits);
    const std::string where = "127.0.0.1:" + std::to_string(peer.port());
    const auto start = clock_type::now();
    try {
        s->connect("127.0.0.1", peer.port(), "user", "pw", 800ms);
        ADD_FAILURE() << "logged in at a hostile peer";
    } catch (const ssh2::error_t& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(where), std::string::npos) << what;
        EXPECT_NE(what.find(c.cause), std::string::npos) << what;
    }
    const auto took = clock_type::now() - start;
    EXPECT_LT(took, 1500ms + 700ms) << "took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                    << " ms";
    EXPECT_FALSE(s->is_connected());
}

INSTANTIATE_TEST_SUITE_P(
    peers, ssh_hostile_login_test,
    ::testing::Values(
        hostile_case_t{"lines_before_the_version_trickled", kind_e::pre_banner_lines_e, 100ms,
                       "the login did not end within 1.5 s"},
        hostile_case_t{"lines_before_the_version_flooded", kind_e::pre_banner_lines_e, 0ms,
                       "the login did not end within 1.5 s"},
        hostile_case_t{"endless_version_line_trickled", kind_e::endless_banner_e, 100ms,
                       "the login did not end within 1.5 s"},
        hostile_case_t{"endless_version_line_flooded", kind_e::endless_banner_e, 0ms,
                       "Failure establishing SSH session: "},
        hostile_case_t{"silent_after_its_version_line", kind_e::silent_after_banner_e, 100ms,
                       "no answer for 0.8 s during the login"}),
    [](const auto& info) { return std::string(info.param.name); });

// A listener that never accepts, its queue full: a new connection to it never completes.
class full_listener_t {
public:
    full_listener_t()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 0) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(addr.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
            queued_.push_back(fd);
        }
        std::this_thread::sleep_for(200ms);
    }
    ~full_listener_t()
    {
        for (const int fd : queued_)
            ::close(fd);
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> queued_;
};

// A cancel ends a login at once, in the connection's opening as in the handshake, whether the
// session's own check or the thread's cancel scope turns true.
TEST(ssh_connect_test, cancel_ends_a_login_at_once)
{
    for (const bool opening : {false, true}) {
        for (const bool scoped : {false, true}) {
            SCOPED_TRACE(std::string(opening ? "opening" : "handshake") + (scoped ? ", scope" : ", own check"));
            std::unique_ptr<test::hostile_ssh_peer_t> peer;
            std::unique_ptr<full_listener_t> listener;
            int port = 0;
            if (opening) {
                listener = std::make_unique<full_listener_t>();
                port = listener->port();
            } else {
                peer = std::make_unique<test::hostile_ssh_peer_t>(kind_e::endless_banner_e, 100ms);
                port = peer->port();
            }
            auto s = ssh2::session_t::make_scp();
            ssh2::limits_t limits;
            limits.login = 3s;
            s->set_limits(limits);
            std::atomic<bool> cancelled{false};
            std::optional<ssh2::cancel_scope_t> scope;
            if (scoped)
                scope.emplace([&] { return cancelled.load(); });
            else
                s->set_cancel([&] { return cancelled.load(); });
            expect_cancelled_soon(
                cancelled, [&] { s->connect("127.0.0.1", port, "user", "pw", 3s); }, "the login was cancelled");
            if (scoped)
                EXPECT_TRUE(scope->ended_an_operation());
        }
    }
}

TEST(ssh_connect_test, rejects_what_is_not_an_address)
{
    auto s = ssh2::session_t::make_sftp();
    for (const char* host : {"", "example.org", "1.2.3", "127.0.0.1; rm -rf /"})
        EXPECT_THROW(s->connect(host, 22, "u", "p", 1s), ssh2::error_t) << host;
}

TEST(ssh_connect_test, unconnected_session_refuses_work)
{
    auto s = ssh2::session_t::make_scp();
    std::istringstream in("x");
    EXPECT_THROW(s->send_file(in, "f"), ssh2::error_t);
    EXPECT_THROW(s->run("true"), ssh2::error_t);
}

TEST(ssh_shell_quote_test, quotes_one_word)
{
    EXPECT_EQ(ssh2::shell_quote("a b"), "'a b'");
    EXPECT_EQ(ssh2::shell_quote("it's"), "'it'\\''s'");
    EXPECT_EQ(ssh2::shell_quote(""), "''");
}

} // namespace
