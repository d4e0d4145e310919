#include "link/ssh_session.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/plant_archive.hpp"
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
std::mutex limits_mutex;
limits_t& limits_slot()
{
    static limits_t limits;
    return limits;
}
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

// A TCP connection to host:port opened without blocking for longer than `timeout`; asks
// `cancelled` five times a second, and gives up with -1 when it turns true.
int open_socket(const std::string& host, int port, std::chrono::milliseconds timeout,
                const std::function<bool()>& cancelled)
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
        const auto until = std::chrono::steady_clock::now() + timeout;
        int n;
        for (;;) {
            if (cancelled()) {
                ::close(fd);
                return -1;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                n = 0;
                break;
            }
            const auto slice = std::min(left, std::chrono::milliseconds(200));
            n = ::poll(&p, 1, static_cast<int>(slice.count()));
            if (n > 0 || (n < 0 && errno != EINTR))
                break;
        }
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
    // The socket stays non-blocking: the session waits for it (session_t::impl_t::wait).
    return fd;
}

// "4 s", "1.5 s"
std::string seconds_text(std::chrono::milliseconds length)
{
    const auto ms = length.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text + " s";
}

// How often a wait for the socket asks the cancel check.
constexpr std::chrono::milliseconds cancel_poll{200};
// How long closing a session that works may take (a goodbye to the peer).
constexpr std::chrono::milliseconds close_bound{2000};

// A backup the program could not open is not worth receiving either.
static_assert(limits_t{}.received_file_bytes == plant::max_plant_file_bytes);

thread_local cancel_scope_t* innermost_scope = nullptr;

// "256 MiB (268435456 bytes)", "1000 bytes"
std::string size_text(std::uint64_t bytes)
{
    const std::string exact = std::to_string(bytes) + " bytes";
    if (bytes < (std::uint64_t(1) << 20) || bytes % (std::uint64_t(1) << 20) != 0)
        return exact;
    return std::to_string(bytes >> 20) + " MiB (" + exact + ")";
}

} // namespace

cancel_scope_t::cancel_scope_t(std::function<bool()> cancelled)
    : cancelled_(std::move(cancelled)), outer_(innermost_scope)
{
    innermost_scope = this;
}

cancel_scope_t::~cancel_scope_t()
{
    innermost_scope = outer_;
}

cancel_scope_t* cancel_scope_t::cancelled_on_this_thread()
{
    for (cancel_scope_t* scope = innermost_scope; scope != nullptr; scope = scope->outer_)
        if (scope->cancelled_ && scope->cancelled_())
            return scope;
    return nullptr;
}

limits_t session_t::set_default_limits(const limits_t& limits)
{
    std::lock_guard lock(limits_mutex);
    limits_t previous = limits_slot();
    limits_slot() = limits;
    return previous;
}

limits_t session_t::default_limits()
{
    std::lock_guard lock(limits_mutex);
    return limits_slot();
}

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
    using clock_t = std::chrono::steady_clock;
    // Why the running operation must end.
    enum class stop_e {
        none_e,
        deadline_e,
        silence_e,
        cancelled_e
    };

    int fd = -1;
    LIBSSH2_SESSION* session = nullptr;
    std::string known_hosts;
    // The peer in messages: "10.0.0.5", or "10.0.0.5:2222" away from port 22.
    std::string peer;
    limits_t limits = session_t::default_limits();
    std::function<bool()> cancelled;
    // An operation was ended by its bounds: the socket is shut down and the session unusable.
    bool broken = false;

    // The running operation: what it does ("the login", "sending plant.sql"), its deadline,
    // the longest silence it allows, and when the peer was last heard (a byte read or written).
    std::string step;
    clock_t::time_point deadline{};
    std::chrono::milliseconds length{0};
    std::chrono::milliseconds silence{0};
    clock_t::time_point heard{};
    stop_e stop = stop_e::none_e;
    // The thread's cancel scope that ended the running operation, if one did.
    cancel_scope_t* stopped_by = nullptr;

    // A library object of the running operation, freed by `release` when it goes. `close`
    // frees it within the operation's bounds (and throws past them); the destructor, on the
    // way out of a failed operation, never throws.
    template <class T>
    class held_t {
    public:
        held_t(impl_t& impl, T* object, int (*release)(T*)) : impl_(impl), object_(object), release_(release) {}
        ~held_t()
        {
            if (object_)
                impl_.finish([this] { return release_(object_); });
        }
        held_t(const held_t&) = delete;
        held_t& operator=(const held_t&) = delete;
        T* get() const { return object_; }
        int close()
        {
            const int rc = impl_.retry([this] { return release_(object_); });
            object_ = nullptr;
            return rc;
        }

    private:
        impl_t& impl_;
        T* object_;
        int (*release_)(T*);
    };

    void begin(std::string what, std::chrono::milliseconds bound, std::chrono::milliseconds quiet)
    {
        step = std::move(what);
        length = bound;
        silence = quiet;
        heard = clock_t::now();
        deadline = heard + bound;
        stop = stop_e::none_e;
        stopped_by = nullptr;
    }

    // True when the running operation must end (cancelled, past its deadline, the peer silent
    // too long); the first reason is kept.
    bool must_stop()
    {
        if (stop != stop_e::none_e)
            return true;
        const auto now = clock_t::now();
        if (stop_for_cancel())
            return true;
        if (now >= deadline)
            stop = stop_e::deadline_e;
        else if (now - heard >= silence)
            stop = stop_e::silence_e;
        return stop != stop_e::none_e;
    }

    // True when a cancel check ends the running operation (its deadline and silence aside).
    bool stop_for_cancel()
    {
        if (cancelled && cancelled())
            stop = stop_e::cancelled_e;
        else if ((stopped_by = cancel_scope_t::cancelled_on_this_thread()) != nullptr)
            stop = stop_e::cancelled_e;
        return stop == stop_e::cancelled_e;
    }

    std::string stop_text() const
    {
        const std::string who = "SSH to " + peer + ": ";
        switch (stop) {
        case stop_e::deadline_e:
            return who + step + " did not end within " + seconds_text(length);
        case stop_e::silence_e:
            return who + "no answer for " + seconds_text(silence) + " during " + step;
        case stop_e::cancelled_e:
            return who + step + " was cancelled";
        case stop_e::none_e:
            break;
        }
        return who + step + " failed";
    }

    // Ends the connection at once: whatever the library does next fails without waiting.
    void abandon()
    {
        broken = true;
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }

    [[noreturn]] void throw_stop()
    {
        const std::string text = stop_text();
        abandon();
        if (stop == stop_e::cancelled_e) {
            if (stopped_by)
                stopped_by->note_ended();
            throw cancelled_error_t(text);
        }
        throw error_t(text);
    }

    // Waits until the socket is ready in the direction the library waits for, at most until
    // the next cancel check or the operation's bound.
    void poll_socket() const
    {
        const int directions = session ? libssh2_session_block_directions(session) : 0;
        pollfd p{fd, 0, 0};
        if (directions & LIBSSH2_SESSION_BLOCK_INBOUND)
            p.events |= POLLIN;
        if (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND)
            p.events |= POLLOUT;
        if (p.events == 0)
            p.events = POLLIN;
        const auto until = std::min(deadline, heard + silence);
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - clock_t::now());
        left = std::clamp(left, std::chrono::milliseconds(1), cancel_poll);
        ::poll(&p, 1, static_cast<int>(left.count())); // an interrupted wait is one more turn
    }

    // Calls the library until it no longer asks to wait; throws when the operation must end.
    template <class F>
    auto retry(F call)
    {
        for (;;) {
            auto rc = call();
            if (rc != LIBSSH2_ERROR_EAGAIN)
                return rc;
            if (must_stop())
                throw_stop();
            poll_socket();
        }
    }
    // The same for calls that give an object (null, with the library's last error, otherwise).
    template <class F>
    auto retry_object(F call)
    {
        for (;;) {
            auto* object = call();
            if (object || libssh2_session_last_errno(session) != LIBSSH2_ERROR_EAGAIN)
                return object;
            if (must_stop())
                throw_stop();
            poll_socket();
        }
    }
    // A closing call run to its end without throwing: past the operation's bounds the
    // connection is abandoned, and the call then ends at once.
    template <class F>
    int finish(F call) noexcept
    {
        for (int after_abandon = 0;;) {
            const int rc = call();
            if (rc != LIBSSH2_ERROR_EAGAIN)
                return rc;
            if (broken) {
                if (++after_abandon > 3)
                    return rc;
                continue;
            }
            if (must_stop())
                abandon();
            else
                poll_socket();
        }
    }

    // The library's socket calls: they count what the peer does, and once the operation must
    // end they report nothing to read or write, so the library hands control back at once
    // (however fast the peer sends).
    static ssize_t receive(libssh2_socket_t socket, void* buffer, size_t length, int flags, void** abstract)
    {
        auto* self = static_cast<impl_t*>(*abstract);
        if (!self->broken && self->must_stop())
            return -EAGAIN;
        const ssize_t n = ::recv(socket, buffer, length, flags);
        if (n < 0)
            return -errno;
        if (n > 0)
            self->heard = clock_t::now();
        return n;
    }
    static ssize_t transmit(libssh2_socket_t socket, const void* buffer, size_t length, int flags, void** abstract)
    {
        auto* self = static_cast<impl_t*>(*abstract);
        if (!self->broken && self->must_stop())
            return -EAGAIN;
        const ssize_t n = ::send(socket, buffer, length, flags | MSG_NOSIGNAL);
        if (n < 0)
            return -errno;
        if (n > 0)
            self->heard = clock_t::now();
        return n;
    }

    // Ends the connection: a goodbye to a peer that works (within close_bound), then the
    // library's session and the socket are freed.
    void close()
    {
        if (session) {
            if (!broken)
                finish([this] { return libssh2_session_disconnect(session, "closing"); });
            abandon();
            for (int turn = 0; turn < 4 && libssh2_session_free(session) == LIBSSH2_ERROR_EAGAIN; ++turn) {
            }
            session = nullptr;
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        broken = false;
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

    // The library session of a usable connection.
    LIBSSH2_SESSION* usable() const
    {
        if (!session || broken)
            throw error_t("The SSH session is not connected");
        return session;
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
    if (impl_->session) {
        if (!impl_->broken)
            impl_->begin("closing the session", close_bound, close_bound);
        on_disconnect();
    }
    impl_->close();
}

void session_t::set_known_hosts_path(const std::string& path)
{
    impl_->known_hosts = path;
}

void session_t::set_limits(const limits_t& limits)
{
    impl_->limits = limits;
}

void session_t::set_cancel(std::function<bool()> cancelled)
{
    impl_->cancelled = std::move(cancelled);
}

bool session_t::is_connected() const
{
    return impl_->session != nullptr && !impl_->broken;
}

void session_t::fail(const std::string& what) const
{
    if (impl_->stop != impl_t::stop_e::none_e)
        impl_->throw_stop();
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
    impl_->peer = port == default_port ? host : host + ":" + std::to_string(port);
    // Connecting counts as the login's first step for the cancel checks.
    impl_->begin("the login", impl_->limits.login, timeout);
    impl_->fd = open_socket(host, port, timeout, [this] { return impl_->stop_for_cancel(); });
    if (impl_->fd < 0)
        impl_->throw_stop();
    impl_->session = libssh2_session_init_ex(nullptr, nullptr, nullptr, impl_.get());
    if (!impl_->session) {
        impl_->close();
        throw error_t("Failed to init ssh2 session");
    }
    libssh2_session_callback_set(impl_->session, LIBSSH2_CALLBACK_RECV, reinterpret_cast<void*>(&impl_t::receive));
    libssh2_session_callback_set(impl_->session, LIBSSH2_CALLBACK_SEND, reinterpret_cast<void*>(&impl_t::transmit));
    libssh2_session_set_blocking(impl_->session, 0);
    // "Failure establishing SSH session: -8 (Unable to exchange encryption keys) with 10.0.0.5"
    auto login_failed = [this](int rc) {
        if (impl_->stop != impl_t::stop_e::none_e)
            impl_->throw_stop();
        const std::string message = impl_->last_message();
        throw error_t("Failure establishing SSH session: " + std::to_string(rc) +
                      (message.empty() ? std::string() : " (" + message + ")") + " with " + impl_->peer);
    };
    try {
        impl_->begin("the login", impl_->limits.login, timeout);
        if (int rc = impl_->retry([this] { return libssh2_session_handshake(impl_->session, impl_->fd); }); rc != 0)
            login_failed(rc);
        impl_->check_host_key(host, port);
        // The user's answer to the host-key question is not the peer's time.
        impl_->begin("the login", impl_->limits.login, timeout);
        // The password goes only to the library; no message below repeats it.
        int rc = impl_->retry([&] {
            return libssh2_userauth_password_ex(impl_->session, user.c_str(), static_cast<unsigned>(user.size()),
                                                password.c_str(), static_cast<unsigned>(password.size()), nullptr);
        });
        if (rc == LIBSSH2_ERROR_AUTHENTICATION_FAILED || rc == LIBSSH2_ERROR_PASSWORD_EXPIRED)
            throw pass_fail_exception_t();
        if (rc != 0)
            login_failed(rc);
        on_connected();
    } catch (...) {
        impl_->close();
        throw;
    }
}

void session_t::refuse_received(const std::string& remote_path, std::uint64_t cap) const
{
    throw error_t("SSH to " + impl_->peer + ": the file " + remote_path + " is larger than " + size_text(cap) +
                  ", the most this program receives; it was not received");
}

void session_t::count_listing_entry(std::size_t& seen, const std::string& folder) const
{
    if (++seen > impl_->limits.listing_entries)
        throw error_t("SSH to " + impl_->peer + ": the listing of " + folder + " holds more than " +
                      std::to_string(impl_->limits.listing_entries) + " entries");
}

bool session_t::exec(const std::string& command, exec_result_t& result, const std::string& step)
{
    impl_->usable();
    impl_->begin(step, impl_->limits.command, impl_->limits.silence);
    LIBSSH2_CHANNEL* channel = impl_->retry_object([this] { return libssh2_channel_open_session(impl_->session); });
    if (!channel)
        return false;
    impl_t::held_t<LIBSSH2_CHANNEL> held(*impl_, channel, libssh2_channel_free);
    libssh2_channel_handle_extended_data2(channel, LIBSSH2_CHANNEL_EXTENDED_DATA_IGNORE);
    if (impl_->retry([&] { return libssh2_channel_exec(channel, command.c_str()); }) != 0)
        fail("Cannot run the command");
    char buffer[chunk_size];
    for (;;) {
        const ssize_t n = impl_->retry([&] { return libssh2_channel_read(channel, buffer, sizeof buffer); });
        if (n < 0)
            fail("Cannot read the command's output");
        if (n == 0)
            break;
        if (result.output.size() + static_cast<std::size_t>(n) > impl_->limits.output_bytes)
            throw error_t("SSH to " + impl_->peer + ": the output of " + step + " is longer than " +
                          std::to_string(impl_->limits.output_bytes) + " bytes");
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    impl_->retry([&] { return libssh2_channel_close(channel); });
    impl_->retry([&] { return libssh2_channel_wait_closed(channel); });
    char* signal = nullptr;
    libssh2_channel_get_exit_signal(channel, &signal, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!signal)
        result.exit_code = libssh2_channel_get_exit_status(channel);
    else
        libssh2_free(impl_->session, signal);
    held.close();
    return true;
}

session_t::exec_result_t session_t::run(const std::string& command)
{
    exec_result_t result;
    if (!exec(command, result, "the command"))
        fail("Cannot open channel");
    return result;
}

std::string session_t::execute(const std::string& command)
{
    exec_result_t result;
    if (!exec(command, result, "the command"))
        return "Cannot open channel\n";
    return result.output;
}

namespace {

std::string read_all(std::istream& in)
{
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes left in a stream that can be sought, which stays where it was; false (the stream
// as it was) for one that cannot.
bool stream_size(std::istream& in, std::uint64_t& size)
{
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) {
        in.clear();
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (!in || end == std::istream::pos_type(-1) || end < here) {
        in.clear();
        in.seekg(here);
        in.clear();
        return false;
    }
    size = static_cast<std::uint64_t>(end - here);
    return true;
}

// ---- SFTP -----------------------------------------------------------------------------------

class sftp_session_t final : public session_t {
public:
    void send_file(std::istream& in, const std::string& remote_path) override
    {
        begin_step("sending " + remote_path, limits().transfer);
        auto file = open(remote_path, LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC, 0644);
        char buffer[chunk_size * 8];
        while (in) {
            in.read(buffer, sizeof buffer);
            std::size_t left = static_cast<std::size_t>(in.gcount());
            const char* p = buffer;
            while (left > 0) {
                const ssize_t n = impl_->retry([&] { return libssh2_sftp_write(file->get(), p, left); });
                if (n <= 0)
                    sftp_fail("Unable to write file with SFTP");
                p += n;
                left -= static_cast<std::size_t>(n);
            }
        }
        if (in.bad())
            throw error_t("Unable to read the file to send");
        if (file->close() != 0)
            sftp_fail("Unable to write file with SFTP", remote_path);
    }

    void receive_file(std::ostream& out, const std::string& remote_path) override
    {
        begin_step("receiving " + remote_path, limits().transfer);
        auto file = open(remote_path, LIBSSH2_FXF_READ, 0);
        const std::uint64_t cap = limits().received_file_bytes;
        // The size the server tells (none, or 0, for a device or a pipe) refuses a large file
        // before any byte; the count refuses one that grows or says less than it holds.
        LIBSSH2_SFTP_ATTRIBUTES attrs{};
        if (impl_->retry([&] { return libssh2_sftp_fstat_ex(file->get(), &attrs, 0); }) == 0 &&
            (attrs.flags & LIBSSH2_SFTP_ATTR_SIZE) && attrs.filesize > cap)
            refuse_received(remote_path, cap);
        char buffer[chunk_size * 8];
        for (std::uint64_t received = 0;;) {
            const ssize_t n = impl_->retry([&] { return libssh2_sftp_read(file->get(), buffer, sizeof buffer); });
            if (n < 0)
                sftp_fail("Unable to read file with SFTP");
            if (n == 0)
                break;
            received += static_cast<std::uint64_t>(n);
            if (received > cap)
                refuse_received(remote_path, cap);
            out.write(buffer, n);
        }
        if (!out)
            throw error_t("Unable to write the received file");
        file->close();
    }

    void remove_file(const std::string& remote_path) override
    {
        begin_step("removing " + remote_path, limits().command);
        if (impl_->retry([&] {
                return libssh2_sftp_unlink_ex(sftp(), remote_path.c_str(), static_cast<unsigned>(remote_path.size()));
            }) != 0)
            sftp_fail("Unable to remove SFTP file", remote_path);
    }

    void list_files(const std::string& folder, std::vector<file_entry_t>& out) override
    {
        begin_step("the listing of " + folder, limits().command);
        LIBSSH2_SFTP_HANDLE* dir = impl_->retry_object([&] {
            return libssh2_sftp_open_ex(sftp(), folder.c_str(), static_cast<unsigned>(folder.size()), 0, 0,
                                        LIBSSH2_SFTP_OPENDIR);
        });
        if (!dir)
            sftp_fail("Unable to open folder with SFTP", folder);
        impl_t::held_t<LIBSSH2_SFTP_HANDLE> held(*impl_, dir, libssh2_sftp_close_handle);
        char name[1024];
        for (std::size_t seen = 0;;) {
            LIBSSH2_SFTP_ATTRIBUTES attrs{};
            const int n =
                impl_->retry([&] { return libssh2_sftp_readdir_ex(dir, name, sizeof name, nullptr, 0, &attrs); });
            if (n < 0)
                sftp_fail("Unable to read folder with SFTP");
            if (n == 0)
                break;
            count_listing_entry(seen, folder);
            if (name[0] == '.')
                continue;
            if ((attrs.flags & LIBSSH2_SFTP_ATTR_SIZE) && attrs.filesize == 0)
                continue;
            if ((attrs.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS) && !LIBSSH2_SFTP_S_ISREG(attrs.permissions))
                continue;
            out.push_back({std::string(name, static_cast<std::size_t>(n)),
                           static_cast<std::uint32_t>(attrs.flags & LIBSSH2_SFTP_ATTR_ACMODTIME ? attrs.mtime : 0)});
        }
        held.close();
    }

protected:
    void on_connected() override
    {
        sftp_ = impl_->retry_object([this] { return libssh2_sftp_init(impl_->session); });
        if (!sftp_)
            fail("Unable to init SFTP session");
    }
    void on_disconnect() override
    {
        if (sftp_)
            impl_->finish([this] { return libssh2_sftp_shutdown(sftp_); });
        sftp_ = nullptr;
    }

private:
    using handle_t = std::unique_ptr<impl_t::held_t<LIBSSH2_SFTP_HANDLE>>;

    const limits_t& limits() const { return impl_->limits; }
    void begin_step(std::string step, std::chrono::milliseconds bound)
    {
        sftp();
        impl_->begin(std::move(step), bound, limits().silence);
    }

    LIBSSH2_SFTP* sftp() const
    {
        impl_->usable();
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
        if (code == LIBSSH2_FX_OK || impl_->stop != impl_t::stop_e::none_e)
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
        LIBSSH2_SFTP_HANDLE* h = impl_->retry_object([&] {
            return libssh2_sftp_open_ex(sftp(), path.c_str(), static_cast<unsigned>(path.size()), flags, mode,
                                        LIBSSH2_SFTP_OPENFILE);
        });
        if (!h)
            sftp_fail("Unable to open file with SFTP", path, (flags & LIBSSH2_FXF_CREAT) != 0);
        return std::make_unique<impl_t::held_t<LIBSSH2_SFTP_HANDLE>>(*impl_, h, libssh2_sftp_close_handle);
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
        // The copy protocol announces the size first: a stream that can be sought (a file)
        // tells it and is sent as it is read; any other is read whole first.
        std::string data;
        std::uint64_t size = 0;
        const bool streamed = stream_size(in, size);
        if (!streamed) {
            data = read_all(in);
            if (in.bad())
                throw error_t("Unable to read the file to send");
            size = data.size();
        }
        begin_step("sending " + remote_path, impl_->limits.transfer);
        LIBSSH2_CHANNEL* channel = impl_->retry_object([&] {
            return libssh2_scp_send64(impl_->session, remote_path.c_str(), 0755, static_cast<libssh2_int64_t>(size),
                                      0, 0);
        });
        if (!channel)
            fail("Unable to send file with SCP");
        impl_t::held_t<LIBSSH2_CHANNEL> held(*impl_, channel, libssh2_channel_free);
        char buffer[chunk_size * 8];
        std::uint64_t left = size;
        std::size_t taken = 0; // of `data`
        while (left > 0) {
            std::size_t piece = left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
            const char* p = data.data() + taken;
            if (streamed) {
                in.read(buffer, static_cast<std::streamsize>(piece));
                if (static_cast<std::size_t>(in.gcount()) != piece)
                    throw error_t("Unable to read the file to send");
                p = buffer;
            } else {
                taken += piece;
            }
            while (piece > 0) {
                const ssize_t n = impl_->retry([&] { return libssh2_channel_write(channel, p, piece); });
                if (n <= 0)
                    fail("Unable to send file with SCP");
                p += n;
                piece -= static_cast<std::size_t>(n);
                left -= static_cast<std::uint64_t>(n);
            }
        }
        // The copy protocol ends a file with a zero byte; without it the remote end reports
        // a lost connection.
        if (impl_->retry([&] { return libssh2_channel_write(channel, "", 1); }) != 1 ||
            impl_->retry([&] { return libssh2_channel_send_eof(channel); }) != 0 ||
            impl_->retry([&] { return libssh2_channel_wait_eof(channel); }) != 0)
            fail("Unable to send file with SCP");
        impl_->retry([&] { return libssh2_channel_close(channel); });
        impl_->retry([&] { return libssh2_channel_wait_closed(channel); });
        // The remote end's status tells whether the file was written in full.
        if (libssh2_channel_get_exit_status(channel) != 0)
            fail("Unable to send file with SCP");
        held.close();
        debug_line_t line;
        line.put_ascii("SCP write of ");
        line.put_ascii(remote_path.c_str());
        line.put_ascii(" done");
        line.end_line();
    }

    void receive_file(std::ostream& out, const std::string& remote_path) override
    {
        begin_step("receiving " + remote_path, impl_->limits.transfer);
        libssh2_struct_stat info{};
        LIBSSH2_CHANNEL* channel = impl_->retry_object(
            [&] { return libssh2_scp_recv2(impl_->session, remote_path.c_str(), &info); });
        if (!channel)
            fail("Unable to receive file with SCP");
        impl_t::held_t<LIBSSH2_CHANNEL> held(*impl_, channel, libssh2_channel_free);
        if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > impl_->limits.received_file_bytes) {
            // The remote end sends the whole file whatever is read: the connection goes.
            impl_->abandon();
            refuse_received(remote_path, impl_->limits.received_file_bytes);
        }
        char buffer[chunk_size * 8];
        auto left = static_cast<std::uint64_t>(info.st_size);
        while (left > 0) {
            const std::size_t want = left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
            const ssize_t n = impl_->retry([&] { return libssh2_channel_read(channel, buffer, want); });
            if (n <= 0)
                fail("Unable to receive file with SCP");
            out.write(buffer, n);
            left -= static_cast<std::uint64_t>(n);
        }
        if (!out)
            throw error_t("Unable to write the received file");
        held.close();
    }

    void remove_file(const std::string& remote_path) override
    {
        exec_result_t result;
        if (!exec("rm -f -- " + shell_quote(remote_path), result, "removing " + remote_path))
            fail("Cannot open channel");
        if (result.exit_code != 0)
            throw error_t("Unable to remove file " + remote_path);
    }

    // "ls -tr" of the folder, oldest first; the times are not known (0).
    void list_files(const std::string& folder, std::vector<file_entry_t>& out) override
    {
        exec_result_t result;
        if (!exec("ls -tr " + shell_quote(folder), result, "the listing of " + folder))
            fail("Cannot open channel");
        const std::string& text = result.output;
        std::size_t start = 0;
        std::size_t seen = 0;
        while (start <= text.size()) {
            std::size_t end = text.find_first_of("\t\n", start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start) {
                count_listing_entry(seen, folder);
                out.push_back({text.substr(start, end - start), 0});
            }
            start = end + 1;
        }
    }

    ~scp_session_t() override { disconnect(); }

private:
    void begin_step(std::string step, std::chrono::milliseconds bound)
    {
        impl_->usable();
        impl_->begin(std::move(step), bound, impl_->limits.silence);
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
