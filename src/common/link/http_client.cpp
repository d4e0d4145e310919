#include "link/http_client.hpp"

#include "base/text.hpp"
#include "core/commands.hpp"
#include "link/io_service.hpp"
#include "shell/settings.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <future>
#include <istream>
#include <ostream>

namespace net {
namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace details {

feedback_t::~feedback_t() = default;
void feedback_t::progress(int) {}
bool feedback_t::is_cancelled() { return false; }

} // namespace details

namespace {

// How long a cancelled operation may take to report back; it only fails to when the I/O
// service has been shut down.
constexpr std::chrono::seconds cancel_bound{5};

// The bounds new clients start with, in milliseconds.
std::atomic<long long> default_connect_ms{http_client_t::default_connect_timeout.count()};
std::atomic<long long> default_silence_ms{http_client_t::default_silence_timeout.count()};
std::atomic<long long> default_archive_ms{http_client_t::default_archive_timeout.count()};

// How often a long wait asks whether it is cancelled.
constexpr std::chrono::milliseconds cancel_poll{200};

// Progress reaches the feedback at most this often.
constexpr std::chrono::milliseconds progress_interval{500};

// Writes what the buffer holds and empties it (also when the stream refuses the bytes).
void drain(boost::asio::streambuf& buffer, std::ostream& out)
{
    const auto data = buffer.data();
    out.write(static_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    buffer.consume(buffer.size());
}

[[noreturn]] void throw_system_error(const error_code& ec)
{
    throw boost::system::system_error(ec);
}

} // namespace

struct http_client_t::impl_t {
    explicit impl_t(asio::io_context& io)
        : socket(io)
        , resolver(io)
    {
    }

    // Touched on the I/O thread only, once connected.
    tcp::socket socket;
    tcp::resolver resolver;
    std::chrono::milliseconds connect_timeout{default_connect_ms.load()};
    std::chrono::milliseconds silence_timeout{default_silence_ms.load()};
    std::chrono::milliseconds archive_timeout{default_archive_ms.load()};

    // Runs `start(handler)` on the I/O thread and waits for the handler at most `bound`;
    // past it the socket is closed (which ends the operation) and the result is timed_out.
    // With `feedback`, the wait also ends (operation_aborted) within cancel_poll of its
    // is_cancelled turning true.
    template <class Start>
    std::pair<error_code, std::size_t> run(std::chrono::milliseconds bound, Start start,
                                           details::feedback_t* feedback = nullptr)
    {
        auto done = std::make_shared<std::promise<std::pair<error_code, std::size_t>>>();
        auto result = done->get_future();
        asio::post(socket.get_executor(), [this, done, start] {
            start([done](const error_code& ec, std::size_t n) { done->set_value({ec, n}); });
        });
        error_code failure = asio::error::timed_out;
        if (!feedback) {
            if (result.wait_for(bound) == std::future_status::ready)
                return result.get();
        } else {
            const auto deadline = std::chrono::steady_clock::now() + bound;
            for (;;) {
                const auto now = std::chrono::steady_clock::now();
                if (now >= deadline)
                    break;
                if (result.wait_for(std::min<std::chrono::steady_clock::duration>(deadline - now, cancel_poll)) ==
                    std::future_status::ready)
                    return result.get();
                if (feedback->is_cancelled()) {
                    failure = asio::error::operation_aborted;
                    break;
                }
            }
        }
        asio::post(socket.get_executor(), [this] {
            error_code ignored;
            resolver.cancel();
            socket.close(ignored);
        });
        result.wait_for(cancel_bound);
        return {failure, 0};
    }

    void close()
    {
        auto done = std::make_shared<std::promise<void>>();
        auto closed = done->get_future();
        asio::post(socket.get_executor(), [this, done] {
            error_code ignored;
            socket.close(ignored);
            done->set_value();
        });
        closed.wait_for(cancel_bound);
    }
};

http_client_t::http_client_t()
    : impl_(std::make_shared<impl_t>(get_io_service()))
{
}

http_client_t::~http_client_t()
{
    impl_->close();
}

void http_client_t::set_timeouts(std::chrono::milliseconds connect, std::chrono::milliseconds silence)
{
    impl_->connect_timeout = connect;
    impl_->silence_timeout = silence;
}

std::function<int(const std::string& host)>& http_port_seam()
{
    static std::function<int(const std::string& host)> seam;
    return seam;
}

void http_client_t::set_archive_timeout(std::chrono::milliseconds wait)
{
    impl_->archive_timeout = wait;
}

std::pair<std::chrono::milliseconds, std::chrono::milliseconds>
http_client_t::set_default_timeouts(std::chrono::milliseconds connect, std::chrono::milliseconds silence)
{
    return {std::chrono::milliseconds(default_connect_ms.exchange(connect.count())),
            std::chrono::milliseconds(default_silence_ms.exchange(silence.count()))};
}

void http_client_t::connect(const char* host)
{
    host_ = host ? host : "";
    impl_t& d = *impl_;
    tcp::resolver::results_type endpoints;
    int seam_port = 0;
    if (const auto& seam = http_port_seam())
        seam_port = seam(host_);
    const std::string port = std::to_string(seam_port > 0 ? seam_port : cfg::get_gateway_http_port());
    const auto [resolve_error, unused] = d.run(d.connect_timeout, [&d, &endpoints, host = host_, port](auto handler) {
        d.resolver.async_resolve(host, port, tcp::resolver::address_configured,
                                 [&endpoints, handler](const error_code& ec, tcp::resolver::results_type results) {
                                     endpoints = std::move(results);
                                     handler(ec, 0);
                                 });
    });
    (void)unused;
    if (resolve_error)
        throw_system_error(resolve_error);

    // Every endpoint in the resolver's order until one accepts; the last error stands.
    error_code error = asio::error::host_not_found;
    for (auto it = endpoints.begin(); error && it != endpoints.end(); ++it) {
        const tcp::endpoint endpoint = it->endpoint();
        error = d.run(d.connect_timeout, [&d, endpoint](auto handler) {
                     error_code ignored;
                     d.socket.close(ignored);
                     d.socket.async_connect(endpoint, [handler](const error_code& ec) { handler(ec, 0); });
                 }).first;
    }
    if (error) {
        d.close();
        throw_system_error(error);
    }
}

std::string http_client_t::get_request_bytes(const std::string& path, const std::string& host)
{
    return "GET " + path + " HTTP/1.0\r\n" + "Host: " + host + "\r\n" + "Accept: */*\r\n" + "Connection: close\r\n\r\n";
}

std::string http_client_t::post_text_request_bytes(const std::string& path, const std::string& host,
                                                   const std::string& body)
{
    return "POST " + path + " HTTP/1.1\r\n" + "Host: " + host + "\r\n" + "Content-Type: text/plain\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n" + "Connection: close\r\n\r\n" + body;
}

std::string http_client_t::post_form_request_bytes(const std::string& path, const std::string& host,
                                                   const std::string& body)
{
    return "POST " + path + " HTTP/1.0\r\n" + "Host: " + host + "\r\n" + "Accept: */*\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n" +
           "Content-Type: application/x-www-form-urlencoded\r\n" + "Connection: close\r\n\r\n" + body;
}

void http_client_t::send(const std::string& bytes)
{
    impl_t& d = *impl_;
    auto data = std::make_shared<std::string>(bytes);
    const error_code ec = d.run(d.silence_timeout, [&d, data](auto handler) {
                              asio::async_write(d.socket, asio::buffer(*data),
                                                [data, handler](const error_code& e, std::size_t n) { handler(e, n); });
                          }).first;
    if (ec)
        throw_system_error(ec);
}

void http_client_t::write_get_request(const std::string& path)
{
    send(get_request_bytes(path, host_));
}

void http_client_t::write_post_text_request(const std::string& path, const std::string& body)
{
    send(post_text_request_bytes(path, host_, body));
    boost::asio::streambuf buffer;
    read_response(buffer);
}

void http_client_t::write_post_form_request(const std::string& path, const std::string& body, const std::wstring& file,
                                            details::feedback_t& feedback)
{
    send(post_form_request_bytes(path, host_, body));
    // The server answers once the archive is built, which may take many minutes; a
    // cancellation ends that wait.
    boost::asio::streambuf buffer;
    int announced = 0;
    if (!read_head(buffer, announced, impl_->archive_timeout, &feedback))
        return;
    store_body(buffer, announced, file, feedback);
}

int http_client_t::header_content_length(const std::string& line)
{
    static const std::string key = "Content-Length:";
    const auto at = line.find(key);
    if (at == std::string::npos)
        return -1;
    std::size_t i = at + key.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (line[i] - '0'), INT_MAX);
    return static_cast<int>(value);
}

bool http_client_t::read_head(boost::asio::streambuf& buffer, int& length, std::chrono::milliseconds first_bound,
                              details::feedback_t* feedback)
{
    impl_t& d = *impl_;
    const auto read_until = [&](const char* delimiter, std::chrono::milliseconds bound, details::feedback_t* watch) {
        const error_code ec = d.run(
                                   bound,
                                   [&d, &buffer, delimiter](auto handler) {
                                       asio::async_read_until(d.socket, buffer, delimiter, handler);
                                   },
                                   watch)
                                  .first;
        if (ec == asio::error::operation_aborted && watch)
            return false;
        if (ec)
            throw_system_error(ec);
        return true;
    };

    // The first line may be long in coming (a server building an archive answers when done).
    if (!read_until("\r\n", first_bound, feedback))
        return false;
    std::istream in(&buffer);
    std::string version;
    unsigned int status = 0;
    in >> version >> status;
    std::string reason;
    std::getline(in, reason);
    if (!in || version.compare(0, 5, "HTTP/") != 0)
        doc::throw_document_exception(translate(L"HTTP: Invalid response"));
    if (status != 200)
        doc::throw_document_exception(format_t(translate(L"HTTP: Response returned with status code %1")) % status);

    // The head ends with an empty line; when no header line follows the status line, that
    // empty line is already at the front of the buffer.
    const auto* front = static_cast<const char*>(buffer.data().data());
    if (!(buffer.size() >= 2 && front[0] == '\r' && front[1] == '\n'))
        read_until("\r\n\r\n", d.silence_timeout, nullptr);

    length = 0;
    std::string line;
    while (std::getline(in, line) && line != "\r") {
        const int announced = header_content_length(line);
        if (announced >= 0)
            length = announced;
    }
    return true;
}

int http_client_t::read_response(boost::asio::streambuf& buffer)
{
    int length = 0;
    read_head(buffer, length, impl_->silence_timeout, nullptr);
    return length;
}

void http_client_t::copy_body(boost::asio::streambuf& buffer, int announced, std::ostream& out,
                              details::feedback_t& feedback)
{
    impl_t& d = *impl_;
    long long received = 0;
    auto timer = std::chrono::steady_clock::now();
    const auto remaining = [&] {
        return static_cast<int>(std::clamp<long long>(announced - received, INT_MIN, INT_MAX));
    };
    if (buffer.size() > 0) {
        received += static_cast<long long>(buffer.size());
        drain(buffer, out);
    }
    for (;;) {
        const auto [ec, n] = d.run(
            d.silence_timeout,
            [&d, &buffer](auto handler) { asio::async_read(d.socket, buffer, asio::transfer_at_least(1), handler); },
            &feedback);
        // A peer that stops sending without closing has failed, body length or not.
        if (ec == asio::error::timed_out)
            throw_system_error(ec);
        if (ec == asio::error::operation_aborted || feedback.is_cancelled())
            return;
        if (n == 0 || buffer.size() == 0)
            break;
        received += static_cast<long long>(buffer.size());
        drain(buffer, out);
        const auto now = std::chrono::steady_clock::now();
        if (now - timer > progress_interval) {
            timer = now;
            feedback.progress(remaining());
        }
    }
    // The end of the connection ends the body; before the announced length it is a cut.
    if (received < announced)
        doc::throw_document_exception(translate(L"HTTP: Incomplete response"));
}

void http_client_t::download(std::ostream& out, details::feedback_t& feedback)
{
    boost::asio::streambuf buffer;
    const int announced = read_response(buffer);
    copy_body(buffer, announced, out, feedback);
}

void http_client_t::store_body(boost::asio::streambuf& buffer, int announced, const std::wstring& path,
                               details::feedback_t& feedback)
{
    std::ofstream file(std::filesystem::path(to_utf8(path)), std::ios::binary | std::ios::trunc);
    if (!file)
        doc::throw_document_exception(std::wstring(translate(L"Cannot open file")) + L" " + path);
    copy_body(buffer, announced, file, feedback);
    file.close();
    if (!file)
        doc::throw_document_exception(std::wstring(translate(L"Cannot write file")) + L" " + path);
}

void http_client_t::download_to_file(const std::wstring& path, details::feedback_t& feedback)
{
    // The file is made only for an accepted answer: a refusal leaves no empty file behind.
    boost::asio::streambuf buffer;
    const int announced = read_response(buffer);
    store_body(buffer, announced, path, feedback);
}

} // namespace net
