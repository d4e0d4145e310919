#pragma once
// An HTTP server on 127.0.0.1 for tests, playing a gateway's web service (Boost.Beast parses
// the requests). It records every request's bytes as they arrived, takes uploads to
// "/upload_lumoplant.cgi" (the two-part body "--abc--\r\n<name>\r\n<content>\r\n--abc--\r\n")
// and serves what it holds under "/lumofile/<name>". On demand it answers with 404, an HTML
// page, a body cut short, silence, or exact bytes of the test's own.
//
// One connection at a time, each closed after its answer ("Connection: close").
#include <atomic>
#include <chrono>
#include <condition_variable>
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
    };

    http_test_server_t();
    ~http_test_server_t();
    http_test_server_t(const http_test_server_t&) = delete;
    http_test_server_t& operator=(const http_test_server_t&) = delete;

    int port() const { return port_; }

    void set_mode(mode_e mode);
    void set_raw_response(const std::string& bytes);
    // raw_e with the bytes sent in `pieces` writes, `pause` apart (a slow body).
    void set_slow_response(const std::string& bytes, int pieces, std::chrono::milliseconds pause);

    // The requests received so far, each as the bytes that arrived (head and body).
    std::vector<std::string> requests() const;
    // The body of the last request to "/upload_lumoplant.cgi" (empty when none).
    std::string last_upload_body() const;
    // Files held: uploaded ones and those the test puts.
    void put_file(const std::string& name, const std::string& content);
    std::string file(const std::string& name) const;
    bool has_file(const std::string& name) const;

    // The HTML page of html_e.
    static const char* html_page();

private:
    void serve();

    struct impl_t;
    std::unique_ptr<impl_t> impl_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace test

namespace test {

// Points the gateways' HTTP port setting ("gateway-http-port") at the server.
void use_as_gateway_http(const http_test_server_t& server);

} // namespace test
