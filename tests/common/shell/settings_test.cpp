// Device settings, the configuration flags the link reads, and status messages.
#include "shell/settings.hpp"
#include "shell/status_msg.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "main_window_fixture.hpp"
#include "shell/encryption.hpp"

namespace {

using shell_test::mode_of;
using shell_test::read_bytes;
using shell_test::write_bytes;

class settings_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        cfg::get_config_store().reload();
    }
    std::string file() const { return to_utf8(cfg::get_device_settings_file()); }
};

TEST_F(settings_test, device_settings_default_until_set_and_keep_the_other_lines)
{
    EXPECT_EQ(cfg::get_device_setting(L"console-user", L"lumozefra"), L"lumozefra") << "no file";
    write_bytes(file(), "# service accounts\r\nconsole-user=first\nconsole-user=second\nother=x=y\n\n");
    EXPECT_EQ(cfg::get_device_setting(L"console-user", L"lumozefra"), L"first");
    EXPECT_EQ(cfg::get_device_setting(L"other", L""), L"x=y");
    EXPECT_EQ(cfg::get_device_setting(L"console", L"d"), L"d") << "a key that is a prefix of another";

    cfg::set_device_setting(L"console-user", L"service \u00e9");
    cfg::set_device_setting(L"console-port", L"2222");
    EXPECT_EQ(read_bytes(file()),
              "# service accounts\nconsole-user=service \xc3\xa9\nother=x=y\n\nconsole-port=2222\n");
    EXPECT_EQ(mode_of(file()), 0600u);

    for (const wchar_t* bad_key : {L"", L"a=b", L"a b", L"a\n"})
        EXPECT_THROW(cfg::set_device_setting(bad_key, L"v"), std::invalid_argument) << bad_key;
    EXPECT_THROW(cfg::set_device_setting(L"k", L"two\nlines"), std::invalid_argument);

    write_bytes(file(), std::string(70 * 1024, 'x') + "\nconsole-user=big\n");
    EXPECT_EQ(cfg::get_device_setting(L"console-user", L"lumozefra"), L"lumozefra") << "an oversized file is not read";
}

TEST_F(settings_test, secrets_are_stored_encrypted)
{
    EXPECT_EQ(cfg::get_device_secret(L"console-password", L"947580"), L"947580");
    const std::wstring secret = L"s3cr\u00e9t\U0001F511";
    cfg::set_device_secret(L"console-password", secret);
    EXPECT_EQ(cfg::get_device_secret(L"console-password", L"947580"), secret);
    const std::string on_disk = read_bytes(file());
    EXPECT_EQ(on_disk.find("s3cr"), std::string::npos);
    EXPECT_EQ(on_disk, "console-password=" + to_utf8(vfs::encrypt_text(secret)) + "\n");
}

TEST_F(settings_test, the_service_account_defaults_to_the_devices_own)
{
    EXPECT_EQ(cfg::get_service_user(), L"lumozefra");
    EXPECT_EQ(cfg::get_service_port(), 22);
    cfg::set_device_setting(L"console-user", L"installer");
    EXPECT_EQ(cfg::get_service_user(), L"installer");
    cfg::set_device_setting(L"console-user", L"");
    EXPECT_EQ(cfg::get_service_user(), L"lumozefra") << "an empty user counts as not set";

    const std::pair<const wchar_t*, int> ports[] = {
        {L"2222", 2222}, {L"1", 1}, {L"65535", 65535}, {L"0", 22}, {L"65536", 22}, {L"22x", 22}, {L"ssh", 22}, {L"", 22}};
    for (const auto& [text, port] : ports) {
        cfg::set_device_setting(L"console-port", text);
        EXPECT_EQ(cfg::get_service_port(), port) << "\"" << to_utf8(text) << "\"";
    }
}

TEST_F(settings_test, the_gateways_ports_default_to_8002_and_80)
{
    EXPECT_EQ(cfg::get_gateway_tcp_port(), 8002);
    EXPECT_EQ(cfg::get_gateway_http_port(), 80);
    const std::pair<const wchar_t*, int> ports[] = {{L"18002", 18002}, {L"0", -1}, {L"65536", -1}, {L"80x", -1}, {L"", -1}};
    for (const auto& [text, port] : ports) {
        cfg::set_device_setting(L"gateway-tcp-port", text);
        cfg::set_device_setting(L"gateway-http-port", text);
        EXPECT_EQ(cfg::get_gateway_tcp_port(), port < 0 ? 8002 : port) << "\"" << to_utf8(text) << "\"";
        EXPECT_EQ(cfg::get_gateway_http_port(), port < 0 ? 80 : port) << "\"" << to_utf8(text) << "\"";
    }
    EXPECT_EQ(cfg::get_service_port(), 22) << "each port has its own key";
}

TEST_F(settings_test, legacy_dusko_is_the_configuration_flag)
{
    for (const bool flag : {true, false}) {
        cfg::get_config()->legacy_dusko = flag;
        EXPECT_EQ(cfg::get_legacy_dusko(), flag);
    }
}

class status_msg_test : public shell_test::main_window_fixture {};

TEST_F(status_msg_test, the_text_goes_to_its_status_field_and_the_trace)
{
    start();
    const std::string trace_file = root_ + "/trace.txt";
    const bool was_tracing = is_trace_enabled();
    set_debug_file(trace_file);
    set_trace_enabled(true);
    status_msg_t(1) << L"Plant saved: " << L"a.quor-zefra";
    status_msg_t() << L"Ready";
    set_trace_enabled(was_tracing);
    set_debug_file("");
    env_->pump();
    EXPECT_EQ(frame_->status_bar->texts[1], L"Plant saved: a.quor-zefra");
    EXPECT_EQ(frame_->status_bar->texts[0], L"Ready");
    EXPECT_EQ(read_bytes(trace_file), "Plant saved: a.quor-zefra\nReady\n");
}

} // namespace
