// The remote console against OpenSSH's sshd started on 127.0.0.1 by the test, with the
// headless window makers and a headless main window.
#include "views/remote_console.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/core/doc_fixture.hpp"
#include "common/shell/main_window_fixture.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "shell/settings.hpp"
#include "views/aspect_ip.hpp"
#include "views/host_key_prompt.hpp"

namespace {

using namespace std::chrono_literals;
using gui::headless::widget_kind_e;
using gui::headless::window_t;

const std::wstring product = L"Lumo/Zefra";

// Established TCP connections of this machine to the port (the client side of a session).
int connections_to(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // header
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "01" && std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16) == port)
            ++count;
    }
    return count;
}

class ip_node_t : public plant::node_named_t, public plant::aspect_ip_t {
public:
    ip_node_t(std::string address) : node_named_t(L"panel", nullptr), address_(std::move(address)) {}
    std::string get_ip_address() const override { return address_; }

private:
    std::string address_;
};

class console_test : public test::sshd_suite_t<shell_test::main_window_fixture> {
protected:
    void SetUp() override
    {
        main_window_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        saved_debug_level_ = opt::debug_level.value;
        previous_prompt_ = gui::install_host_key_prompt();
        start();
        cfg::set_device_setting(gui::console_user_setting, from_utf8(server_->user()));
        cfg::set_device_secret(gui::console_password_setting, from_utf8(server_->password()));
        cfg::set_device_setting(gui::console_port_setting, std::to_wstring(server_->port()));
        trust_server(true);
        document_ = std::make_shared<test::test_document_t>();
    }

    void TearDown() override
    {
        if (server_) {
            document_.reset();
            env_->pump();
            ssh2::set_host_key_prompt(previous_prompt_);
            opt::debug_level.value = saved_debug_level_;
        }
        main_window_fixture::TearDown();
    }

    void trust_server(bool trusted)
    {
        const std::string path = ssh2::default_known_hosts_path();
        std::filesystem::remove(path);
        if (trusted)
            std::ofstream(path) << "[127.0.0.1]:" << server_->port() << " " << server_->host_key_line() << "\n";
    }

    std::uint32_t add_node(boost::shared_ptr<plant::vertex_data_t> data)
    {
        return document_->plant_.get_vertex_id(document_->plant_.add_vertex(std::move(data)));
    }

    // Opens a console on a node at 127.0.0.1; its window.
    window_t& open()
    {
        const std::uint32_t id = add_node(boost::make_shared<ip_node_t>("127.0.0.1"));
        EXPECT_EQ(gui::open_remote_console(document_, id), 1);
        console_ = std::dynamic_pointer_cast<gui::console_dialog_t>(document_->get_views().back());
        EXPECT_TRUE(console_);
        return dynamic_cast<window_t&>(console_->factory());
    }

    bool wait(const std::function<bool()>& done) { return env_->pump_until(done, 15s); }
    bool wait_connected(window_t& w) { return wait([&] { return w.title() == product + L" "; }); }
    std::wstring output(window_t& w) { return w.nth(widget_kind_e::memo_e, 0).text(); }

    std::shared_ptr<test::test_document_t> document_;
    std::shared_ptr<gui::console_dialog_t> console_;
    int saved_debug_level_ = 0;
    ssh2::host_key_prompt_t previous_prompt_;
};

TEST_F(console_test, a_listed_command_runs_on_run_only_and_appends_its_prompt_and_output)
{
    window_t& w = open();
    EXPECT_EQ(w.kind(), gui::headless::window_kind_e::modeless_dialog_e);
    EXPECT_EQ(document_->get_active_view(), nullptr) << "a nameless view never becomes the active one";
    EXPECT_EQ(w.widgets_of(widget_kind_e::memo_e).size(), 1u) << "no command line at debug level 0";
    ASSERT_TRUE(wait_connected(w)) << w.title();

    auto& list = w.combo_at(0);
    EXPECT_EQ(list.entry_texts(), (std::vector<std::wstring>{L"Restart the machine", L"Uptime", L"Info"}));
    ASSERT_TRUE(list.pick(L"Uptime"));
    env_->pump();
    EXPECT_EQ(output(w), L"") << "picking an entry runs nothing";

    ASSERT_TRUE(w.button(L"Run").click());
    const std::wstring prompt = from_utf8(server_->user()) + L"@127.0.0.1> uptime\n";
    EXPECT_EQ(output(w), prompt) << "the prompt line comes at once";
    ASSERT_TRUE(wait([&] { return output(w).find(L"load average") != std::wstring::npos; })) << output(w);
    EXPECT_EQ(output(w).rfind(prompt, 0), 0u);
    EXPECT_TRUE(wait([&] { return w.title() == product + L" "; }));
}

TEST_F(console_test, the_command_line_sends_its_text_without_a_leading_line_feed_and_clears)
{
    opt::debug_level.value = 1;
    window_t& w = open();
    ASSERT_EQ(w.widgets_of(widget_kind_e::memo_e).size(), 2u);
    auto& line = dynamic_cast<gui::headless::fake_edit_t&>(w.nth(widget_kind_e::memo_e, 1));
    const std::wstring at = from_utf8(server_->user()) + L"@127.0.0.1> ";
    struct row_t {
        std::wstring typed;
        std::wstring sent;
        std::wstring output;
    };
    std::wstring expected;
    // Typed while the first connection is still on its way: it waits for it.
    for (const row_t& row : {row_t{L"echo one", L"echo one", L"one\n"}, row_t{L"\necho two", L"echo two", L"two\n"},
                             row_t{L"printf '%s' \"\u00e9\U0001F600\"", L"printf '%s' \"\u00e9\U0001F600\"",
                                   L"\u00e9\U0001F600"}}) {
        ASSERT_TRUE(line.type(row.typed));
        ASSERT_TRUE(line.press_enter());
        EXPECT_EQ(line.text(), L"") << "the field is cleared";
        expected += at + row.sent + L"\n";
        EXPECT_EQ(output(w), expected);
        expected += row.output;
        ASSERT_TRUE(wait([&] { return output(w) == expected; })) << output(w);
    }
}

TEST_F(console_test, a_refused_password_asks_for_one_and_the_password_is_never_shown_or_traced)
{
    const std::string trace_file = root_ + "/trace.txt";
    const bool was_tracing = is_trace_enabled();
    set_debug_file(trace_file);
    set_trace_enabled(true);
    const std::wstring wrong = L"wrong-\u00e9-password";
    cfg::set_device_secret(gui::console_password_setting, wrong);

    std::vector<std::wstring> prompt_labels;
    env_->on_modal([&](window_t& dialog) {
        for (auto* label : dialog.widgets_of(widget_kind_e::label_e))
            prompt_labels.push_back(label->text());
        dialog.edit_at(0).type(from_utf8(server_->password()));
        dialog.button(L"Ok").click();
    });
    window_t& w = open();
    std::vector<std::wstring> titles;
    ASSERT_TRUE(wait([&] {
        if (titles.empty() || titles.back() != w.title())
            titles.push_back(w.title());
        return env_->pending_scripts() == 0 && w.title() == product + L" ";
    })) << w.title();
    EXPECT_EQ(prompt_labels, std::vector<std::wstring>{L"Enter password"});

    auto& list = w.combo_at(0);
    ASSERT_TRUE(list.pick(1));
    ASSERT_TRUE(w.button(L"Run").click());
    ASSERT_TRUE(wait([&] { return output(w).find(L"load average") != std::wstring::npos; }));
    set_trace_enabled(was_tracing);
    set_debug_file("");

    const std::wstring right = from_utf8(server_->password());
    std::wstring everything = output(w) + from_utf8(shell_test::read_bytes(trace_file));
    for (const auto& t : titles)
        everything += t;
    for (const auto& m : env_->messages())
        everything += m.text + m.caption;
    for (const std::wstring& secret : {wrong, right})
        EXPECT_EQ(everything.find(secret), std::wstring::npos);
    const std::string settings = shell_test::read_bytes(to_utf8(cfg::get_device_settings_file()));
    EXPECT_EQ(settings.find(to_utf8(wrong)), std::string::npos) << "stored encrypted";
    EXPECT_EQ(shell_test::mode_of(to_utf8(cfg::get_device_settings_file())), 0600u);
}

TEST_F(console_test, cancelling_the_password_prompt_closes_the_console_and_releases_it)
{
    cfg::set_device_secret(gui::console_password_setting, L"not-the-password");
    bool asked = false;
    env_->on_modal([&](window_t& dialog) {
        asked = true;
        dialog.button(L"Cancel").click();
    });
    window_t& w = open();
    std::weak_ptr<gui::console_dialog_t> weak = console_;
    console_.reset();
    ASSERT_TRUE(wait([&] { return weak.expired(); })) << "the document lets the console go";
    EXPECT_TRUE(asked);
    EXPECT_TRUE(document_->get_views().empty());
    (void)w;
}

TEST_F(console_test, an_unknown_host_key_is_asked_about_and_only_a_trusted_key_connects)
{
    int modals = 0;
    env_->on_every_modal([&](window_t& dialog) {
        ++modals;
        dialog.request_close();
    });
    const std::string known_hosts = ssh2::default_known_hosts_path();
    for (const bool trust : {false, true}) {
        SCOPED_TRACE(trust ? "trusted" : "refused");
        trust_server(false);
        env_->clear_messages();
        env_->answer_next(trust ? mb_result_yes_e : mb_result_no_e);
        modals = 0;
        window_t& w = open();
        std::weak_ptr<gui::console_dialog_t> weak = console_;
        console_.reset();
        if (trust) {
            ASSERT_TRUE(wait_connected(w)) << w.title() << " " << output(w);
            EXPECT_EQ(modals, 0);
        } else {
            // Refused: the attempt failed, the prompt offered another, its Cancel closed the console.
            ASSERT_TRUE(wait([&] { return weak.expired(); }));
            EXPECT_EQ(modals, 1);
        }
        ASSERT_EQ(env_->messages().size(), 1u);
        EXPECT_NE(env_->messages()[0].text.find(from_utf8(server_->host_key_fingerprint())), std::wstring::npos);
        EXPECT_EQ(shell_test::read_bytes(known_hosts).find(server_->host_key_line().substr(12, 30)) != std::string::npos,
                  trust)
            << "only a trusted key is stored";
        if (trust)
            ASSERT_TRUE(w.request_close());
        EXPECT_TRUE(wait([&] { return document_->get_views().empty(); }));
    }
}

// Whatever makes an attempt fail (here nothing listens on the port), the output names the
// device and the cause, the title says "Connection failed." and the password prompt offers a
// new attempt with a fresh session; a command without a connected session fails silently; the
// prompt's Cancel closes the console.
TEST_F(console_test, a_failed_connection_names_its_cause_and_asks_for_a_new_attempt)
{
    const std::wstring failed = L"Connection failed. 127.0.0.1: ";
    cfg::set_device_setting(gui::console_port_setting, std::to_wstring(test::free_loopback_port()));
    window_t* console = nullptr;
    std::vector<std::wstring> seen; // the console's output and title at each prompt
    env_->on_every_modal([&](window_t& dialog) {
        seen.push_back(output(*console) + L"|" + console->title());
        if (seen.size() == 1) {
            dialog.edit_at(0).type(L"another-password");
            dialog.button(L"Ok").click();
            return;
        }
        // Asked again after the second attempt: a command now has no session to run on.
        const std::wstring before = output(*console);
        ASSERT_TRUE(console->combo_at(0).pick(L"Uptime"));
        ASSERT_TRUE(console->button(L"Run").click());
        const std::wstring with_prompt = before + from_utf8(server_->user()) + L"@127.0.0.1> uptime\n";
        EXPECT_EQ(output(*console), with_prompt);
        EXPECT_TRUE(wait([&] { return console->title() == product + L" executing...uptime"; })) << console->title();
        env_->pump();
        EXPECT_EQ(output(*console), with_prompt);
        dialog.button(L"Cancel").click();
    });
    console = &open();
    std::weak_ptr<gui::console_dialog_t> weak = console_;
    console_.reset();
    ASSERT_TRUE(wait([&] { return weak.expired(); })) << "the second prompt's Cancel closes the console";
    EXPECT_TRUE(document_->get_views().empty());
    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const std::wstring& at = seen[i];
        EXPECT_NE(at.find(L"failed to connect"), std::wstring::npos) << at;
        EXPECT_NE(at.find(L"|" + product + L" Connection failed."), std::wstring::npos) << at;
        int count = 0;
        for (std::size_t pos = at.find(failed); pos != std::wstring::npos; pos = at.find(failed, pos + 1))
            ++count;
        EXPECT_EQ(count, static_cast<int>(i + 1)) << "one attempt per accepted password: " << at;
    }
}

TEST_F(console_test, restarting_the_device_needs_a_confirmation)
{
    window_t& w = open();
    ASSERT_TRUE(wait_connected(w));
    const std::string marker = server_->home() + "/reboot";
    std::filesystem::remove(marker);
    const std::wstring prompt = from_utf8(server_->user()) + L"@127.0.0.1> rm -f reboot; touch reboot\n";
    for (const int answer : {mb_result_no_e, mb_result_yes_e}) {
        env_->clear_messages();
        env_->answer_next(answer);
        ASSERT_TRUE(w.combo_at(0).pick(L"Restart the machine"));
        ASSERT_TRUE(w.button(L"Run").click());
        ASSERT_EQ(env_->messages().size(), 1u);
        EXPECT_NE(env_->messages()[0].text.find(L"127.0.0.1"), std::wstring::npos);
        if (answer == mb_result_no_e) {
            env_->pump();
            EXPECT_EQ(output(w), L"");
        } else {
            EXPECT_EQ(output(w), prompt);
            ASSERT_TRUE(wait([&] { return std::filesystem::exists(marker); }));
        }
    }
}

TEST_F(console_test, closing_removes_the_view_and_releasing_the_document_first_closes_the_window)
{
    // Closed by the user: the view leaves the document when the main window runs its jobs.
    window_t& w = open();
    ASSERT_TRUE(wait_connected(w));
    EXPECT_EQ(connections_to(server_->port()), 1);
    std::weak_ptr<gui::console_dialog_t> weak = console_;
    console_.reset();
    ASSERT_TRUE(w.request_close());
    EXPECT_FALSE(weak.expired()) << "not from inside its own close handler";
    // The session is closed with the window, before the console goes.
    for (int i = 0; i < 100 && connections_to(server_->port()) > 0; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(connections_to(server_->port()), 0);
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(wait([&] { return weak.expired(); }));
    EXPECT_TRUE(document_->get_views().empty());

    // The document goes while a console window is open: the window closes with it.
    window_t& second = open();
    ASSERT_TRUE(wait_connected(second));
    weak = console_;
    console_.reset();
    bool closed_before = second.is_closed();
    std::uint64_t windows = env_->windows().size();
    document_.reset();
    EXPECT_FALSE(closed_before);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(env_->windows().size(), windows - 1) << "the window went with the console";
}

// Refused before any window or connection: no server needed.
TEST(open_remote_console, only_a_node_with_an_ip_address_opens_a_console)
{
    gui::headless::environment_t env;
    auto document = std::make_shared<test::test_document_t>();
    auto add = [&](boost::shared_ptr<plant::vertex_data_t> data) {
        return document->plant_.get_vertex_id(document->plant_.add_vertex(std::move(data)));
    };
    struct row_t {
        const char* name;
        std::uint32_t id;
    };
    for (const row_t& row : {row_t{"no such vertex", 9999},
                             row_t{"no IP capability", add(boost::make_shared<plant::node_named_t>(L"x", nullptr))},
                             row_t{"empty address", add(boost::make_shared<ip_node_t>(""))}}) {
        EXPECT_EQ(gui::open_remote_console(document, row.id), 0) << row.name;
    }
    EXPECT_EQ(gui::open_remote_console(nullptr, 1), 0);
    EXPECT_TRUE(env.windows().empty());
    EXPECT_TRUE(document->get_views().empty());
}

} // namespace
