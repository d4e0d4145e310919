#pragma once
// SSH client sessions on libssh2: password login, exec channels, and file transfers by SFTP
// or SCP. The server's host key is checked against the user's known-hosts file before any
// password is sent: a key seen for the first time is shown (its SHA-256 fingerprint) to the
// host-key prompt and stored only when accepted; a key that differs from the stored one is
// refused.
//
// Every operation has an overall deadline, whatever the peer does: the login (handshake, and
// once the host key is settled the password and the subsystem's start), each file sent or
// received, and each listing, removal or command. The library runs without blocking on a
// non-blocking socket and the session waits for the socket itself, so a peer that trickles
// bytes (lines before its version line, an endless version line, a listing that never ends)
// cannot hold an operation past its bound. A peer silent for longer than the silence bound
// also ends the operation, and a cancel check (set_cancel) ends it within a fifth of a second.
// An operation ended so leaves the session closed; its message names the peer and the cause.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ssh2 {

// The server's key as the prompt sees it.
struct host_key_t {
    std::string host;        // "10.0.0.5", or "[10.0.0.5]:2222" away from port 22
    std::string type;        // "ssh-ed25519", "ecdsa-sha2-nistp256", ...
    std::string fingerprint; // "SHA256:" + unpadded base64, as OpenSSH prints it
};

// Asked on the connecting thread for a key the known-hosts file does not hold; true accepts
// (and stores) it. Without a prompt an unknown key is refused.
using host_key_prompt_t = std::function<bool(const host_key_t&)>;
// Installs the prompt; returns the previous one.
host_key_prompt_t set_host_key_prompt(host_key_prompt_t prompt);

// The default known-hosts file: "known_hosts" in the per-user common folder.
std::string default_known_hosts_path();

// Any failure of a session: the text names the step and carries the library's message.
class error_t : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation ended by the session's cancel check.
class cancelled_error_t : public error_t {
public:
    using error_t::error_t;
};

// The most entries a listing of either kind holds by default: every name the server sends
// counts ("." and ".." of an SFTP listing too).
constexpr std::size_t max_listing_entries = 100000;

// The bounds of a session's operations.
struct limits_t {
    // The handshake, and again the password check with the subsystem's start (the user's
    // answer to a host-key question is not counted).
    std::chrono::milliseconds login{30000};
    // Each file sent or received.
    std::chrono::milliseconds transfer{10 * 60 * 1000};
    // Each listing, removal or command.
    std::chrono::milliseconds command{120000};
    // The longest the peer may stay silent once logged in (during the login: the connection
    // time-out given to connect).
    std::chrono::milliseconds silence{120000};
    // The most entries a listing may hold, SFTP or SCP alike (max_listing_entries unless
    // changed), and the most output bytes of a command (an SCP listing is one).
    std::size_t listing_entries = max_listing_entries;
    std::size_t output_bytes = std::size_t(16) << 20;
    // The most bytes a received file may hold. The largest file the program fetches over SSH
    // is a plant backup from a call server or panel: a plant file (about 1 KiB per vertex, some
    // 50 MiB for 50,000 vertices), which the program would not open past 1 GiB
    // (plant::max_plant_file_bytes, the same number). The devices' "features.xml" lists go
    // into 64 KiB buffers of their readers' own.
    std::uint64_t received_file_bytes = std::uint64_t(1) << 30;
};

// While a scope lives, every operation of a session on its thread (connecting, a transfer, a
// listing, a command) also asks the scope's check, as it asks the session's own (set_cancel),
// and ends with `cancelled_error_t` once it turns true. A programming run holds one around
// each device's operation, so its Cancel reaches the sessions that operation opens, however
// deep. Scopes nest; each is asked.
class cancel_scope_t {
public:
    explicit cancel_scope_t(std::function<bool()> cancelled);
    ~cancel_scope_t();
    cancel_scope_t(const cancel_scope_t&) = delete;
    cancel_scope_t& operator=(const cancel_scope_t&) = delete;

    // True once an operation on this thread was ended by this scope's check (whether or not
    // the caller let its error through).
    bool ended_an_operation() const noexcept { return ended_; }

    // The innermost scope of the calling thread whose check is true, or null.
    static cancel_scope_t* cancelled_on_this_thread();
    void note_ended() noexcept { ended_ = true; }

private:
    std::function<bool()> cancelled_;
    cancel_scope_t* outer_;
    bool ended_ = false;
};

class session_t {
public:
    // The server refused the password; callers catch it to ask for the password again.
    class pass_fail_exception_t : public error_t {
    public:
        pass_fail_exception_t() : error_t("password check failed") {}
    };

    struct file_entry_t {
        std::string name;
        std::uint32_t modified = 0;
    };

    struct exec_result_t {
        std::string output; // standard output
        int exit_code = -1; // -1 when the server gave none
    };

    static constexpr int default_port = 22;
    // The TCP connection's time-out, also the longest silence of the peer during the login.
    static constexpr std::chrono::milliseconds default_timeout{4000};

    // The bounds new sessions start with (limits_t's own until changed; tests shorten them).
    // Returns the previous ones.
    static limits_t set_default_limits(const limits_t& limits);
    static limits_t default_limits();

    // New sessions, not connected, that transfer files by SFTP, respectively SCP.
    static std::unique_ptr<session_t> make_sftp();
    static std::unique_ptr<session_t> make_scp();

    virtual ~session_t();
    session_t(const session_t&) = delete;
    session_t& operator=(const session_t&) = delete;

    // Connects to port 22 of `host` (dotted IPv4 text) within 4 seconds, checks the host key,
    // and logs in with the password, within the login bound. Throws `pass_fail_exception_t` for a refused password,
    // `error_t` for every other failure.
    void connect(const std::string& host, const std::string& user, const std::string& password);
    // The same on another port with another connection time-out.
    void connect(const std::string& host, int port, const std::string& user, const std::string& password,
                 std::chrono::milliseconds timeout);
    bool is_connected() const;

    // The known-hosts file this session checks (default: `default_known_hosts_path`).
    void set_known_hosts_path(const std::string& path);
    // This session's bounds (before the operations they bound).
    void set_limits(const limits_t& limits);
    // Asked while an operation waits for the peer (at least five times a second, on the
    // operation's thread); true ends the operation with `cancelled_error_t`.
    void set_cancel(std::function<bool()> cancelled);

    // Runs `command` in a new "exec" channel and returns its standard output, or the text
    // "Cannot open channel\n" when no channel can be opened.
    std::string execute(const std::string& command);
    // The same with the exit code; throws when no channel can be opened.
    exec_result_t run(const std::string& command);

    // Writes the stream's bytes to the remote path, replacing a file of that name. A relative
    // path lands in the login's home folder.
    virtual void send_file(std::istream& in, const std::string& remote_path) = 0;
    // Copies the remote file into the stream. A file larger than the limits'
    // `received_file_bytes` is refused naming the peer, the file and the cap: before any byte
    // when its size is told first, otherwise once the bytes pass the cap (the stream then
    // holds a part, which the caller drops).
    virtual void receive_file(std::ostream& out, const std::string& remote_path) = 0;
    virtual void remove_file(const std::string& remote_path) = 0;
    // Appends one entry per file of the folder.
    virtual void list_files(const std::string& folder, std::vector<file_entry_t>& out) = 0;

protected:
    session_t();
    struct impl_t;
    // Throws `error_t` with `what` followed by the library's last message; for an operation
    // ended by its bounds or the cancel check, the error that says so.
    [[noreturn]] void fail(const std::string& what) const;
    // Counts one more entry of the listing of `folder`; throws `error_t` naming the peer,
    // the folder and the cap once the count passes the limits' `listing_entries`. Both kinds
    // of listing count through it.
    void count_listing_entry(std::size_t& seen, const std::string& folder) const;
    // Throws `error_t` for a remote file over the cap of received files, naming the peer,
    // the file and the cap.
    [[noreturn]] void refuse_received(const std::string& remote_path, std::uint64_t cap) const;
    // Called at the end of `connect`; SFTP sessions start their subsystem here.
    virtual void on_connected() {}
    // Called before the connection closes.
    virtual void on_disconnect() {}
    void disconnect();
    std::unique_ptr<impl_t> impl_;

    // Runs the command and gathers its output within the command bound, `step` naming it in
    // messages ("the listing of /x"); false when no channel could be opened.
    bool exec(const std::string& command, exec_result_t& result, const std::string& step);
};

// `text` in single quotes for a POSIX shell, so that a remote command sees it as one word.
std::string shell_quote(const std::string& text);

} // namespace ssh2
