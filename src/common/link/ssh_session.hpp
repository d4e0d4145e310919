#pragma once
// SSH client sessions on libssh2: password login, exec channels, and file transfers by SFTP
// or SCP. The server's host key is checked against the user's known-hosts file before any
// password is sent: a key seen for the first time is shown (its SHA-256 fingerprint) to the
// host-key prompt and stored only when accepted; a key that differs from the stored one is
// refused.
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
    static constexpr std::chrono::milliseconds default_timeout{4000};
    // The limit of each blocking step once connected (a read, a write, a channel opening).
    static constexpr std::chrono::milliseconds operation_timeout{120000};

    // New sessions, not connected, that transfer files by SFTP, respectively SCP.
    static std::unique_ptr<session_t> make_sftp();
    static std::unique_ptr<session_t> make_scp();

    virtual ~session_t();
    session_t(const session_t&) = delete;
    session_t& operator=(const session_t&) = delete;

    // Connects to port 22 of `host` (dotted IPv4 text) within 4 seconds, checks the host key,
    // and logs in with the password. Throws `pass_fail_exception_t` for a refused password,
    // `error_t` for every other failure.
    void connect(const std::string& host, const std::string& user, const std::string& password);
    // The same on another port with another connection time-out.
    void connect(const std::string& host, int port, const std::string& user, const std::string& password,
                 std::chrono::milliseconds timeout);
    bool is_connected() const;

    // The known-hosts file this session checks (default: `default_known_hosts_path`).
    void set_known_hosts_path(const std::string& path);

    // Runs `command` in a new "exec" channel and returns its standard output, or the text
    // "Cannot open channel\n" when no channel can be opened.
    std::string execute(const std::string& command);
    // The same with the exit code; throws when no channel can be opened.
    exec_result_t run(const std::string& command);

    // Writes the stream's bytes to the remote path, replacing a file of that name. A relative
    // path lands in the login's home folder.
    virtual void send_file(std::istream& in, const std::string& remote_path) = 0;
    // Copies the remote file into the stream.
    virtual void receive_file(std::ostream& out, const std::string& remote_path) = 0;
    virtual void remove_file(const std::string& remote_path) = 0;
    // Appends one entry per file of the folder.
    virtual void list_files(const std::string& folder, std::vector<file_entry_t>& out) = 0;

protected:
    session_t();
    struct impl_t;
    // Throws `error_t` with `what` followed by the library's last message.
    [[noreturn]] void fail(const std::string& what) const;
    // Called at the end of `connect`; SFTP sessions start their subsystem here.
    virtual void on_connected() {}
    // Called before the connection closes.
    virtual void on_disconnect() {}
    void disconnect();
    std::unique_ptr<impl_t> impl_;

private:
    // Runs the command and gathers its output; false when no channel could be opened.
    bool exec(const std::string& command, exec_result_t& result);
};

// `text` in single quotes for a POSIX shell, so that a remote command sees it as one word.
std::string shell_quote(const std::string& text);

} // namespace ssh2
