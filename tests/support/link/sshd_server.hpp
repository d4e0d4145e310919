#pragma once
// OpenSSH's sshd started on 127.0.0.1 for tests: its own config file and ed25519 host key in
// a temporary folder, `Subsystem sftp internal-sftp`, and a test account with a random
// password whose home folder is "/home/" + the account's name, as on the devices (the
// backup folder "backup" in it is made too). Creating the account needs root; `start`
// explains why it could not run otherwise, and the test skips with that text.
//
// The same server answers on 127.0.0.2 (`call_server_address`) as a second device, a call
// server: same port, account and host key, but its SFTP sessions start in a folder of its
// own, so relative names (its "features.xml") are not the first device's. On 127.0.0.3
// (`endless_listing_address`) it is a hostile device: a stand-in SFTP server whose folder
// listings never end.
#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>

namespace test {

class sshd_server_t {
public:
    // The running server, or null with the reason in `why_not`.
    static std::unique_ptr<sshd_server_t> start(std::string& why_not);
    ~sshd_server_t();
    sshd_server_t(const sshd_server_t&) = delete;
    sshd_server_t& operator=(const sshd_server_t&) = delete;

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // The account's home folder (a relative remote path lands here).
    const std::string& home() const { return home_; }
    // A private scratch folder beside the server's files.
    std::string scratch() const { return folder_ + "/scratch"; }
    // The host key's public line: "ssh-ed25519 AAAA...".
    std::string host_key_line() const;
    // The host key's fingerprint as `ssh-keygen -l` prints it ("SHA256:...").
    std::string host_key_fingerprint() const;
    // The public line of a new ed25519 key that the server does not have.
    std::string other_key_line() const;

    // ---- the devices' files ----
    // The backup folder in the home ("backup", owned by the account).
    std::string backup_folder() const { return home_ + "/backup"; }
    // Writes "features.xml" into the home, naming each feature as an empty element
    // ("serverless" gives "<serverless/>"), or removes it.
    void write_features(const std::vector<std::string>& features) const;
    void remove_features() const;

    // Whether a remote copy of this account's ("scp -t ... NAME" into the home, or "scp -f ...
    // NAME" out of it with `flag` "-pf") runs, waiting or working. Copies of other servers (tests
    // running beside this one) do not count.
    bool copy_runs(const std::string& name, const char* flag = "-t") const;

    // The second device (a call server) and its files.
    static constexpr const char* call_server_address = "127.0.0.2";
    // The folder where its SFTP sessions start.
    std::string call_server_home() const { return folder_ + "/call_server"; }
    void write_call_server_features(const std::vector<std::string>& features) const;

    // The hostile device: same port, account and host key; every SFTP listing there goes on
    // without end (names arrive in pieces, never the end of the folder).
    static constexpr const char* endless_listing_address = "127.0.0.3";

    // ---- switches ----
    // On: the account's password becomes another random one, so `password()` is refused;
    // off: `password()` again.
    void refuse_password(bool on);
    // Off: the home belongs to root and has no write bits, so nothing new can be copied
    // into it (files already there stay); on: the account's again.
    void set_home_writable(bool writable);
    // A new host key (the server restarts on the same port); `host_key_line` gives the
    // new one. False when the server did not come back (see the log).
    bool regenerate_host_key();
    // Stops the server (nothing listens on the port) and starts it again on the same port.
    void stop();
    bool restart();

private:
    sshd_server_t() = default;
    bool launch(std::string& why_not);
    // Writes the config for `port_` and starts sshd; true once both addresses answer.
    bool run_daemon();
    std::string log_text() const;

    std::string folder_;
    std::string home_;
    std::string user_;
    std::string password_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool account_made_ = false;
};

// One server for the tests of a GoogleTest suite: the suite's fixture derives from
// sshd_suite_t<its own base fixture>. The server starts before the suite's first test and
// stops after its last; when it could not start, `server_` is null and `why_not_` tells why
// (the fixture's SetUp skips with it).
template <class Base>
class sshd_suite_t : public Base {
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        server_ = sshd_server_t::start(why_not_).release();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        Base::TearDownTestSuite();
    }

    static inline sshd_server_t* server_ = nullptr;
    static inline std::string why_not_;
};

// Points the devices' service-account settings ("console-user", "console-password",
// "console-port") at the server's test account.
void use_as_service_account(const sshd_server_t& server);
// Makes the server's host key (or `key_line`) the only entry of the user's known-hosts file.
void trust_host_key(const sshd_server_t& server, const std::string& key_line = {});

// A TCP port on 127.0.0.1 that was free a moment ago (bound to port 0 and closed).
int free_loopback_port();

// Runs a program (argument vector, no shell) with `input` on its standard input; its
// standard output goes to `output` when given. Returns the exit status, -1 when it did not
// run or was killed.
int run_program(const std::vector<std::string>& argv, const std::string& input = {}, std::string* output = nullptr);

} // namespace test
