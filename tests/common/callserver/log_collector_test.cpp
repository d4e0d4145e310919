// The log collector driven headless against HTTP servers on loopback addresses playing two
// Ossel gateways (127.0.0.2, 127.0.0.3) and call servers (127.0.0.4, 127.0.0.5): the files
// and their names, the report, the progress texts, cancelling, the folder checks and the
// "collect-logs" exit codes.
#include "callserver/log_collector.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "link/http_test_server.hpp"
#include "link/sshd_server.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"
#include "views/devices_view.hpp"

namespace {

using namespace std::chrono_literals;
using namespace ip_test;
namespace fs = std::filesystem;
using window_t = gui::headless::window_t;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> files_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The request line of each request.
std::vector<std::string> request_lines(const test::http_test_server_t& server)
{
    std::vector<std::string> lines;
    for (const std::string& request : server.requests())
        lines.push_back(request.substr(0, request.find("\r\n")));
    return lines;
}

struct log_collector_test : ::testing::Test {
    log_collector_test()
    {
        net::install_log_collector();
        env.set_modal_timeout(60s);
        saved_log_dir = cfg::get_config()->log_dir;
        cfg::get_config()->log_dir = from_utf8(temp.folder());
        fs::create_directories(folder);
    }
    ~log_collector_test() override { cfg::get_config()->log_dir = saved_log_dir; }

    vertex_handle_t add_gateway(const std::wstring& name, const std::wstring& ip)
    {
        return add_ip_node<plant::node_ossel_t>(document->plant_, plant::find_root_node(document->plant_),
                                                block_ossel_key, name, L"300001", ip);
    }
    // A call server's address is its identifier.
    vertex_handle_t add_server(const std::wstring& name, const std::wstring& ip)
    {
        return add_ip_node<plant::node_server_t>(document->plant_, plant::find_root_node(document->plant_),
                                                 server_sip_key, name, ip);
    }

    // Runs "collect-logs" on the document: the user types the folder, presses Start, waits
    // for the end and presses Close. Returns the exit code the run gives.
    int collect_to_the_end()
    {
        env.on_modal([this](window_t& dialog) {
            dialog.edit_at(0).type(from_utf8(folder.string()));
            ASSERT_TRUE(dialog.button(L"Start").click());
            EXPECT_TRUE(env.pump_until([&] { return dialog.button_at(2).text() == L"Close"; }, 30s))
                << to_utf8(dialog.describe());
            shown = dialog.describe();
            description = dynamic_cast<gui::headless::fake_label_t&>(dialog.label_at(0)).texts_;
            status = dynamic_cast<gui::headless::fake_label_t&>(dialog.label_at(1)).texts_;
            dialog.button_at(2).click();
        });
        return gui::main_window_services().run_log_collection(document);
    }

    std::string report() const { return read_file(folder / "report.log"); }

    layers_t layers;
    gui::headless::environment_t env;
    test::temp_folder_t temp;
    fs::path folder = fs::path(temp.folder()) / "logs";
    std::wstring saved_log_dir;
    std::shared_ptr<doc::document_t> document{doc::make_document_ossel(false)};
    test::restore_t<doc::devices_view_services_t> saved_view{doc::devices_view_services()};
    test::restore_t<gui::main_window_services_t> saved_main{gui::main_window_services()};
    test::restore_t<gui::window_commands_t> saved_main_commands{gui::main_window_commands()};
    std::wstring shown;
    std::vector<std::wstring> description;
    std::vector<std::wstring> status;
};

TEST_F(log_collector_test, gateways_then_servers_with_files_report_and_progress)
{
    test::http_test_server_t gateway("127.0.0.2"), server("127.0.0.4");
    // 127.0.0.3 has no server: its port is one nobody listens on.
    test::http_port_seam_t seam({&gateway, &server});
    const int nobody = test::free_loopback_port();
    auto seam_with_nobody = net::http_port_seam();
    net::http_port_seam() = [seam_with_nobody, nobody](const std::string& host) {
        return host == "127.0.0.3" ? nobody : seam_with_nobody(host);
    };
    gateway.put_ramdisk_file("ca_module.log", "module log");
    gateway.put_ramdisk_file("ca_module.log.1", "older module log");
    gateway.put_ramdisk_file("ossel.log", "ossel log");
    for (const char* kind : {"SYSTEM", "ASTERISK", "TOMCAT"})
        server.set_log_archive(kind, std::string("PK\x03\x04 ") + kind, 200ms);

    // The server comes first in the plant; the gateways are visited before it all the same.
    add_server(L"Server", L"127.0.0.4");
    add_gateway(L"Gateway \u00c9st", L"127.0.0.2");
    add_gateway(L"Gateway 2", L"127.0.0.3");

    EXPECT_EQ(collect_to_the_end(), 0);

    EXPECT_EQ(files_in(folder),
              (std::vector<std::string>{"127.0.0.2-ca_module.log", "127.0.0.2-ca_module.log.1", "127.0.0.2-ossel.log",
                                        "asterisk-Server.127.0.0.4.zip", "report.log", "system-Server.127.0.0.4.zip",
                                        "tomcat-Server.127.0.0.4.zip"}));
    EXPECT_EQ(read_file(folder / "127.0.0.2-ca_module.log.1"), "older module log");
    EXPECT_EQ(read_file(folder / "asterisk-Server.127.0.0.4.zip"), "PK\x03\x04 ASTERISK");

    // A refused generation moves on to the next log name.
    const auto lines = request_lines(gateway);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"GET /ramdisk/ca_module.log HTTP/1.0", "GET /ramdisk/ca_module.log.1 HTTP/1.0",
                                        "GET /ramdisk/ca_module.log.2 HTTP/1.0", "GET /ramdisk/ossel.log HTTP/1.0",
                                        "GET /ramdisk/ossel.log.1 HTTP/1.0", "GET /ramdisk/mongoose.log HTTP/1.0"}));
    EXPECT_EQ(lines.size(), 3u + 2u + 5u);
    EXPECT_EQ(request_lines(server),
              (std::vector<std::string>(3, "POST /Zefra-server/logDownload/LogDownloadServlet HTTP/1.0")));
    ASSERT_EQ(server.requests().size(), 3u) << report();
    EXPECT_NE(server.requests()[1].find("\r\n\r\nlog_type=ASTERISK_LOG"), std::string::npos);

    // The report in UTF-8 with CR LF; the unreachable gateway has one exception line.
    const std::string text = report();
    const std::string before_exception = "Downloading from Gateway \xC3\x89st\r\n"
                                         "\tDownloaded file ca_module.log\r\n"
                                         "\tDownloaded file ca_module.log.1\r\n"
                                         "\tDownloaded file ossel.log\r\n"
                                         "Downloading from Gateway 2\r\n"
                                         "Exception occourred: ";
    const std::string after_exception = "Downloading from Server\r\n"
                                        "\tRequesting SYSTEM\r\n"
                                        "\tRequesting ASTERISK\r\n"
                                        "\tRequesting TOMCAT\r\n";
    ASSERT_EQ(text.rfind(before_exception, 0), 0u) << text;
    const std::size_t exception_end = text.find("\r\n", before_exception.size());
    ASSERT_NE(exception_end, std::string::npos);
    EXPECT_EQ(text.substr(exception_end + 2), after_exception) << text;

    // Devices counted 1 to 3; the closing text shows 3 of 3, then the end texts.
    ASSERT_GE(description.size(), 4u);
    EXPECT_EQ(description[0], L"Connecting to Gateway \u00c9st (device 1 of 3)");
    EXPECT_NE(std::find(description.begin(), description.end(), L"Connecting to Gateway 2 (device 2 of 3)"),
              description.end());
    EXPECT_NE(std::find(description.begin(), description.end(), L"Donwloading tomcat from Server (device 3 of 3)"),
              description.end());
    EXPECT_EQ(description[description.size() - 2], L"Data collection terminated (device 3 of 3)");
    EXPECT_EQ(description.back(), L"Log collection terminated.");
    EXPECT_EQ(status.back(), L"Logs have been stored in:");
    EXPECT_NE(std::find(status.begin(), status.end(), L"Building file to download, please wait some minutes..."),
              status.end());

    // The folder is proposed next time.
    EXPECT_EQ(cfg::get_config()->log_dir, from_utf8(folder.string()));
}

TEST_F(log_collector_test, cancel_during_an_archive_deletes_it_and_closes_without_closing_texts)
{
    test::http_test_server_t first("127.0.0.4"), second("127.0.0.5");
    test::http_port_seam_t seam({&first, &second});
    // An archive that takes seconds to arrive.
    first.set_log_archive("SYSTEM", std::string(40000, 'z'), 0ms, 40, 100ms);
    second.set_log_archive("SYSTEM", "PK");
    add_server(L"Slow", L"127.0.0.4");
    add_server(L"Later", L"127.0.0.5");

    const fs::path archive = folder / "system-Slow.127.0.0.4.zip";
    bool seen_partial = false;
    env.on_modal([&](window_t& dialog) {
        dialog.edit_at(0).type(from_utf8(folder.string()));
        ASSERT_TRUE(dialog.button(L"Start").click());
        seen_partial = env.pump_until([&] { return fs::exists(archive) && fs::file_size(archive) > 0; }, 10s);
        ASSERT_TRUE(dialog.button(L"Cancel").click());
        status = dynamic_cast<gui::headless::fake_label_t&>(dialog.label_at(1)).texts_;
        EXPECT_FALSE(dialog.button(L"Cancel").enabled());
        description = dynamic_cast<gui::headless::fake_label_t&>(dialog.label_at(0)).texts_;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(gui::main_window_services().run_log_collection(document), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(env.timeouts(), 0);

    EXPECT_TRUE(seen_partial);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(first.requests().size(), 1u) << "no further kind requested";
    EXPECT_TRUE(second.requests().empty()) << "no later device visited";
    EXPECT_EQ(report(), "Downloading from Slow\r\n\tRequesting SYSTEM\r\n");
    EXPECT_EQ(status.back(), L"Please wait while closing current operation...");
    EXPECT_EQ(std::find(description.begin(), description.end(), L"Log collection terminated."), description.end());
}

TEST_F(log_collector_test, hostile_devices_are_cut_off_at_their_bounds_and_named)
{
    test::restore_t bounds(net::log_collector::limits(), net::log_collector::limits_t{256 * 1024, 512 * 1024, 1s});
    test::http_test_server_t chunked("127.0.0.2"), endless("127.0.0.3"), trickle("127.0.0.5"), server("127.0.0.4");
    test::http_port_seam_t seam({&chunked, &endless, &trickle, &server});
    chunked.set_raw_response("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "7\r\nline 1\n\r\n7\r\nline 2\n\r\n0\r\n\r\n");
    endless.set_endless_response("HTTP/1.0 200 OK\r\n\r\n", std::string(65536, 'e'), 0ms);
    trickle.set_endless_response("HTTP/1.0 200 OK\r\n\r\n", "t", 100ms);
    server.set_endless_response("HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n\r\n",
                                std::string(65536, 'z'), 0ms);
    add_gateway(L"Chunked", L"127.0.0.2");
    add_gateway(L"Endless", L"127.0.0.3");
    add_gateway(L"Trickle", L"127.0.0.5");
    add_server(L"Server", L"127.0.0.4");

    EXPECT_EQ(collect_to_the_end(), 0);

    // The chunked logs are stored decoded; nothing of the others is left.
    std::vector<std::string> expected{"report.log"};
    for (const char* log : net::log_collector::gateway_logs)
        for (const char* generation : net::log_collector::generations)
            expected.push_back(std::string("127.0.0.2-") + log + generation);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_in(folder), expected);
    EXPECT_EQ(read_file(folder / "127.0.0.2-plim.log.2"), "line 1\nline 2\n");

    std::string refusals;
    for (const char* log : net::log_collector::gateway_logs)
        refusals += std::string("\tFile ") + log + " refused: HTTP: The response of 127.0.0.3 is larger than 262144 bytes\r\n";
    const std::string text = report();
    EXPECT_NE(text.find("Downloading from Endless\r\n" + refusals + "Downloading from Trickle\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Downloading from Trickle\r\n\tFile ca_module.log refused: HTTP: No complete response from "
                        "127.0.0.5 within 1 s"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Downloading from Server\r\n\tRequesting SYSTEM\r\nException occourred: HTTP: The response "
                        "of 127.0.0.4 is larger than 524288 bytes\r\n"),
              std::string::npos)
        << text;
}

TEST_F(log_collector_test, cancel_during_a_trickled_gateway_file_deletes_it_and_skips_the_rest)
{
    // Without a working Cancel the file would end only at this deadline, and be named refused.
    test::restore_t bounds(net::log_collector::limits(),
                           net::log_collector::limits_t{net::log_collector::max_log_file_bytes,
                                                        net::log_collector::max_archive_bytes, 20s});
    test::http_test_server_t slow("127.0.0.2"), later("127.0.0.3");
    test::http_port_seam_t seam({&slow, &later});
    slow.set_endless_response("HTTP/1.0 200 OK\r\n\r\n", "t", 100ms);
    later.put_ramdisk_file("ca_module.log", "log");
    add_gateway(L"Slow", L"127.0.0.2");
    add_gateway(L"Later", L"127.0.0.3");

    const fs::path partial = folder / "127.0.0.2-ca_module.log";
    bool seen_partial = false;
    env.on_modal([&](window_t& dialog) {
        dialog.edit_at(0).type(from_utf8(folder.string()));
        ASSERT_TRUE(dialog.button(L"Start").click());
        seen_partial = env.pump_until([&] { return fs::exists(partial); }, 10s);
        ASSERT_TRUE(dialog.button(L"Cancel").click());
    });
    EXPECT_EQ(gui::main_window_services().run_log_collection(document), 1);
    EXPECT_EQ(env.timeouts(), 0);
    EXPECT_TRUE(seen_partial);
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"report.log"});
    EXPECT_EQ(slow.requests().size(), 1u) << "no further file requested";
    EXPECT_TRUE(later.requests().empty()) << "no later device visited";
    EXPECT_EQ(report(), "Downloading from Slow\r\n");
}

TEST_F(log_collector_test, plant_without_devices_gives_an_empty_report)
{
    EXPECT_EQ(collect_to_the_end(), 0);
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"report.log"});
    EXPECT_EQ(report(), "");
    ASSERT_EQ(description.size(), 2u);
    EXPECT_EQ(description[0], L"Data collection terminated (device 0 of 0)");
    EXPECT_EQ(description[1], L"Log collection terminated.");
}

TEST_F(log_collector_test, unusable_folders_keep_the_dialog_ready)
{
    const fs::path missing = folder / "missing";
    const fs::path blocked = folder / "blocked";
    fs::create_directories(blocked / "report.log"); // the report cannot be made there
    env.on_modal([&](window_t& dialog) {
        EXPECT_EQ(dialog.edit_at(0).text(), from_utf8(temp.folder())) << "the stored folder is proposed";
        for (const fs::path& path : {missing, blocked}) {
            dialog.edit_at(0).type(from_utf8(path.string()));
            EXPECT_TRUE(dialog.button(L"Start").click());
            EXPECT_TRUE(dialog.button(L"Start").visible());
            EXPECT_TRUE(dialog.button(L"Change").visible());
        }
        dialog.button(L"Cancel").click();
    });
    EXPECT_EQ(gui::main_window_services().run_log_collection(document), 1) << "no Start: not finished";
    const auto messages = env.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, L"Selected directory is not a valid path");
    EXPECT_EQ(messages[1].text, L"Cannot use selected directory (missing permissions?).\nSelect another one.");
    EXPECT_EQ(cfg::get_config()->log_dir, from_utf8(temp.folder())) << "nothing stored";
}

TEST_F(log_collector_test, names_from_plant_text_stay_inside_the_folder)
{
    const struct {
        const wchar_t* name;
        const wchar_t* file;
    } cases[] = {
        {L"system-Server.127.0.0.4.zip", L"system-Server.127.0.0.4.zip"},
        {L"../x/y", L"_._x_y"},
        {L".hidden", L"_hidden"},
        {L"a\\b:c*d?e\"f<g>h|i\tj\nk", L"a_b_c_d_e_f_g_h_i_j_k"},
        {L"Caf\u00e9 \u00c9st", L"Caf\u00e9 \u00c9st"},
        {L"", L"_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::log_collector::safe_file_name(c.name), c.file) << to_utf8(c.name);

    // A run with a server whose name climbs out of the folder: the archive lands inside.
    test::http_test_server_t server("127.0.0.4");
    test::http_port_seam_t seam({&server});
    server.set_log_archive("SYSTEM", "PK");
    add_server(L"../x/y", L"127.0.0.4");
    EXPECT_EQ(collect_to_the_end(), 0);
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"report.log", "system-.._x_y.127.0.0.4.zip"}));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "x"));
    // The server refuses the second kind: one exception line, the third kind not requested.
    EXPECT_EQ(report(), "Downloading from ../x/y\r\n\tRequesting SYSTEM\r\n\tRequesting ASTERISK\r\n"
                        "Exception occourred: HTTP: Response returned with status code 404\r\n");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(log_collector_test, only_plain_addresses_are_connected_to)
{
    // Addresses are plant text: a host name, a port or an empty address reaches nobody, not
    // even a server that would answer for the name.
    test::http_test_server_t gateway("127.0.0.1");
    test::http_port_seam_t seam({&gateway});
    net::http_port_seam() = [port = gateway.port()](const std::string&) { return port; };
    gateway.put_ramdisk_file("ca_module.log", "log");
    add_gateway(L"Named", L"localhost");
    add_gateway(L"Ported", L"127.0.0.2:8080");
    add_server(L"Empty", L"");
    EXPECT_EQ(collect_to_the_end(), 0);
    EXPECT_TRUE(gateway.requests().empty());
    std::istringstream lines(report());
    std::vector<std::string> exceptions;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exception occourred: ", 0) == 0)
            exceptions.push_back(line);
    EXPECT_EQ(exceptions.size(), 3u) << report();
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"report.log"});
}

// The unattended "collect-logs" run: no dialog, the configured folder (made when missing), the
// failures named on the error output, and an exit code that tells whether every device gave
// its logs.
struct unattended_collection : log_collector_test {
    unattended_collection() { cfg::get_config()->log_dir = from_utf8(target.string()); }

    // Runs "collect-logs"; a dialog shown is counted and closed.
    int run()
    {
        env.on_every_modal([this](window_t& dialog) {
            ++dialogs;
            dialog.request_close();
        });
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = gui::main_window_services().run_log_collection(document);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return code;
    }

    test::restore_t<int> unattended{opt::collect_logs.value, 1};
    fs::path target = folder / "not-made-yet";
    int dialogs = 0;
    std::string out, err;
};

TEST_F(unattended_collection, every_device_visited_without_a_dialog_into_the_configured_folder)
{
    test::http_test_server_t gateway("127.0.0.2"), server("127.0.0.4");
    test::http_port_seam_t seam({&gateway, &server});
    gateway.put_ramdisk_file("ossel.log", "ossel log");
    for (const char* kind : {"SYSTEM", "ASTERISK", "TOMCAT"})
        server.set_log_archive(kind, std::string("PK ") + kind);
    add_gateway(L"Gateway", L"127.0.0.2");
    add_server(L"Server", L"127.0.0.4");

    EXPECT_EQ(run(), 0) << err;
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(env.messages().empty());
    EXPECT_EQ(files_in(target),
              (std::vector<std::string>{"127.0.0.2-ossel.log", "asterisk-Server.127.0.0.4.zip", "report.log",
                                        "system-Server.127.0.0.4.zip", "tomcat-Server.127.0.0.4.zip"}));
    EXPECT_NE(out.find("Connecting to Gateway (device 1 of 2)"), std::string::npos) << out;
    EXPECT_NE(out.find("Logs have been stored in: " + target.string()), std::string::npos) << out;
    EXPECT_EQ(err, "");
}

// A gateway that cannot be reached, and one that refuses every file it is asked for, gave no
// logs.
TEST_F(unattended_collection, a_device_that_gives_no_logs_is_named_and_fails_the_run)
{
    test::http_test_server_t gateway("127.0.0.2"), empty("127.0.0.5");
    test::http_port_seam_t seam({&gateway, &empty});
    const int nobody = test::free_loopback_port();
    auto seam_with_nobody = net::http_port_seam();
    net::http_port_seam() = [seam_with_nobody, nobody](const std::string& host) {
        return host == "127.0.0.3" ? nobody : seam_with_nobody(host);
    };
    gateway.put_ramdisk_file("ossel.log", "ossel log");
    add_gateway(L"Gateway", L"127.0.0.2");
    add_gateway(L"Gateway 2", L"127.0.0.3");
    add_gateway(L"Gateway 3", L"127.0.0.5");

    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_NE(err.find("Gateway 2 (IP address \"127.0.0.3\") - no logs collected: "), std::string::npos) << err;
    EXPECT_NE(err.find("Gateway 3 (IP address \"127.0.0.5\") - no logs collected: the gateway sent none of its log "
                       "files (7 requests, every one refused)"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("Gateway (IP"), std::string::npos) << "the gateway that answered is no failure: " << err;
    EXPECT_NE(err.find("2 of 3 devices gave no logs"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(target / "127.0.0.2-ossel.log"));
}

TEST_F(unattended_collection, a_plant_without_gateways_says_so_and_fails)
{
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_NE(err.find("has no Ossel gateway and no call server"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(target)) << "nothing collected, nothing made";
}

TEST_F(unattended_collection, an_unusable_folder_is_named_and_fails)
{
    add_gateway(L"Gateway", L"127.0.0.2");
    fs::create_directories(folder);
    std::ofstream(folder / "file") << "x";
    cfg::get_config()->log_dir = from_utf8((folder / "file" / "logs").string());
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_NE(err.find("cannot write the logs to the folder " + (folder / "file" / "logs").string()),
              std::string::npos)
        << err;
}

} // namespace
