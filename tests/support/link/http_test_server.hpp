#pragma once
// An HTTP server on a loopback address (127.0.0.1 unless given) for tests, playing the web
// service of an Ossel gateway or of a call server (Boost.Beast parses the requests). It
// records every request's bytes as they arrived, takes uploads to "/upload_lumoplant.cgi"
// (the two-part body "--abc--\r\n<name>\r\n<content>\r\n--abc--\r\n"; anything else there
// gets 400), serves what it holds under "/lumofile/<name>" and "/ramdisk/<name>" (a gateway's
// log files), and answers the call server's "/Zefra-server/logDownload/LogDownloadServlet"
// form POST ("log_type=<KIND>_LOG") with the archive set for that kind, after a chosen delay
// and optionally in slow pieces. On demand it answers with 404, an HTML page, a body cut
// short, silence, or exact bytes of the test's own (204, 301, "ICY 200 OK", lower-case or
// doubled Content-Length, a close right after the head). As a hostile peer it sends a
// prefix and then one piece over and over (a head that never ends, a status line without
// its line end, an endless body, a trickle) until the client goes away or the server stops.
//
// One connection at a time, each closed after its answer ("Connection: close").
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

class http_test_server_t {
public:
    enum class mode_e {
        normal_e,    // uploads stored, files served, anything else 404
        not_found_e, // every request gets 404 Not Found
        html_e,      // every request gets 200 with an HTML page
        truncated_e, // GETs of a held file announce its length and send half of it
        silence_e,   // the request is read and not answered until the mode changes (then the
                     // connection closes unanswered) or the server stops
        raw_e,       // the bytes given to set_raw_response, then the connection closes
        endless_e,   // the prefix and pieces of set_endless_response, without end
    };

    explicit http_test_server_t(const std::string& address = "127.0.0.1");
    ~http_test_server_t();
    http_test_server_t(const http_test_server_t&) = delete;
    http_test_server_t& operator=(const http_test_server_t&) = delete;

    int port() const { return port_; }
    const std::string& address() const { return address_; }

    void set_mode(mode_e mode);
    void set_raw_response(const std::string& bytes);
    // raw_e with the bytes sent in `pieces` writes, `pause` apart (a slow body).
    void set_slow_response(const std::string& bytes, int pieces, std::chrono::milliseconds pause);
    // endless_e: `prefix`, then `piece` again and again, `pause` apart, until a write fails
    // (the client closed) or the server stops.
    void set_endless_response(const std::string& prefix, const std::string& piece, std::chrono::milliseconds pause);
    // The bytes the endless answers have sent so far.
    std::uint64_t endless_bytes_sent() const;

    // The requests received so far, each as the bytes that arrived (head and body).
    std::vector<std::string> requests() const;
    // The body of the last request to "/upload_lumoplant.cgi" (empty when none).
    std::string last_upload_body() const;
    // Files held: uploaded ones and those the test puts.
    void put_file(const std::string& name, const std::string& content);
    std::string file(const std::string& name) const;
    bool has_file(const std::string& name) const;

    // A gateway's log file under "/ramdisk/<name>" (GETs of other names there get 404).
    void put_ramdisk_file(const std::string& name, const std::string& content);
    // The call server's answer to "log_type=<kind>_LOG": 200 with `archive` as the body, its
    // head sent `delay` after the request, the body in `pieces` writes `pause` apart. A kind
    // without an archive gets 404.
    void set_log_archive(const std::string& kind, const std::string& archive,
                         std::chrono::milliseconds delay = std::chrono::milliseconds(0), int pieces = 1,
                         std::chrono::milliseconds pause = std::chrono::milliseconds(0));

    // The HTML page of html_e.
    static const char* html_page();

private:
    void serve();

    struct impl_t;
    std::unique_ptr<impl_t> impl_;
    std::string address_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace test

namespace test {

// Points the gateways' HTTP port setting ("gateway-http-port") at the server.
void use_as_gateway_http(const http_test_server_t& server);

// While it lives, the HTTP client connects each server's address to that server's port
// (net::http_port_seam); other hosts keep the port setting.
class http_port_seam_t {
public:
    explicit http_port_seam_t(std::vector<const http_test_server_t*> servers);
    ~http_port_seam_t();
    http_port_seam_t(const http_port_seam_t&) = delete;
    http_port_seam_t& operator=(const http_port_seam_t&) = delete;
};

} // namespace test
