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
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <future>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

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

[[noreturn]] void throw_refused(const std::wstring& text)
{
    throw http_refused_error_t(text);
}

// The end condition of a head read: the delimiter, or a buffer holding `cap` bytes (the
// caller then finds no delimiter within the cap and refuses the head).
struct head_end_t {
    using iterator = asio::buffers_iterator<asio::streambuf::const_buffers_type>;
    using result_type = std::pair<iterator, bool>;

    result_type operator()(iterator begin, iterator end) const
    {
        const iterator found = std::search(begin, end, delimiter.begin(), delimiter.end());
        if (found != end)
            return {found + static_cast<std::ptrdiff_t>(delimiter.size()), true};
        if (buffer->size() >= cap)
            return {end, true};
        // A delimiter cut by the end of what came is looked for again from its start.
        const auto keep = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(delimiter.size()) - 1, end - begin);
        return {end - keep, false};
    }

    const asio::streambuf* buffer;
    std::string delimiter;
    std::size_t cap;
};

// Whether a header line announces a chunked body ("Transfer-Encoding", any case).
bool announces_chunked(const std::string& line)
{
    const auto colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    for (std::string* text : {&name, &value})
        for (char& c : *text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    name.erase(name.find_last_not_of(" \t") + 1);
    return name == "transfer-encoding" && value.find("chunked") != std::string::npos;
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
    std::uint64_t body_limit = 0;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::chrono::milliseconds deadline_length{0};
    // The last time-out came from the deadline.
    bool deadline_passed = false;

    // Runs `start(handler)` on the I/O thread and waits for the handler at most `bound`
    // (and not past the deadline); past it the socket is closed (which ends the operation)
    // and the result is timed_out. With `feedback`, the wait also ends (operation_aborted)
    // within cancel_poll of its is_cancelled turning true.
    template <class Start>
    std::pair<error_code, std::size_t> run(std::chrono::milliseconds bound, Start start,
                                           details::feedback_t* feedback = nullptr)
    {
        bool bounded_by_deadline = false;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left <= std::chrono::milliseconds::zero()) {
                deadline_passed = true;
                return {asio::error::timed_out, 0};
            }
            if (left <= bound) {
                bound = left;
                bounded_by_deadline = true;
            }
        }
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
        deadline_passed = failure == asio::error::timed_out && bounded_by_deadline;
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

lz::hook_t<int(const std::string& host)>& http_port_seam()
{
    static lz::hook_t<int(const std::string& host)> seam;
    return seam;
}

void http_client_t::set_archive_timeout(std::chrono::milliseconds wait)
{
    impl_->archive_timeout = wait;
}

void http_client_t::set_body_limit(std::uint64_t bytes)
{
    impl_->body_limit = bytes;
}

void http_client_t::set_deadline(std::chrono::milliseconds total)
{
    impl_->deadline = std::chrono::steady_clock::now() + total;
    impl_->deadline_length = total;
}

void http_client_t::fail(const error_code& ec) const
{
    if (ec == asio::error::timed_out && impl_->deadline_passed) {
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(impl_->deadline_length).count();
        throw boost::system::system_error(
            ec, to_utf8(format_t(translate(L"HTTP: No complete response from %1 within %2 s")) % from_utf8(host_) %
                        seconds));
    }
    throw_system_error(ec);
}

void http_client_t::refuse_larger_body() const
{
    throw_refused(format_t(translate(L"HTTP: The response of %1 is larger than %2 bytes")) % from_utf8(host_) %
                  impl_->body_limit);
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
        fail(resolve_error);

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
        fail(error);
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
        fail(ec);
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
    head_t head;
    if (!read_head(buffer, head, impl_->archive_timeout, &feedback))
        return;
    store_body(buffer, head, file, feedback);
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

bool http_client_t::read_head(boost::asio::streambuf& buffer, head_t& head, std::chrono::milliseconds first_bound,
                              details::feedback_t* feedback)
{
    impl_t& d = *impl_;
    // Reads until the buffer holds the delimiter within the head's cap; returns the length of
    // the buffered text through the delimiter, 0 when cancelled.
    const auto read_through = [&](const char* delimiter, std::chrono::milliseconds bound,
                                  details::feedback_t* watch) -> std::size_t {
        const head_end_t end_of{&buffer, delimiter, max_head_bytes};
        const error_code ec =
            d.run(
                 bound,
                 [&d, &buffer, end_of](auto handler) { asio::async_read_until(d.socket, buffer, end_of, handler); },
                 watch)
                .first;
        if (ec == asio::error::operation_aborted && watch)
            return 0;
        if (ec)
            fail(ec);
        const std::string_view held(static_cast<const char*>(buffer.data().data()),
                                    std::min(buffer.size(), max_head_bytes));
        const std::size_t at = held.find(delimiter);
        if (at == std::string_view::npos)
            throw_refused(format_t(translate(L"HTTP: The response head of %1 is longer than %2 bytes")) %
                          from_utf8(host_) % max_head_bytes);
        return at + std::char_traits<char>::length(delimiter);
    };

    // The first line may be long in coming (a server building an archive answers when done).
    const std::size_t line_end = read_through("\r\n", first_bound, feedback);
    if (line_end == 0)
        return false;
    {
        std::istringstream in(std::string(static_cast<const char*>(buffer.data().data()), line_end));
        std::string version;
        unsigned int status = 0;
        in >> version >> status;
        std::string reason;
        std::getline(in, reason);
        if (!in || version.compare(0, 5, "HTTP/") != 0)
            doc::throw_document_exception(translate(L"HTTP: Invalid response"));
        if (status != 200)
            doc::throw_document_exception(format_t(translate(L"HTTP: Response returned with status code %1")) %
                                          status);
    }

    // The head ends with an empty line (right after the status line when no header line
    // follows it); the bytes after it stay in the buffer as the start of the body.
    const std::size_t head_end = read_through("\r\n\r\n", d.silence_timeout, feedback);
    if (head_end == 0)
        return false;
    head.bytes.assign(static_cast<const char*>(buffer.data().data()), head_end);
    buffer.consume(head_end);

    head.announced = 0;
    head.chunked = false;
    std::istringstream in(head.bytes);
    std::string line;
    std::getline(in, line); // the status line
    while (std::getline(in, line) && line != "\r") {
        const int announced = header_content_length(line);
        if (announced >= 0)
            head.announced = announced;
        if (announces_chunked(line))
            head.chunked = true;
    }
    return true;
}

int http_client_t::read_response(boost::asio::streambuf& buffer)
{
    head_t head;
    read_head(buffer, head, impl_->silence_timeout, nullptr);
    return head.announced;
}

http_client_t::body_read_e http_client_t::read_body_bytes(boost::asio::streambuf& buffer,
                                                          details::feedback_t& feedback)
{
    impl_t& d = *impl_;
    const auto [ec, n] = d.run(
        d.silence_timeout,
        [&d, &buffer](auto handler) { asio::async_read(d.socket, buffer, asio::transfer_at_least(1), handler); },
        &feedback);
    // A peer that stops sending without closing has failed, body length or not.
    if (ec == asio::error::timed_out)
        fail(ec);
    if (ec == asio::error::operation_aborted || feedback.is_cancelled())
        return body_read_e::cancelled_e;
    // Any other error has ended the connection, as its close does.
    return n == 0 || buffer.size() == 0 ? body_read_e::ended_e : body_read_e::more_e;
}

void http_client_t::copy_body(boost::asio::streambuf& buffer, const head_t& head, std::ostream& out,
                              details::feedback_t& feedback)
{
    if (head.chunked) {
        copy_chunked_body(buffer, head, out, feedback);
        return;
    }
    impl_t& d = *impl_;
    const int announced = head.announced;
    if (d.body_limit > 0 && static_cast<std::uint64_t>(announced) > d.body_limit)
        refuse_larger_body();
    long long received = 0;
    auto timer = std::chrono::steady_clock::now();
    const auto remaining = [&] {
        return static_cast<int>(std::clamp<long long>(announced - received, INT_MIN, INT_MAX));
    };
    // Writes what the buffer holds, unless it takes the body past the cap.
    const auto take = [&] {
        received += static_cast<long long>(buffer.size());
        if (d.body_limit > 0 && static_cast<std::uint64_t>(received) > d.body_limit)
            refuse_larger_body();
        drain(buffer, out);
    };
    if (buffer.size() > 0)
        take();
    for (;;) {
        const body_read_e read = read_body_bytes(buffer, feedback);
        if (read == body_read_e::cancelled_e)
            return;
        if (read == body_read_e::ended_e)
            break;
        take();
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

void http_client_t::copy_chunked_body(boost::asio::streambuf& buffer, const head_t& head, std::ostream& out,
                                      details::feedback_t& feedback)
{
    namespace http = boost::beast::http;
    impl_t& d = *impl_;
    const auto refuse_framing = [this](const error_code& ec) {
        throw_refused(format_t(translate(L"HTTP: Invalid chunked response of %1 (%2)")) % from_utf8(host_) %
                      from_utf8(ec.message()));
    };

    // Beast's parser reads the head again (it tells the framing) and hands over the chunk
    // data; the framing never reaches the output.
    http::response_parser<http::empty_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(max_head_bytes));
    parser.body_limit(d.body_limit > 0 ? boost::optional<std::uint64_t>(d.body_limit) : boost::none);
    std::uint64_t received = 0;
    auto on_data = [&](std::uint64_t, boost::beast::string_view data, error_code& ec) -> std::size_t {
        if (d.body_limit > 0 && received + data.size() > d.body_limit) {
            ec = http::error::body_limit;
            return 0;
        }
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        received += data.size();
        return data.size();
    };
    parser.on_chunk_body(on_data);

    std::string pending = head.bytes;
    const auto parse = [&] {
        while (!pending.empty() && !parser.is_done()) {
            error_code ec;
            const std::size_t used = parser.put(asio::buffer(pending), ec);
            pending.erase(0, used);
            if (ec == http::error::need_more)
                break;
            if (ec == http::error::body_limit)
                refuse_larger_body();
            if (ec)
                refuse_framing(ec);
            if (used == 0)
                break;
        }
        // What the parser leaves is an unfinished chunk line or trailer: bounded as a head.
        if (pending.size() > max_head_bytes)
            refuse_framing(http::error::header_limit);
    };

    auto timer = std::chrono::steady_clock::now();
    for (;;) {
        const auto data = buffer.data();
        pending.append(static_cast<const char*>(data.data()), data.size());
        buffer.consume(buffer.size());
        parse();
        if (parser.is_done())
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - timer > progress_interval) {
            timer = now;
            feedback.progress(static_cast<int>(
                std::clamp<long long>(head.announced - static_cast<long long>(received), INT_MIN, INT_MAX)));
        }
        const body_read_e read = read_body_bytes(buffer, feedback);
        if (read == body_read_e::cancelled_e)
            return;
        // The connection ended before the last chunk.
        if (read == body_read_e::ended_e)
            doc::throw_document_exception(translate(L"HTTP: Incomplete response"));
    }
}

void http_client_t::download(std::ostream& out, details::feedback_t& feedback)
{
    boost::asio::streambuf buffer;
    head_t head;
    if (!read_head(buffer, head, impl_->silence_timeout, &feedback))
        return;
    copy_body(buffer, head, out, feedback);
}

void http_client_t::store_body(boost::asio::streambuf& buffer, const head_t& head, const std::wstring& path,
                               details::feedback_t& feedback)
{
    const std::filesystem::path where(to_utf8(path));
    std::ofstream file(where, std::ios::binary | std::ios::trunc);
    if (!file)
        doc::throw_document_exception(std::wstring(translate(L"Cannot open file")) + L" " + path);
    try {
        copy_body(buffer, head, file, feedback);
    } catch (...) {
        // A body that failed leaves no file that could pass for the whole one.
        file.close();
        std::error_code ignored;
        std::filesystem::remove(where, ignored);
        throw;
    }
    file.close();
    if (!file) {
        std::error_code ignored;
        std::filesystem::remove(where, ignored);
        doc::throw_document_exception(std::wstring(translate(L"Cannot write file")) + L" " + path);
    }
}

void http_client_t::download_to_file(const std::wstring& path, details::feedback_t& feedback)
{
    // The file is made only for an accepted answer: a refusal leaves no empty file behind.
    boost::asio::streambuf buffer;
    head_t head;
    if (!read_head(buffer, head, impl_->silence_timeout, &feedback))
        return;
    store_body(buffer, head, path, feedback);
}

} // namespace net
