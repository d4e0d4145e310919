#pragma once
// A small blocking HTTP client for the gateways and call servers: one object per transfer
// (construct, connect, one request, and for a GET one download), one connection per request
// ("Connection: close"; the body ends when the server closes the connection).
//
// Sockets live on the process-wide I/O service (get_io_service); the calling thread waits for
// every socket operation with a bound, so a peer that accepts and then stays silent gives a
// time-out error (boost::system::system_error with asio::error::timed_out), never a hang.
// Host names, paths and bodies are narrow UTF-8 (callers convert wide texts with to_utf8).
//
// A peer is bounded in what it may make the client hold and wait for: a response head longer
// than max_head_bytes is refused, a body may be capped (set_body_limit), and a whole request
// may get a deadline (set_deadline). A chunked body ("Transfer-Encoding: chunked") is decoded
// by Boost.Beast's parser, so callers get the body without its chunk framing.
#include <boost/asio/streambuf.hpp>
#include <boost/system/error_code.hpp>

#include "base/hook.hpp"
#include "core/commands.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

namespace net {

namespace details {

// Progress and cancellation of a body copy. The base class is the silent feedback.
class feedback_t {
public:
    virtual ~feedback_t();
    // Bytes of the announced body still to come (negative when the body is longer than
    // announced or announced no length). Called at most twice a second.
    virtual void progress(int remaining);
    // True stops the copy after the current read (whose bytes are not written).
    virtual bool is_cancelled();
};

} // namespace details

// A peer's answer went beyond a bound of the client (a head too long, a body too large) or
// broke the chunked framing. The text names the peer and the cause.
class http_refused_error_t : public doc::document_exception_simple_t {
public:
    using doc::document_exception_simple_t::document_exception_simple_t;
};

// Test seam: the port for a host (a value above 0), so that loopback servers on 127.0.0.2,
// 127.0.0.3, ... can each listen on a port of their own. The "Host: " line keeps the host text.
lz::hook_t<int(const std::string& host)>& http_port_seam();

class http_client_t {
public:
    // How long connecting may take, and how long the peer may stay silent while a request
    // is written or a response is read.
    static constexpr std::chrono::milliseconds default_connect_timeout{10000};
    static constexpr std::chrono::milliseconds default_silence_timeout{60000};
    // How long a form POST waits for the head of its answer (a call server builds the log
    // archive first); a cancellation through the feedback ends the wait within a second.
    static constexpr std::chrono::milliseconds default_archive_timeout{30 * 60 * 1000};
    // The longest response head (status line and header block) the client reads.
    static constexpr std::size_t max_head_bytes = 64 * 1024;

    http_client_t();
    ~http_client_t();
    http_client_t(const http_client_t&) = delete;
    http_client_t& operator=(const http_client_t&) = delete;

    // Bounds of this client's socket operations (before connect).
    void set_timeouts(std::chrono::milliseconds connect, std::chrono::milliseconds silence);
    void set_archive_timeout(std::chrono::milliseconds wait);
    // The most body bytes the client takes (0: no cap, the default). A head announcing more,
    // or a body that grows past it, throws http_refused_error_t "HTTP: The response of %1 is
    // larger than %2 bytes" before any byte beyond the cap is written.
    void set_body_limit(std::uint64_t bytes);
    // Bounds everything that follows (connecting, the request, the head and the whole body) to
    // `total` from now. Past it the wait ends with the time-out system error, its text naming
    // the host and the bound.
    void set_deadline(std::chrono::milliseconds total);
    // The bounds new clients start with (the defaults above until changed; tests shorten them
    // for silent peers). Returns the previous pair.
    static std::pair<std::chrono::milliseconds, std::chrono::milliseconds>
    set_default_timeouts(std::chrono::milliseconds connect, std::chrono::milliseconds silence);

    // Stores the host, resolves it (the port is the one http_port_seam() gives for the host,
    // else cfg::get_gateway_http_port(), 80 unless set) and connects to the first endpoint that accepts. Throws the system error.
    void connect(const char* host);
    const std::string& host() const { return host_; }

    // GET path HTTP/1.0; the answer is read with download or download_to_file.
    void write_get_request(const std::string& path);
    // POST path HTTP/1.1 with "Content-Type: text/plain", then reads the response head:
    // throws unless the status is 200. The response body is not read.
    void write_post_text_request(const std::string& path, const std::string& body);
    // POST path HTTP/1.0 with a form body, then stores the response body in `file` as
    // download_to_file does. The head may take up to the archive time-out; a cancellation
    // during that wait returns without error and without a file.
    void write_post_form_request(const std::string& path, const std::string& body, const std::wstring& file,
                                 details::feedback_t& feedback);

    // Reads and checks the status line and the header block into `buffer`; returns the
    // announced body length (0 when none). Bytes after the head stay in the buffer. Throws
    // the system error when the connection ends before the head is complete, the document
    // error "HTTP: Invalid response" for a status line that is not HTTP, and "HTTP: Response
    // returned with status code %1" for any status other than 200; http_refused_error_t
    // "HTTP: The response head of %1 is longer than %2 bytes" when no end of the head (or of
    // the status line) comes within max_head_bytes.
    int read_response(boost::asio::streambuf& buffer);
    // Reads the response head, then copies the whole body into `out` until the connection
    // ends (a chunked body: until its last chunk, decoded). A body that ends before the
    // announced length (or its last chunk) throws "HTTP: Incomplete response"; broken chunk
    // framing throws http_refused_error_t; a peer silent past the silence bound throws the
    // time-out; a cancellation (also while the head is awaited) stops without error.
    void download(std::ostream& out, details::feedback_t& feedback);
    // Reads the response head; only after an accepted one creates or truncates the file
    // (binary) and copies the body into it as download does. A file that cannot be opened or
    // written throws the document error "Cannot open file" / "Cannot write file" + path. A
    // body that fails (cut, refused, timed out) removes the file it made before the error
    // goes on; a cancelled one leaves the bytes copied so far.
    void download_to_file(const std::wstring& path, details::feedback_t& feedback);

    // The request bytes of the three shapes, as they go on the wire.
    static std::string get_request_bytes(const std::string& path, const std::string& host);
    static std::string post_text_request_bytes(const std::string& path, const std::string& host,
                                               const std::string& body);
    static std::string post_form_request_bytes(const std::string& path, const std::string& host,
                                               const std::string& body);

    // The announced length of one header line (the carriage return kept at its end): the
    // number after "Content-Length:" (case-sensitive, anywhere in the line; leading blanks
    // skipped; no digits give 0), or -1 when the line does not carry it.
    static int header_content_length(const std::string& line);

private:
    struct impl_t;
    // What read_head learnt of the head.
    struct head_t {
        int announced = 0;
        bool chunked = false;
        std::string bytes; // the head as it came, status line and header block
    };
    void send(const std::string& bytes);
    // read_response with the first line's wait bounded by `first_bound`; with `feedback`,
    // false when it was cancelled during the wait for the head.
    bool read_head(boost::asio::streambuf& buffer, head_t& head, std::chrono::milliseconds first_bound,
                   details::feedback_t* feedback);
    // What read_body_bytes found: more bytes in the buffer, the end of the connection, or a
    // cancelled wait.
    enum class body_read_e {
        more_e,
        ended_e,
        cancelled_e
    };
    // Waits, within the silence time-out, for more of the body in the buffer; a peer that stays
    // silent fails.
    body_read_e read_body_bytes(boost::asio::streambuf& buffer, details::feedback_t& feedback);
    void copy_body(boost::asio::streambuf& buffer, const head_t& head, std::ostream& out, details::feedback_t& feedback);
    void copy_chunked_body(boost::asio::streambuf& buffer, const head_t& head, std::ostream& out,
                           details::feedback_t& feedback);
    void store_body(boost::asio::streambuf& buffer, const head_t& head, const std::wstring& path,
                    details::feedback_t& feedback);
    // Throws the error of a socket operation; a time-out past the deadline names the host.
    [[noreturn]] void fail(const boost::system::error_code& ec) const;
    [[noreturn]] void refuse_larger_body() const;

    std::string host_;
    std::shared_ptr<impl_t> impl_;
};

} // namespace net
