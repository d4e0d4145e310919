// The SCP sender against OpenSSH's sshd on 127.0.0.1: each block image replaces "capsa.bin"
// in the service account's home; what it cannot carry is never sent; failures stop the script
// with the session's text, and an address that is no plain IPv4 address connects nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/msg_box.hpp"
#include "common/panel_catalogue/ip_sshd_fixture.hpp"
#include "customisation/senders.hpp"
#include "customisation_support.hpp"

namespace {

using namespace customisation_test;

class scp_sender_test : public ip_sshd_test::ip_sshd_fixture_t {
protected:
    std::string capsa_path() const { return server_->home() + "/capsa.bin"; }
    void remove_capsa() { std::filesystem::remove(capsa_path()); }

    // Runs the script through an SCP sender to the address; the error text or "".
    std::string run(const std::string& script, const std::string& address = "127.0.0.1")
    {
        gui::parser_scp_sender_t sender(nullptr, 0,
                                        package({{L"script.txt", script}, {L"a.bin", "first image"},
                                                 {L"b.bin", std::string("second\0image", 12)}}),
                                        address);
        try {
            sender.cmd_file(L"script.txt", 0);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(scp_sender_test, each_image_replaces_capsa_bin_and_send_transmits_nothing)
{
    remove_capsa();
    EXPECT_EQ(run("(flash 0 \"a.bin\")(flush 64 \"b.bin\" 16)"), "");
    EXPECT_EQ(shell_test::read_bytes(capsa_path()), std::string("second\0image", 12));
    EXPECT_EQ(shell_test::mode_of(capsa_path()), 0755u);

    // Texts, erases and reads are queued, never carried; "send" gives 0.
    remove_capsa();
    std::vector<std::wstring> shown;
    auto saved = gui::set_message_box_hook([&](int, const std::wstring& text, const std::wstring&) {
        shown.push_back(text);
        return int(mb_result_ok_e);
    });
    EXPECT_EQ(run("(text 0 \"hello\")(erase 1 2)(read 0 4)(if (= 0 (send \"go\")) (message \"zero\"))"), "");
    gui::set_message_box_hook(saved);
    EXPECT_EQ(shown, std::vector<std::wstring>{L"zero"});
    EXPECT_FALSE(std::filesystem::exists(capsa_path()));
}

TEST_F(scp_sender_test, failures_stop_the_script_with_the_session_text)
{
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> undo;
        std::string address;
        std::string message;
    } cases[] = {
        {"refused password", [&] { server_->refuse_password(true); }, [&] { server_->refuse_password(false); },
         "127.0.0.1", "password check failed"},
        {"changed host key", [&] { trust_other_key(); }, [&] { trust_server(); }, "127.0.0.1", "has changed"},
        {"nothing listens", [] {}, [] {}, "127.0.0.9", "failed to connect"},
        {"not an address", [] {}, [] {}, "10.0.0.5; rm", "failed to connect!"},
        {"empty address", [] {}, [] {}, "", "failed to connect!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        remove_capsa();
        c.prepare();
        const std::string message = run("(flash 0 \"a.bin\")(message \"after\")", c.address);
        c.undo();
        // A refused address is refused here, before the session is asked to connect.
        if (c.message == "failed to connect!") {
            EXPECT_EQ(message, c.message);
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_FALSE(std::filesystem::exists(capsa_path()));
    }
}

} // namespace
