#include "link/ssh_session.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "shell/folders.hpp"

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <ostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ssh2 {

namespace {

constexpr std::size_t chunk_size = 4096;

std::mutex prompt_mutex;
host_key_prompt_t& prompt_slot()
{
    static host_key_prompt_t prompt;
    return prompt;
}

// libssh2_init once per process; never undone (sessions may live until exit).
void init_library()
{
    static const int rc = libssh2_init(0);
    if (rc != 0)
        throw error_t("Failed to init ssh2 session");
}

std::string base64_unpadded(const unsigned char* data, std::size_t size)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        acc = (acc << 8) | data[i];
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += table[(acc >> bits) & 0x3F];
        }
    }
    if (bits > 0)
        out += table[(acc << (6 - bits)) & 0x3F];
    return out;
}

struct key_kind_t {
    int hostkey_type;
    int knownhost_bits;
    const char* name;
};

constexpr key_kind_t key_kinds[] = {
    {LIBSSH2_HOSTKEY_TYPE_ED25519, LIBSSH2_KNOWNHOST_KEY_ED25519, "ssh-ed25519"},
    {LIBSSH2_HOSTKEY_TYPE_ECDSA_256, LIBSSH2_KNOWNHOST_KEY_ECDSA_256, "ecdsa-sha2-nistp256"},
    {LIBSSH2_HOSTKEY_TYPE_ECDSA_384, LIBSSH2_KNOWNHOST_KEY_ECDSA_384, "ecdsa-sha2-nistp384"},
    {LIBSSH2_HOSTKEY_TYPE_ECDSA_521, LIBSSH2_KNOWNHOST_KEY_ECDSA_521, "ecdsa-sha2-nistp521"},
    {LIBSSH2_HOSTKEY_TYPE_RSA, LIBSSH2_KNOWNHOST_KEY_SSHRSA, "ssh-rsa"},
    {LIBSSH2_HOSTKEY_TYPE_DSS, LIBSSH2_KNOWNHOST_KEY_SSHDSS, "ssh-dss"},
};

// A TCP connection to host:port opened without blocking for longer than `timeout`.
int open_socket(const std::string& host, int port, std::chrono::milliseconds timeout)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
        throw error_t("failed to connect! (not an IPv4 address: " + host + ")");
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw error_t(std::string("failed to connect! (") + std::strerror(errno) + ")");
    auto give_up = [&](int err) {
        ::close(fd);
        throw error_t("failed to connect! (" + host + ":" + std::to_string(port) + ": " + std::strerror(err) + ")");
    };
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS)
            give_up(errno);
        pollfd p{fd, POLLOUT, 0};
        int n;
        do {
            n = ::poll(&p, 1, static_cast<int>(timeout.count()));
        } while (n < 0 && errno == EINTR);
        if (n == 0)
            give_up(ETIMEDOUT);
        if (n < 0)
            give_up(errno);
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0)
            give_up(err);
    }
    // libssh2 runs in blocking mode over the socket, bounded by its own time-out.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

host_key_prompt_t set_host_key_prompt(host_key_prompt_t prompt)
{
    std::lock_guard lock(prompt_mutex);
    std::swap(prompt_slot(), prompt);
    return prompt;
}

std::string default_known_hosts_path()
{
    return to_utf8(vfs::get_common_config_folder()) + "/known_hosts";
}

std::string shell_quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// ---- the connection ---------------------------------------------------------------------

struct session_t::impl_t {
    int fd = -1;
    LIBSSH2_SESSION* session = nullptr;
    std::string known_hosts;

    void close()
    {
        if (session) {
            libssh2_session_disconnect(session, "closing");
            libssh2_session_free(session);
            session = nullptr;
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    std::string last_message() const
    {
        if (!session)
            return {};
        char* msg = nullptr;
        int len = 0;
        libssh2_session_last_error(session, &msg, &len, 0);
        return msg ? std::string(msg, static_cast<std::size_t>(len)) : std::string();
    }

    // Checks the server's key against the known-hosts file; asks the prompt for a new key.
    void check_host_key(const std::string& host, int port)
    {
        std::size_t key_len = 0;
        int key_type = 0;
        const char* key = libssh2_session_hostkey(session, &key_len, &key_type);
        if (!key)
            throw error_t("Failure establishing SSH session: no host key");
        const key_kind_t* kind = nullptr;
        for (const auto& k : key_kinds)
            if (k.hostkey_type == key_type)
                kind = &k;
        if (!kind)
            throw error_t("Failure establishing SSH session: unsupported host key type");

        std::unique_ptr<LIBSSH2_KNOWNHOSTS, void (*)(LIBSSH2_KNOWNHOSTS*)> hosts(libssh2_knownhost_init(session),
                                                                                 libssh2_knownhost_free);
        if (!hosts)
            throw error_t("Failure establishing SSH session: " + last_message());
        struct stat st{};
        if (::stat(known_hosts.c_str(), &st) == 0 &&
            libssh2_knownhost_readfile(hosts.get(), known_hosts.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) < 0)
            throw error_t("Cannot read the known hosts file " + known_hosts);

        const int type_mask = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | kind->knownhost_bits;
        libssh2_knownhost* found = nullptr;
        int check = libssh2_knownhost_checkp(hosts.get(), host.c_str(), port, key, key_len, type_mask, &found);
        if (check == LIBSSH2_KNOWNHOST_CHECK_MATCH)
            return;
        const std::string name = port == default_port ? host : "[" + host + "]:" + std::to_string(port);
        if (check == LIBSSH2_KNOWNHOST_CHECK_MISMATCH)
            throw error_t("The host key of " + name + " has changed; the connection is refused (known hosts: " +
                          known_hosts + ")");
        if (check != LIBSSH2_KNOWNHOST_CHECK_NOTFOUND)
            throw error_t("Cannot check the host key of " + name);

        host_key_t shown{name, kind->name, {}};
        const char* hash = libssh2_hostkey_hash(session, LIBSSH2_HOSTKEY_HASH_SHA256);
        if (!hash)
            throw error_t("Failure establishing SSH session: no host key hash");
        shown.fingerprint = "SHA256:" + base64_unpadded(reinterpret_cast<const unsigned char*>(hash), 32);
        host_key_prompt_t prompt;
        {
            std::lock_guard lock(prompt_mutex);
            prompt = prompt_slot();
        }
        if (!prompt || !prompt(shown))
            throw error_t("The host key of " + name + " (" + shown.fingerprint + ") was not accepted");

        if (libssh2_knownhost_addc(hosts.get(), name.c_str(), nullptr, key, key_len, nullptr, 0, type_mask,
                                   nullptr) != 0)
            throw error_t("Cannot store the host key of " + name);
        // Written beside the target and renamed over it, so a failed write keeps the old file.
        const std::string folder = known_hosts.substr(0, known_hosts.find_last_of('/') + 1);
        if (!folder.empty())
            vfs::create_private_folder(from_utf8(folder));
        const std::string temp = known_hosts + ".new";
        const mode_t old_mask = ::umask(077);
        int wrc = libssh2_knownhost_writefile(hosts.get(), temp.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
        ::umask(old_mask);
        if (wrc != 0 || ::chmod(temp.c_str(), 0600) != 0 || ::rename(temp.c_str(), known_hosts.c_str()) != 0) {
            ::unlink(temp.c_str());
            throw error_t("Cannot write the known hosts file " + known_hosts);
        }
    }
};

session_t::session_t() : impl_(std::make_unique<impl_t>()) {}

session_t::~session_t()
{
    disconnect();
}

void session_t::disconnect()
{
    if (impl_->session)
        on_disconnect();
    impl_->close();
}

void session_t::set_known_hosts_path(const std::string& path)
{
    impl_->known_hosts = path;
}

bool session_t::is_connected() const
{
    return impl_->session != nullptr;
}

void session_t::fail(const std::string& what) const
{
    std::string msg = impl_->last_message();
    throw error_t(msg.empty() ? what : what + ": " + msg);
}

void session_t::connect(const std::string& host, const std::string& user, const std::string& password)
{
    connect(host, default_port, user, password, default_timeout);
}

void session_t::connect(const std::string& host, int port, const std::string& user, const std::string& password,
                        std::chrono::milliseconds timeout)
{
    disconnect();
    init_library();
    if (impl_->known_hosts.empty())
        impl_->known_hosts = default_known_hosts_path();
    impl_->fd = open_socket(host, port, timeout);
    impl_->session = libssh2_session_init();
    if (!impl_->session) {
        impl_->close();
        throw error_t("Failed to init ssh2 session");
    }
    libssh2_session_set_blocking(impl_->session, 1);
    libssh2_session_set_timeout(impl_->session, static_cast<long>(timeout.count()));
    try {
        if (int rc = libssh2_session_handshake(impl_->session, impl_->fd); rc != 0)
            throw error_t("Failure establishing SSH session: " + std::to_string(rc) + " (" + impl_->last_message() +
                          ")");
        impl_->check_host_key(host, port);
        // The password goes only to the library; no message below repeats it.
        int rc = libssh2_userauth_password_ex(impl_->session, user.c_str(), static_cast<unsigned>(user.size()),
                                              password.c_str(), static_cast<unsigned>(password.size()), nullptr);
        if (rc == LIBSSH2_ERROR_AUTHENTICATION_FAILED || rc == LIBSSH2_ERROR_PASSWORD_EXPIRED)
            throw pass_fail_exception_t();
        if (rc != 0)
            fail("Failure establishing SSH session: " + std::to_string(rc));
        on_connected();
        // Later steps (long commands, large files) may take longer than the connection did,
        // but a peer that stops answering still ends them.
        libssh2_session_set_timeout(impl_->session, static_cast<long>(std::max(timeout, operation_timeout).count()));
    } catch (...) {
        impl_->close();
        throw;
    }
}

bool session_t::exec(const std::string& command, exec_result_t& result)
{
    if (!impl_->session)
        throw error_t("The SSH session is not connected");
    LIBSSH2_CHANNEL* channel = libssh2_channel_open_session(impl_->session);
    if (!channel)
        return false;
    std::unique_ptr<LIBSSH2_CHANNEL, int (*)(LIBSSH2_CHANNEL*)> guard(channel, libssh2_channel_free);
    libssh2_channel_handle_extended_data2(channel, LIBSSH2_CHANNEL_EXTENDED_DATA_IGNORE);
    if (libssh2_channel_exec(channel, command.c_str()) != 0)
        fail("Cannot run the command");
    char buffer[chunk_size];
    for (;;) {
        ssize_t n = libssh2_channel_read(channel, buffer, sizeof buffer);
        if (n < 0)
            fail("Cannot read the command's output");
        if (n == 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    libssh2_channel_close(channel);
    libssh2_channel_wait_closed(channel);
    char* signal = nullptr;
    libssh2_channel_get_exit_signal(channel, &signal, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!signal)
        result.exit_code = libssh2_channel_get_exit_status(channel);
    else
        libssh2_free(impl_->session, signal);
    return true;
}

session_t::exec_result_t session_t::run(const std::string& command)
{
    exec_result_t result;
    if (!exec(command, result))
        fail("Cannot open channel");
    return result;
}

std::string session_t::execute(const std::string& command)
{
    exec_result_t result;
    if (!exec(command, result))
        return "Cannot open channel\n";
    return result.output;
}

namespace {

std::string read_all(std::istream& in)
{
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- SFTP -----------------------------------------------------------------------------------

class sftp_session_t final : public session_t {
public:
    void send_file(std::istream& in, const std::string& remote_path) override
    {
        auto file = open(remote_path, LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC, 0644);
        char buffer[chunk_size * 8];
        while (in) {
            in.read(buffer, sizeof buffer);
            std::size_t left = static_cast<std::size_t>(in.gcount());
            const char* p = buffer;
            while (left > 0) {
                ssize_t n = libssh2_sftp_write(file.get(), p, left);
                if (n <= 0)
                    sftp_fail("Unable to write file with SFTP");
                p += n;
                left -= static_cast<std::size_t>(n);
            }
        }
        if (in.bad())
            throw error_t("Unable to read the file to send");
    }

    void receive_file(std::ostream& out, const std::string& remote_path) override
    {
        auto file = open(remote_path, LIBSSH2_FXF_READ, 0);
        char buffer[chunk_size * 8];
        for (;;) {
            ssize_t n = libssh2_sftp_read(file.get(), buffer, sizeof buffer);
            if (n < 0)
                sftp_fail("Unable to read file with SFTP");
            if (n == 0)
                break;
            out.write(buffer, n);
        }
        if (!out)
            throw error_t("Unable to write the received file");
    }

    void remove_file(const std::string& remote_path) override
    {
        if (libssh2_sftp_unlink_ex(sftp(), remote_path.c_str(), static_cast<unsigned>(remote_path.size())) != 0)
            sftp_fail("Unable to remove SFTP file", remote_path);
    }

    void list_files(const std::string& folder, std::vector<file_entry_t>& out) override
    {
        LIBSSH2_SFTP_HANDLE* dir = libssh2_sftp_open_ex(sftp(), folder.c_str(), static_cast<unsigned>(folder.size()),
                                                        0, 0, LIBSSH2_SFTP_OPENDIR);
        if (!dir)
            sftp_fail("Unable to open folder with SFTP", folder);
        std::unique_ptr<LIBSSH2_SFTP_HANDLE, int (*)(LIBSSH2_SFTP_HANDLE*)> guard(dir, libssh2_sftp_close_handle);
        char name[1024];
        for (;;) {
            LIBSSH2_SFTP_ATTRIBUTES attrs{};
            int n = libssh2_sftp_readdir_ex(dir, name, sizeof name, nullptr, 0, &attrs);
            if (n < 0)
                sftp_fail("Unable to read folder with SFTP");
            if (n == 0)
                break;
            if (name[0] == '.')
                continue;
            if ((attrs.flags & LIBSSH2_SFTP_ATTR_SIZE) && attrs.filesize == 0)
                continue;
            if ((attrs.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS) && !LIBSSH2_SFTP_S_ISREG(attrs.permissions))
                continue;
            out.push_back({std::string(name, static_cast<std::size_t>(n)),
                           static_cast<std::uint32_t>(attrs.flags & LIBSSH2_SFTP_ATTR_ACMODTIME ? attrs.mtime : 0)});
        }
    }

protected:
    void on_connected() override
    {
        sftp_ = libssh2_sftp_init(impl_->session);
        if (!sftp_)
            fail("Unable to init SFTP session");
    }
    void on_disconnect() override
    {
        if (sftp_)
            libssh2_sftp_shutdown(sftp_);
        sftp_ = nullptr;
    }

private:
    using handle_t = std::unique_ptr<LIBSSH2_SFTP_HANDLE, int (*)(LIBSSH2_SFTP_HANDLE*)>;

    LIBSSH2_SFTP* sftp() const
    {
        if (!sftp_)
            throw error_t("The SSH session is not connected");
        return sftp_;
    }

    // The failure with the server's status; with a path, the path and what the status says of it
    // ("Unable to open file with SFTP: /x/y does not exist (SFTP status 2)").
    [[noreturn]] void sftp_fail(const std::string& what, const std::string& path = std::string(),
                                bool creating = false) const
    {
        unsigned long code = libssh2_sftp_last_error(sftp_);
        if (code == LIBSSH2_FX_OK)
            fail(path.empty() ? what : what + ": " + path);
        std::string text = what;
        if (!path.empty()) {
            text += ": " + path;
            switch (code) {
            case LIBSSH2_FX_NO_SUCH_FILE:
            case LIBSSH2_FX_NO_SUCH_PATH:
                text += creating ? " cannot be made: its folder does not exist" : " does not exist";
                break;
            case LIBSSH2_FX_PERMISSION_DENIED:
                text += ": permission denied";
                break;
            case LIBSSH2_FX_NO_SPACE_ON_FILESYSTEM:
            case LIBSSH2_FX_QUOTA_EXCEEDED:
                text += ": no space left on the device";
                break;
            case LIBSSH2_FX_WRITE_PROTECT:
                text += ": the device's file system is read-only";
                break;
            default:
                break;
            }
        }
        throw error_t(text + " (SFTP status " + std::to_string(code) + ")");
    }

    handle_t open(const std::string& path, unsigned long flags, long mode) const
    {
        LIBSSH2_SFTP_HANDLE* h = libssh2_sftp_open_ex(sftp(), path.c_str(), static_cast<unsigned>(path.size()), flags,
                                                      mode, LIBSSH2_SFTP_OPENFILE);
        if (!h)
            sftp_fail("Unable to open file with SFTP", path, (flags & LIBSSH2_FXF_CREAT) != 0);
        return handle_t(h, libssh2_sftp_close_handle);
    }

    LIBSSH2_SFTP* sftp_ = nullptr;

public:
    ~sftp_session_t() override { disconnect(); }
};

// ---- SCP ------------------------------------------------------------------------------------

class scp_session_t final : public session_t {
public:
    void send_file(std::istream& in, const std::string& remote_path) override
    {
        const std::string data = read_all(in);
        if (in.bad())
            throw error_t("Unable to read the file to send");
        LIBSSH2_CHANNEL* channel = libssh2_scp_send64(session(), remote_path.c_str(), 0755,
                                                      static_cast<libssh2_int64_t>(data.size()), 0, 0);
        if (!channel)
            fail("Unable to send file with SCP");
        std::unique_ptr<LIBSSH2_CHANNEL, int (*)(LIBSSH2_CHANNEL*)> guard(channel, libssh2_channel_free);
        const char* p = data.data();
        std::size_t left = data.size();
        while (left > 0) {
            ssize_t n = libssh2_channel_write(channel, p, left < chunk_size * 8 ? left : chunk_size * 8);
            if (n <= 0)
                fail("Unable to send file with SCP");
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // The copy protocol ends a file with a zero byte; without it the remote end reports
        // a lost connection.
        if (libssh2_channel_write(channel, "", 1) != 1 || libssh2_channel_send_eof(channel) != 0 ||
            libssh2_channel_wait_eof(channel) != 0)
            fail("Unable to send file with SCP");
        libssh2_channel_close(channel);
        libssh2_channel_wait_closed(channel);
        // The remote end's status tells whether the file was written in full.
        if (libssh2_channel_get_exit_status(channel) != 0)
            fail("Unable to send file with SCP");
        debug_line_t line;
        line.put_ascii("SCP write of ");
        line.put_ascii(remote_path.c_str());
        line.put_ascii(" done");
        line.end_line();
    }

    void receive_file(std::ostream& out, const std::string& remote_path) override
    {
        libssh2_struct_stat info{};
        LIBSSH2_CHANNEL* channel = libssh2_scp_recv2(session(), remote_path.c_str(), &info);
        if (!channel)
            fail("Unable to receive file with SCP");
        std::unique_ptr<LIBSSH2_CHANNEL, int (*)(LIBSSH2_CHANNEL*)> guard(channel, libssh2_channel_free);
        char buffer[chunk_size * 8];
        auto left = static_cast<std::uint64_t>(info.st_size);
        while (left > 0) {
            std::size_t want = left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
            ssize_t n = libssh2_channel_read(channel, buffer, want);
            if (n <= 0)
                fail("Unable to receive file with SCP");
            out.write(buffer, n);
            left -= static_cast<std::uint64_t>(n);
        }
        if (!out)
            throw error_t("Unable to write the received file");
    }

    void remove_file(const std::string& remote_path) override
    {
        if (run("rm -f -- " + shell_quote(remote_path)).exit_code != 0)
            throw error_t("Unable to remove file " + remote_path);
    }

    // "ls -tr" of the folder, oldest first; the times are not known (0).
    void list_files(const std::string& folder, std::vector<file_entry_t>& out) override
    {
        const std::string text = execute("ls -tr " + shell_quote(folder));
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find_first_of("\t\n", start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                out.push_back({text.substr(start, end - start), 0});
            start = end + 1;
        }
    }

    ~scp_session_t() override { disconnect(); }

private:
    LIBSSH2_SESSION* session() const
    {
        if (!impl_->session)
            throw error_t("The SSH session is not connected");
        return impl_->session;
    }
};

} // namespace

std::unique_ptr<session_t> session_t::make_sftp()
{
    return std::make_unique<sftp_session_t>();
}

std::unique_ptr<session_t> session_t::make_scp()
{
    return std::make_unique<scp_session_t>();
}

} // namespace ssh2
