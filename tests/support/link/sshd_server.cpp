#include "link/sshd_server.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/text.hpp"
#include "link/ssh_session.hpp"
#include "shell/settings.hpp"

namespace test {

namespace {

constexpr const char* sshd_path = "/usr/sbin/sshd";

// Serialises the account changes of concurrent test processes (useradd and userdel lock
// /etc/passwd and give up at once when another holds it).
class account_lock_t {
public:
    account_lock_t() : fd_(::open("/tmp/lz-sshd-accounts.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~account_lock_t()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_;
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string first_two_words(const std::string& line)
{
    std::istringstream in(line);
    std::string a, b;
    in >> a >> b;
    return a + " " + b;
}

bool port_answers(int port, const char* address = "127.0.0.1")
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &addr.sin_addr);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string random_password()
{
    std::random_device random;
    std::ostringstream pw;
    for (int i = 0; i < 4; ++i)
        pw << std::hex << random();
    return pw.str();
}

// "<features><a/><b/></features>"
std::string features_text(const std::vector<std::string>& features)
{
    std::string text = "<features>";
    for (const auto& f : features)
        text += "<" + f + "/>";
    return text + "</features>\n";
}

void write_world_readable(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), 0644);
}

} // namespace

int free_loopback_port()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

int run_program(const std::vector<std::string>& argv, const std::string& input, std::string* output)
{
    int in_pipe[2], out_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0)
        return -1;
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        ::close(in_pipe[0]);
        ::close(in_pipe[1]);
        return -1;
    }
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    if (pid < 0) {
        ::close(in_pipe[1]);
        ::close(out_pipe[0]);
        return -1;
    }
    if (!input.empty() && ::write(in_pipe[1], input.data(), input.size()) < 0) {
        // the program's status tells the rest
    }
    ::close(in_pipe[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && output)
            output->append(buffer, static_cast<std::size_t>(n));
    ::close(out_pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<sshd_server_t> sshd_server_t::start(std::string& why_not)
{
    if (::geteuid() != 0) {
        why_not = "the SSH tests need root to create their test account on this machine; skipped";
        return nullptr;
    }
    if (::access(sshd_path, X_OK) != 0) {
        why_not = std::string("OpenSSH's server is not installed (") + sshd_path + "); skipped";
        return nullptr;
    }
    std::unique_ptr<sshd_server_t> server(new sshd_server_t);
    if (!server->launch(why_not))
        return nullptr;
    return server;
}

bool sshd_server_t::launch(std::string& why_not)
{
    char folder[] = "/tmp/lz-sshd-XXXXXX";
    if (!::mkdtemp(folder)) {
        why_not = "cannot make a temporary folder";
        return false;
    }
    folder_ = folder;
    ::chmod(folder, 0755);
    std::filesystem::create_directories(scratch());
    std::filesystem::create_directories(call_server_home());

    password_ = random_password();
    user_ = "lzssh" + std::to_string(::getpid());
    home_ = "/home/" + user_;
    {
        account_lock_t lock;
        run_program({"/usr/sbin/userdel", "-f", user_}); // a leftover of a killed run
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
        if (run_program({"/usr/sbin/useradd", "-M", "-d", home_, "-s", "/bin/sh", user_}) != 0 ||
            run_program({"/usr/sbin/chpasswd"}, user_ + ":" + password_ + "\n") != 0) {
            why_not = "cannot create the test account " + user_;
            return false;
        }
    }
    account_made_ = true;
    const passwd* entry = ::getpwnam(user_.c_str());
    std::filesystem::create_directories("/home");
    ::mkdir(home_.c_str(), 0755);
    ::mkdir(backup_folder().c_str(), 0755);
    if (!entry || ::chown(home_.c_str(), entry->pw_uid, entry->pw_gid) != 0 ||
        ::chown(backup_folder().c_str(), entry->pw_uid, entry->pw_gid) != 0) {
        why_not = "cannot give the test account its home folder";
        return false;
    }
    // The stand-in SFTP server, where the test account can run it.
    std::error_code copied;
    std::filesystem::copy_file(LZ_FAKE_SFTP_PATH, folder_ + "/fake_sftp", copied);
    ::chmod((folder_ + "/fake_sftp").c_str(), 0755);
    if (copied) {
        why_not = std::string("cannot copy the stand-in SFTP server ") + LZ_FAKE_SFTP_PATH;
        return false;
    }
    if (run_program({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", folder_ + "/host_key"}) != 0) {
        why_not = "ssh-keygen failed";
        return false;
    }
    ::mkdir("/run/sshd", 0755); // sshd's privilege separation folder

    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = free_loopback_port();
        if (run_daemon())
            return true;
    }
    why_not = "sshd did not start; see " + folder_ + "/sshd.log:\n" + log_text();
    return false;
}

bool sshd_server_t::run_daemon()
{
    const std::string config = folder_ + "/sshd_config";
    {
        std::ofstream out(config);
        out << "Port " << port_ << "\n"
            << "ListenAddress 127.0.0.1\n"
            << "ListenAddress " << call_server_address << "\n"
            << "ListenAddress " << endless_listing_address << "\n"
            << "HostKey " << folder_ << "/host_key\n"
            << "PidFile none\n"
            << "UsePAM no\n"
            << "PasswordAuthentication yes\n"
            << "KbdInteractiveAuthentication no\n"
            << "PubkeyAuthentication no\n"
            << "PermitRootLogin no\n"
            << "AllowUsers " << user_ << "\n"
            << "StrictModes no\n"
            << "MaxStartups 50\n"
            << "Subsystem sftp internal-sftp\n"
            // The call server: SFTP only, starting in its own folder.
            << "Match LocalAddress " << call_server_address << "\n"
            << "    ForceCommand internal-sftp -d " << call_server_home() << "\n"
            << "Match LocalAddress " << endless_listing_address << "\n"
            << "    ForceCommand " << folder_ << "/fake_sftp\n";
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        int log = ::open((folder_ + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0)
            ::dup2(log, 2);
        ::execl(sshd_path, sshd_path, "-D", "-e", "-f", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false; // exited: port taken or a bad config
        }
        if (port_answers(port_) && port_answers(port_, call_server_address) &&
            port_answers(port_, endless_listing_address))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
}

void sshd_server_t::stop()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

bool sshd_server_t::restart()
{
    stop();
    // The port may be held for a moment by the connections just closed.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (run_daemon())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string sshd_server_t::log_text() const
{
    return read_file(folder_ + "/sshd.log");
}

void sshd_server_t::write_features(const std::vector<std::string>& features) const
{
    write_world_readable(home_ + "/features.xml", features_text(features));
}

void sshd_server_t::remove_features() const
{
    std::error_code ec;
    std::filesystem::remove(home_ + "/features.xml", ec);
}

bool sshd_server_t::copy_runs(const std::string& name, const char* flag) const
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');)
            args.push_back(arg);
        std::error_code link_ec;
        if (args.size() >= 3 && args.front().find("scp") != std::string::npos && args.back() == name &&
            std::find(args.begin(), args.end(), flag) != args.end() &&
            std::filesystem::read_symlink(entry.path() / "cwd", link_ec) == home_)
            return true;
    }
    return false;
}

void sshd_server_t::write_call_server_features(const std::vector<std::string>& features) const
{
    write_world_readable(call_server_home() + "/features.xml", features_text(features));
}

void sshd_server_t::refuse_password(bool on)
{
    const std::string password = on ? random_password() + "x" : password_;
    account_lock_t lock;
    run_program({"/usr/sbin/chpasswd"}, user_ + ":" + password + "\n");
}

void sshd_server_t::set_home_writable(bool writable)
{
    if (writable) {
        if (const passwd* entry = ::getpwnam(user_.c_str()))
            if (::chown(home_.c_str(), entry->pw_uid, entry->pw_gid) != 0) {
                // the next copy into the home shows it
            }
        ::chmod(home_.c_str(), 0755);
    } else {
        if (::chown(home_.c_str(), 0, 0) != 0) {
            // the next copy into the home shows it
        }
        ::chmod(home_.c_str(), 0555);
    }
}

bool sshd_server_t::regenerate_host_key()
{
    std::error_code ec;
    std::filesystem::remove(folder_ + "/host_key", ec);
    std::filesystem::remove(folder_ + "/host_key.pub", ec);
    if (run_program({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", folder_ + "/host_key"}) != 0)
        return false;
    return restart();
}

sshd_server_t::~sshd_server_t()
{
    stop();
    std::error_code ec;
    if (account_made_) {
        account_lock_t lock;
        run_program({"/usr/sbin/userdel", "-f", user_});
        std::filesystem::remove_all(home_, ec);
    }
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ec);
}

std::string sshd_server_t::host_key_line() const
{
    return first_two_words(read_file(folder_ + "/host_key.pub"));
}

std::string sshd_server_t::host_key_fingerprint() const
{
    std::string out;
    run_program({"/usr/bin/ssh-keygen", "-l", "-E", "sha256", "-f", folder_ + "/host_key.pub"}, {}, &out);
    std::istringstream in(out);
    std::string bits, fingerprint;
    in >> bits >> fingerprint;
    return fingerprint;
}

std::string sshd_server_t::other_key_line() const
{
    const std::string path = scratch() + "/other_key";
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".pub");
    run_program({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", path});
    return first_two_words(read_file(path + ".pub"));
}

void use_as_service_account(const sshd_server_t& server)
{
    cfg::set_device_setting(L"console-user", from_utf8(server.user()));
    cfg::set_device_secret(L"console-password", from_utf8(server.password()));
    cfg::set_device_setting(L"console-port", std::to_wstring(server.port()));
}

void trust_host_key(const sshd_server_t& server, const std::string& key_line)
{
    const std::filesystem::path path = ssh2::default_known_hosts_path();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "[127.0.0.1]:" << server.port() << " "
                        << (key_line.empty() ? server.host_key_line() : key_line) << "\n";
}

} // namespace test
