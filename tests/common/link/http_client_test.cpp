// The HTTP client against a loopback server: the request bytes, the rules of the response
// head, bodies, refusals and a silent peer.
#include "link/http_client.hpp"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/text.hpp"
#include "link/http_test_server.hpp"
#include "link/sshd_server.hpp"
#include "shell/settings.hpp"

namespace {

using namespace std::chrono_literals;
using http_mode_e = test::http_test_server_t::mode_e;

class http_client_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_port_ = cfg::get_device_setting(L"gateway-http-port", std::wstring());
        test::use_as_gateway_http(server_);
    }
    void TearDown() override { cfg::set_device_setting(L"gateway-http-port", saved_port_); }

    // GETs `path` from the server and returns the body.
    std::string get(const std::string& path)
    {
        net::http_client_t client;
        client.connect("127.0.0.1");
        client.write_get_request(path);
        std::ostringstream out;
        net::details::feedback_t silent;
        client.download(out, silent);
        return out.str();
    }

    // The text of the failure a GET of `path` throws (empty when none).
    std::string get_failure(const std::string& path)
    {
        try {
            get(path);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    test::http_test_server_t server_;
    std::wstring saved_port_;
};

TEST_F(http_client_test, request_bytes_of_the_three_shapes_as_they_arrive)
{
    server_.put_file("plant.bak", "body");
    EXPECT_EQ(get("/lumofile/plant.bak"), "body");

    {
        net::http_client_t client;
        client.connect("127.0.0.1");
        client.write_post_text_request("/upload_lumoplant.cgi", "--abc--\r\nx\r\nyz\r\n--abc--\r\n");
    }
    {
        server_.set_raw_response("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nzip");
        net::http_client_t client;
        client.connect("127.0.0.1");
        // A local name outside the basic plane (the archive is named after the server).
        const auto file = std::filesystem::temp_directory_path() / "system-Server\U0001F6AA.127.0.0.1.zip";
        net::details::feedback_t silent;
        client.write_post_form_request("/Zefra-server/logDownload/LogDownloadServlet", "log_type=SYSTEM_LOG",
                                       from_utf8(file.string()), silent);
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "zip");
        std::filesystem::remove(file);
    }
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], "GET /lumofile/plant.bak HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(requests[1], "POST /upload_lumoplant.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                           "Content-Length: 25\r\nConnection: close\r\n\r\n--abc--\r\nx\r\nyz\r\n--abc--\r\n");
    EXPECT_EQ(requests[2], "POST /Zefra-server/logDownload/LogDownloadServlet HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                           "Accept: */*\r\nContent-Length: 19\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n\r\n"
                           "log_type=SYSTEM_LOG");
    EXPECT_EQ(server_.file("x"), "yz");
}

TEST_F(http_client_test, announced_length_of_a_header_line)
{
    const struct {
        const char* line;
        int length;
    } cases[] = {
        {"Content-Length: 12\r", 12},   {"Content-Length:12\r", 12},   {"Content-Length:   12\r", 12},
        {"content-length: 12\r", -1},   {"X-Content-Length: 7\r", 7},  {"Content-Length: \r", 0},
        {"Content-Length: 5abc\r", 5},  {"Content-Type: text/plain\r", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::http_client_t::header_content_length(c.line), c.length) << c.line;
}

TEST_F(http_client_test, response_heads_and_bodies)
{
    const char* const incomplete = "HTTP: Incomplete response";
    const struct {
        const char* response;
        int announced; // -1: the head is refused
        const char* body_or_failure;
    } cases[] = {
        // The body arrives with the head and counts against the announced length.
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 5, "hello"},
        {"HTTP/1.0 200 OK\r\ncontent-length: 12\r\n\r\nhello", 0, "hello"},
        {"HTTP/1.1 200 OK\r\nContent-Length:12\r\nServer: x\r\n\r\nabcdefghijkl", 12, "abcdefghijkl"},
        {"HTTP/1.1 200 OK\r\nContent-Length:   12\r\n\r\nabcdefghijkl", 12, "abcdefghijkl"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n\r\nabcdefghi", 9, "abcdefghi"},
        // The last of two lengths counts: 9 announced, 3 sent.
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n\r\nabc", 9, incomplete},
        // A close right after the head: an empty body, unless a length was announced.
        {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", 0, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", 12, incomplete},
        {"HTTP/1.1 200 OK\r\nContent-Length:12\r\n\r\nabc", 12, incomplete},
        // No header line at all: the empty line follows the status line.
        {"HTTP/1.0 200 OK\r\n\r\nplain", 0, "plain"},
        {"HTTP/1.0 404 Not Found\r\n\r\n", -1, "HTTP: Response returned with status code 404"},
        {"HTTP/1.1 204 No Content\r\n\r\n", -1, "HTTP: Response returned with status code 204"},
        {"HTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\n", -1, "HTTP: Response returned with status code 301"},
        {"ICY 200 OK\r\n\r\n", -1, "HTTP: Invalid response"},
        {"<html><body>hello</body></html>\r\n", -1, "HTTP: Invalid response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        server_.set_raw_response(c.response);
        net::http_client_t client;
        client.connect("127.0.0.1");
        client.write_get_request("/x");
        boost::asio::streambuf buffer;
        if (c.announced < 0) {
            try {
                client.read_response(buffer);
                ADD_FAILURE() << "accepted";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), c.body_or_failure);
            }
            EXPECT_EQ(get_failure("/x"), c.body_or_failure);
            continue;
        }
        EXPECT_EQ(client.read_response(buffer), c.announced);
        if (c.body_or_failure == incomplete)
            EXPECT_EQ(get_failure("/x"), incomplete);
        else
            EXPECT_EQ(get("/x"), c.body_or_failure);
    }
}

TEST_F(http_client_test, end_of_connection_before_the_head_is_a_system_error)
{
    for (const char* response : {"", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n", "HTTP/1.0 200"}) {
        server_.set_raw_response(response);
        EXPECT_THROW(get("/x"), boost::system::system_error) << response;
    }
}

TEST_F(http_client_test, body_cut_short_fails_and_longer_ends_without_error)
{
    server_.put_file("plant.bak", std::string(10000, 'b'));
    server_.set_mode(http_mode_e::truncated_e);
    EXPECT_EQ(get_failure("/lumofile/plant.bak"), "HTTP: Incomplete response");
    server_.set_raw_response("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nlonger than announced");
    EXPECT_EQ(get("/x"), "longer than announced");
}

TEST_F(http_client_test, refusals_reach_the_caller_and_leave_files_alone)
{
    server_.set_mode(http_mode_e::not_found_e);
    EXPECT_EQ(get_failure("/lumofile/plant.bak"), "HTTP: Response returned with status code 404");

    // A refused download neither makes nor truncates its file.
    const auto folder = std::filesystem::temp_directory_path() / "http_client_refused";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto earlier = folder / "earlier.log";
    std::ofstream(earlier) << "earlier content";
    net::details::feedback_t silent;
    for (const auto& file : {earlier, folder / "new.log"}) {
        net::http_client_t client;
        client.connect("127.0.0.1");
        client.write_get_request("/ramdisk/ossel.log.2");
        EXPECT_THROW(client.download_to_file(file.wstring(), silent), std::exception);
    }
    EXPECT_EQ(std::filesystem::file_size(earlier), 15u);
    EXPECT_FALSE(std::filesystem::exists(folder / "new.log"));

    // An accepted answer whose file cannot be made is an error, not a lost body.
    server_.set_raw_response("HTTP/1.0 200 OK\r\n\r\nlog");
    net::http_client_t client;
    client.connect("127.0.0.1");
    client.write_get_request("/ramdisk/ossel.log");
    try {
        client.download_to_file((folder / "missing" / "x.log").wstring(), silent);
        ADD_FAILURE() << "a body went nowhere without an error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file", 0), 0u) << e.what();
    }
    std::filesystem::remove_all(folder);

    server_.set_mode(http_mode_e::not_found_e);
    net::http_client_t poster;
    poster.connect("127.0.0.1");
    try {
        poster.write_post_text_request("/upload_lumoplant.cgi", "x");
        ADD_FAILURE() << "a refused post passed";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "HTTP: Response returned with status code 404");
    }
}

TEST_F(http_client_test, silence_and_no_listener_are_socket_errors)
{
    server_.set_mode(http_mode_e::silence_e);
    net::http_client_t client;
    client.set_timeouts(2000ms, 300ms);
    client.connect("127.0.0.1");
    client.write_get_request("/lumofile/plant.bak");
    boost::asio::streambuf buffer;
    try {
        client.read_response(buffer);
        ADD_FAILURE() << "a silent peer answered";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code(), boost::asio::error::timed_out);
    }

    // Silent in the middle of a body, with or without an announced length.
    for (const char* head : {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\n"}) {
        server_.set_slow_response(std::string(head) + std::string(100, 's'), 2, 1500ms);
        net::http_client_t stalled;
        stalled.set_timeouts(2000ms, 300ms);
        stalled.connect("127.0.0.1");
        stalled.write_get_request("/x");
        std::ostringstream out;
        net::details::feedback_t silent;
        const auto start = std::chrono::steady_clock::now();
        try {
            stalled.download(out, silent);
            ADD_FAILURE() << "a stalled body passed: " << head;
        } catch (const boost::system::system_error& e) {
            EXPECT_EQ(e.code(), boost::asio::error::timed_out);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    }

    cfg::set_device_setting(L"gateway-http-port", std::to_wstring(test::free_loopback_port()));
    net::http_client_t refused;
    EXPECT_THROW(refused.connect("127.0.0.1"), boost::system::system_error);
    EXPECT_EQ(refused.host(), "127.0.0.1");
}

TEST_F(http_client_test, host_line_carries_the_text_given_to_connect)
{
    server_.set_raw_response("HTTP/1.0 200 OK\r\n\r\n");
    net::http_client_t client;
    client.connect("localhost");
    client.write_get_request("/");
    std::ostringstream out;
    net::details::feedback_t silent;
    client.download(out, silent);
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_NE(server_.requests()[0].find("\r\nHost: localhost\r\n"), std::string::npos);
}

TEST_F(http_client_test, cancelled_copy_writes_only_what_came_with_the_head)
{
    // A body much larger than one read: the copy stops at its first read.
    server_.put_file("big", std::string(4 << 20, 'x'));
    struct cancel_t : net::details::feedback_t {
        bool is_cancelled() override { return true; }
    } cancel;
    net::http_client_t client;
    client.connect("127.0.0.1");
    client.write_get_request("/lumofile/big");
    std::ostringstream out;
    client.download(out, cancel);
    EXPECT_LT(out.str().size(), std::size_t(4 << 20));
}

TEST_F(http_client_test, archive_wait_ends_soon_after_a_cancel_and_makes_no_file)
{
    // The server takes its time building the archive; the user cancels during the wait.
    server_.set_log_archive("SYSTEM", "PK archive", 2500ms);
    struct cancel_later_t : net::details::feedback_t {
        bool is_cancelled() override { return std::chrono::steady_clock::now() >= when; }
        std::chrono::steady_clock::time_point when = std::chrono::steady_clock::now() + 300ms;
    } cancel;
    const auto file = std::filesystem::temp_directory_path() / "http_client_cancelled.zip";
    std::filesystem::remove(file);
    net::http_client_t client;
    client.set_timeouts(2000ms, 200ms); // the archive wait is not the silence bound
    client.connect("127.0.0.1");
    client.write_post_form_request("/Zefra-server/logDownload/LogDownloadServlet", "log_type=SYSTEM_LOG",
                                   file.wstring(), cancel);
    EXPECT_LT(std::chrono::steady_clock::now() - cancel.when, 1s);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Not cancelled, the answer after the delay is stored.
    server_.set_log_archive("ASTERISK", "PK asterisk", 600ms);
    net::http_client_t patient;
    patient.set_timeouts(2000ms, 200ms);
    patient.connect("127.0.0.1");
    net::details::feedback_t silent;
    patient.write_post_form_request("/Zefra-server/logDownload/LogDownloadServlet", "log_type=ASTERISK_LOG",
                                    file.wstring(), silent);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PK asterisk");
    std::filesystem::remove(file);
}

TEST(http_client_seam, requests_to_loopback_devices_as_they_arrive)
{
    test::http_test_server_t gateway("127.0.0.2"), call_server("127.0.0.4");
    test::http_port_seam_t seam({&gateway, &call_server});
    gateway.put_ramdisk_file("ca_module.log", "module log");
    call_server.set_log_archive("SYSTEM", "PK");
    net::details::feedback_t silent;
    {
        net::http_client_t client;
        client.connect("127.0.0.2");
        client.write_get_request("/ramdisk/ca_module.log");
        std::ostringstream out;
        client.download(out, silent);
        EXPECT_EQ(out.str(), "module log");
    }
    {
        net::http_client_t client;
        client.connect("127.0.0.2");
        client.write_post_text_request("/upload_lumoplant.cgi", "--abc--\r\nplant.bak\r\nQlpo\r\n--abc--\r\n");
    }
    const auto file = std::filesystem::temp_directory_path() / "http_seam_system.zip";
    {
        net::http_client_t client;
        client.connect("127.0.0.4");
        client.write_post_form_request("/Zefra-server/logDownload/LogDownloadServlet", "log_type=SYSTEM_LOG",
                                       file.wstring(), silent);
    }
    EXPECT_EQ(std::filesystem::file_size(file), 2u);
    std::filesystem::remove(file);
    EXPECT_EQ(gateway.requests(),
              (std::vector<std::string>{
                  "GET /ramdisk/ca_module.log HTTP/1.0\r\nHost: 127.0.0.2\r\nAccept: */*\r\nConnection: close\r\n\r\n",
                  "POST /upload_lumoplant.cgi HTTP/1.1\r\nHost: 127.0.0.2\r\nContent-Type: text/plain\r\n"
                  "Content-Length: 35\r\nConnection: close\r\n\r\n--abc--\r\nplant.bak\r\nQlpo\r\n--abc--\r\n"}));
    EXPECT_EQ(gateway.file("plant.bak"), "Qlpo");
    EXPECT_EQ(call_server.requests(),
              (std::vector<std::string>{"POST /Zefra-server/logDownload/LogDownloadServlet HTTP/1.0\r\n"
                                        "Host: 127.0.0.4\r\nAccept: */*\r\nContent-Length: 19\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n\r\n"
                                        "log_type=SYSTEM_LOG"}));
}

TEST_F(http_client_test, progress_comes_at_most_twice_a_second_with_the_bytes_still_to_come)
{
    // 2000 announced bytes in ten pieces 250 ms apart: about 2.5 s of body.
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 2000\r\n\r\n";
    server_.set_slow_response(head + std::string(2000, 'p'), 11, 250ms);
    struct recorder_t : net::details::feedback_t {
        void progress(int remaining) override
        {
            calls.emplace_back(std::chrono::steady_clock::now(), remaining);
        }
        std::vector<std::pair<std::chrono::steady_clock::time_point, int>> calls;
    } recorder;
    net::http_client_t client;
    client.connect("127.0.0.1");
    client.write_get_request("/x");
    std::ostringstream out;
    const auto start = std::chrono::steady_clock::now();
    client.download(out, recorder);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(out.str(), std::string(2000, 'p'));
    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_LE(recorder.calls.size(), static_cast<std::size_t>(elapsed / 500ms));
    for (std::size_t i = 1; i < recorder.calls.size(); ++i) {
        EXPECT_GT(recorder.calls[i].first - recorder.calls[i - 1].first, 500ms) << i;
        EXPECT_LT(recorder.calls[i].second, recorder.calls[i - 1].second) << i;
    }
    EXPECT_GE(recorder.calls.front().second, 0);
    EXPECT_LT(recorder.calls.front().second, 2000);
}

// Hostile peers: every answer ends, within a bound, in a body or a clear refusal naming the
// peer; the client holds no more than its caps.
TEST_F(http_client_test, hostile_answers_end_in_a_refusal_within_a_bound)
{
    const std::string ok_head = "HTTP/1.0 200 OK\r\n\r\n";
    const std::string chunked_head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string head_too_long = "HTTP: The response head of 127.0.0.1 is longer than 65536 bytes";
    const std::string larger = "HTTP: The response of 127.0.0.1 is larger than 1048576 bytes";
    const std::string framing = "HTTP: Invalid chunked response of 127.0.0.1";
    const std::string late = "HTTP: No complete response from 127.0.0.1 within 2 s";
    // A head of exactly `size` bytes with one padding line.
    const auto head_of = [](std::size_t size) {
        const std::string start = "HTTP/1.0 200 OK\r\nX-Pad: ", end = "\r\n\r\n";
        return start + std::string(size - start.size() - end.size(), 'p') + end;
    };
    enum class end_e { body, refused, timed_out, incomplete };
    const struct {
        const char* name;
        std::string prefix;
        std::string piece; // empty: the prefix alone, then the end of the connection
        std::chrono::milliseconds pause;
        end_e end;
        std::string body_or_text; // the body, or the start of the error text
    } cases[] = {
        {"head never ends", "HTTP/1.0 200 OK\r\n", "X-Pad: " + std::string(1000, 'h') + "\r\n", 0ms, end_e::refused,
         head_too_long},
        {"status line without its end", "HTTP/1.0 200 OK", std::string(4096, 's'), 0ms, end_e::refused, head_too_long},
        {"no HTTP at all, no line end", "", std::string(4096, '\0'), 0ms, end_e::refused, head_too_long},
        {"head at the cap", head_of(65536) + "ok", "", 0ms, end_e::body, "ok"},
        {"head one byte over the cap", head_of(65537) + "ok", "", 0ms, end_e::refused, head_too_long},
        {"endless body", ok_head, std::string(65536, 'b'), 0ms, end_e::refused, larger},
        {"announced beyond the cap", "HTTP/1.0 200 OK\r\nContent-Length: 1048577\r\n\r\nabc", "", 0ms,
         end_e::refused, larger},
        {"body at the cap", ok_head + std::string(1 << 20, 'c'), "", 0ms, end_e::body, std::string(1 << 20, 'c')},
        {"chunked", chunked_head + "5\r\nhello\r\n6;name=value\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n", "", 0ms,
         end_e::body, "hello world"},
        {"chunked, lower case and upper-case size",
         "HTTP/1.0 200 OK\r\ntransfer-encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n", "", 0ms,
         end_e::body, "0123456789"},
        {"chunked, cut before the last chunk", chunked_head + "5\r\nhello\r\n", "", 0ms, end_e::incomplete, ""},
        {"chunked, size not hexadecimal", chunked_head + "zz\r\nhello\r\n0\r\n\r\n", "", 0ms, end_e::refused,
         framing},
        {"chunked, size beyond the cap", chunked_head + "100001\r\n", std::string(65536, 'c'), 0ms, end_e::refused,
         larger},
        {"chunked, endless chunks", chunked_head, "10000\r\n" + std::string(65536, 'c') + "\r\n", 0ms,
         end_e::refused, larger},
        {"chunked, size line never ends", chunked_head + "5;", std::string(4096, 'e'), 0ms, end_e::refused, framing},
        {"trickled body", ok_head, "x", 50ms, end_e::timed_out, late},
        {"trickled head", "HTTP/1.0 200 OK\r\n", "X", 50ms, end_e::timed_out, late},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.piece.empty())
            server_.set_raw_response(c.prefix);
        else
            server_.set_endless_response(c.prefix, c.piece, c.pause);
        net::http_client_t client;
        client.set_body_limit(1 << 20);
        client.set_deadline(2s);
        client.connect("127.0.0.1");
        client.write_get_request("/x");
        std::ostringstream out;
        net::details::feedback_t silent;
        try {
            client.download(out, silent);
            EXPECT_EQ(c.end, end_e::body);
            EXPECT_EQ(out.str(), c.body_or_text);
        } catch (const net::http_refused_error_t& e) {
            EXPECT_EQ(c.end, end_e::refused) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(c.body_or_text, 0), 0u) << e.what();
        } catch (const boost::system::system_error& e) {
            EXPECT_EQ(c.end, end_e::timed_out) << e.what();
            EXPECT_EQ(e.code(), boost::asio::error::timed_out);
            EXPECT_EQ(std::string(e.what()).rfind(c.body_or_text, 0), 0u) << e.what();
        } catch (const std::exception& e) {
            EXPECT_EQ(c.end, end_e::incomplete) << e.what();
            EXPECT_EQ(std::string(e.what()), "HTTP: Incomplete response");
        }
        // Nothing beyond the cap reached the output; framing never does.
        EXPECT_LE(out.str().size(), std::size_t(1) << 20);
        EXPECT_EQ(out.str().find("\r\n"), std::string::npos);
    }
}

TEST_F(http_client_test, chunked_file_is_stored_decoded_and_a_refused_one_is_removed)
{
    const auto file = std::filesystem::temp_directory_path() / "http_client_chunked.log";
    std::filesystem::remove(file);
    net::details::feedback_t silent;
    server_.set_raw_response("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nline\r\n1\r\n\n\r\n0\r\n\r\n");
    {
        net::http_client_t client;
        client.connect("127.0.0.1");
        client.write_get_request("/ramdisk/ossel.log");
        client.download_to_file(file.wstring(), silent);
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "line\n");
    in.close();

    // An endless body past the cap: an error, and no file that could pass for the log.
    server_.set_endless_response("HTTP/1.0 200 OK\r\n\r\n", std::string(65536, 'e'), 0ms);
    net::http_client_t client;
    client.set_body_limit(256 * 1024);
    client.connect("127.0.0.1");
    client.write_get_request("/ramdisk/ossel.log");
    EXPECT_THROW(client.download_to_file(file.wstring(), silent), net::http_refused_error_t);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(http_client_test, cancel_ends_a_trickled_head_or_body)
{
    struct cancel_later_t : net::details::feedback_t {
        bool is_cancelled() override { return std::chrono::steady_clock::now() >= when; }
        std::chrono::steady_clock::time_point when;
    } cancel;
    for (const char* prefix : {"HTTP/1.0 200 OK\r\n", "HTTP/1.0 200 OK\r\n\r\n"}) {
        SCOPED_TRACE(prefix);
        server_.set_endless_response(prefix, "t", 100ms);
        net::http_client_t client;
        client.connect("127.0.0.1");
        client.write_get_request("/x");
        std::ostringstream out;
        cancel.when = std::chrono::steady_clock::now() + 300ms;
        client.download(out, cancel); // returns, without an error, once cancelled
        EXPECT_TRUE(cancel.is_cancelled());
    }
}

} // namespace
