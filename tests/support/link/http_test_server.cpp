#include "link/http_test_server.hpp"

#include "link/http_client.hpp"
#include "shell/settings.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <chrono>
#include <optional>

namespace test {
namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* upload_path = "/upload_lumoplant.cgi";
constexpr const char* file_prefix = "/lumofile/";
constexpr const char* ramdisk_prefix = "/ramdisk/";
constexpr const char* log_servlet = "/Zefra-server/logDownload/LogDownloadServlet";

struct log_archive_t {
    std::string body;
    std::chrono::milliseconds delay{0};
    int pieces = 1;
    std::chrono::milliseconds pause{0};
};
constexpr const char* part_marker = "--abc--\r\n";

// The name and content of a two-part upload body, or false when the body is not one.
bool split_upload(const std::string& body, std::string& name, std::string& content)
{
    const std::string marker = part_marker;
    if (body.size() < 2 * marker.size() || body.compare(0, marker.size(), marker) != 0 ||
        body.compare(body.size() - marker.size(), marker.size(), marker) != 0)
        return false;
    const auto name_end = body.find("\r\n", marker.size());
    const std::size_t content_end = body.size() - marker.size() - 2;
    if (name_end == std::string::npos || name_end + 2 > content_end || body.compare(content_end, 2, "\r\n") != 0)
        return false;
    name = body.substr(marker.size(), name_end - marker.size());
    content = body.substr(name_end + 2, content_end - name_end - 2);
    return true;
}

} // namespace

struct http_test_server_t::impl_t {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    mode_e mode = mode_e::normal_e;
    std::string raw;
    int raw_pieces = 1;
    std::chrono::milliseconds raw_pause{0};
    std::string endless_prefix;
    std::string endless_piece;
    std::chrono::milliseconds endless_pause{0};
    std::atomic<std::uint64_t> endless_sent{0};
    std::vector<std::string> requests;
    std::string last_upload;
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> ramdisk;
    std::map<std::string, log_archive_t> archives;

    // Waits `pause`, or less when the server stops; false when it stops.
    bool pause_unless_stopping(std::chrono::milliseconds pause)
    {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, pause, [this] { return stopping; });
    }
};

http_test_server_t::http_test_server_t(const std::string& address)
    : impl_(std::make_unique<impl_t>()), address_(address)
{
    const tcp::endpoint endpoint(asio::ip::make_address(address_), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    port_ = impl_->acceptor.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
}

http_test_server_t::~http_test_server_t()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    // Wakes the accept with a connection of our own.
    try {
        asio::io_context io;
        tcp::socket poke(io);
        poke.connect(tcp::endpoint(asio::ip::make_address(address_), static_cast<unsigned short>(port_)));
    } catch (const std::exception&) {
    }
    thread_.join();
}

void http_test_server_t::set_mode(mode_e mode)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->mode = mode;
    }
    impl_->wake.notify_all();
}

void http_test_server_t::set_slow_response(const std::string& bytes, int pieces, std::chrono::milliseconds pause)
{
    set_raw_response(bytes);
    std::lock_guard lock(impl_->mutex);
    impl_->raw_pieces = std::max(1, pieces);
    impl_->raw_pause = pause;
}

void http_test_server_t::set_raw_response(const std::string& bytes)
{
    std::lock_guard lock(impl_->mutex);
    impl_->raw_pieces = 1;
    impl_->raw_pause = std::chrono::milliseconds(0);
    impl_->raw = bytes;
    impl_->mode = mode_e::raw_e;
    impl_->wake.notify_all();
}

void http_test_server_t::set_endless_response(const std::string& prefix, const std::string& piece,
                                              std::chrono::milliseconds pause)
{
    std::lock_guard lock(impl_->mutex);
    impl_->endless_prefix = prefix;
    impl_->endless_piece = piece.empty() ? std::string("x") : piece;
    impl_->endless_pause = pause;
    impl_->mode = mode_e::endless_e;
    impl_->wake.notify_all();
}

std::uint64_t http_test_server_t::endless_bytes_sent() const
{
    return impl_->endless_sent.load();
}

std::vector<std::string> http_test_server_t::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::string http_test_server_t::last_upload_body() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->last_upload;
}

void http_test_server_t::put_file(const std::string& name, const std::string& content)
{
    std::lock_guard lock(impl_->mutex);
    impl_->files[name] = content;
}

std::string http_test_server_t::file(const std::string& name) const
{
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->files.find(name);
    return it == impl_->files.end() ? std::string() : it->second;
}

bool http_test_server_t::has_file(const std::string& name) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->files.count(name) != 0;
}

void http_test_server_t::put_ramdisk_file(const std::string& name, const std::string& content)
{
    std::lock_guard lock(impl_->mutex);
    impl_->ramdisk[name] = content;
}

void http_test_server_t::set_log_archive(const std::string& kind, const std::string& archive,
                                         std::chrono::milliseconds delay, int pieces, std::chrono::milliseconds pause)
{
    std::lock_guard lock(impl_->mutex);
    impl_->archives[kind] = log_archive_t{archive, delay, std::max(1, pieces), pause};
}

const char* http_test_server_t::html_page()
{
    return "<!DOCTYPE html>\n<html><head><title>Ossel</title></head><body><p>Login required</p></body></html>\n";
}

void http_test_server_t::serve()
{
    for (;;) {
        tcp::socket socket(impl_->io);
        boost::system::error_code ec;
        impl_->acceptor.accept(socket, ec);
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->stopping)
                return;
        }
        if (ec)
            continue;
        try {
            // Reads the request through Beast's parser, keeping the bytes as they came.
            http::request_parser<http::string_body> parser;
            parser.body_limit(64 * 1024 * 1024);
            std::string arrived;
            std::string pending;
            char chunk[4096];
            while (!parser.is_done()) {
                const std::size_t n = socket.read_some(asio::buffer(chunk), ec);
                if (ec)
                    break;
                arrived.append(chunk, n);
                pending.append(chunk, n);
                while (!pending.empty() && !parser.is_done()) {
                    boost::beast::error_code parse_error;
                    const std::size_t used = parser.put(asio::buffer(pending), parse_error);
                    pending.erase(0, used);
                    if (parse_error == http::error::need_more)
                        break;
                    if (parse_error)
                        throw boost::system::system_error(parse_error);
                }
            }
            mode_e mode;
            std::string raw;
            int pieces = 1;
            std::chrono::milliseconds pause{0};
            {
                std::lock_guard lock(impl_->mutex);
                impl_->requests.push_back(arrived);
                mode = impl_->mode;
                raw = impl_->raw;
                pieces = impl_->raw_pieces;
                pause = impl_->raw_pause;
            }
            if (!parser.is_done())
                continue;
            const auto& request = parser.get();
            const std::string target(request.target());

            http::response<http::string_body> response;
            response.version(10);
            response.keep_alive(false);
            response.set(http::field::server, "ossel-test");
            bool truncate = false;
            if (mode == mode_e::silence_e) {
                std::unique_lock lock(impl_->mutex);
                impl_->wake.wait(lock, [this] { return impl_->stopping || impl_->mode != mode_e::silence_e; });
                if (impl_->stopping)
                    return;
                continue;
            }
            if (mode == mode_e::endless_e) {
                std::string prefix, piece;
                std::chrono::milliseconds pause{0};
                {
                    std::lock_guard lock(impl_->mutex);
                    prefix = impl_->endless_prefix;
                    piece = impl_->endless_piece;
                    pause = impl_->endless_pause;
                }
                impl_->endless_sent += asio::write(socket, asio::buffer(prefix), ec);
                while (!ec) {
                    if (pause.count() > 0 && !impl_->pause_unless_stopping(pause))
                        return;
                    {
                        std::lock_guard lock(impl_->mutex);
                        if (impl_->stopping)
                            return;
                    }
                    impl_->endless_sent += asio::write(socket, asio::buffer(piece), ec);
                }
                continue;
            }
            if (mode == mode_e::raw_e) {
                const std::size_t piece = (raw.size() + pieces - 1) / pieces;
                for (std::size_t at = 0; at < raw.size() && !ec; at += piece) {
                    if (at > 0)
                        std::this_thread::sleep_for(pause);
                    asio::write(socket, asio::buffer(raw.data() + at, std::min(piece, raw.size() - at)), ec);
                }
                socket.shutdown(tcp::socket::shutdown_both, ec);
                continue;
            }
            if (mode == mode_e::normal_e && request.method() == http::verb::post && target == log_servlet) {
                // The archive of the kind named by the form body, after the server "built" it.
                const std::string form = request.body();
                const std::string prefix = "log_type=", suffix = "_LOG";
                std::optional<log_archive_t> archive;
                if (form.size() > prefix.size() + suffix.size() && form.rfind(prefix, 0) == 0 &&
                    form.compare(form.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    std::lock_guard lock(impl_->mutex);
                    const auto it =
                        impl_->archives.find(form.substr(prefix.size(), form.size() - prefix.size() - suffix.size()));
                    if (it != impl_->archives.end())
                        archive = it->second;
                }
                if (archive) {
                    if (!impl_->pause_unless_stopping(archive->delay))
                        return;
                    const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                                              std::to_string(archive->body.size()) + "\r\nConnection: close\r\n\r\n";
                    asio::write(socket, asio::buffer(bytes), ec);
                    const std::size_t piece = (archive->body.size() + archive->pieces - 1) / archive->pieces;
                    for (std::size_t at = 0; at < archive->body.size() && !ec; at += piece) {
                        if (at > 0 && !impl_->pause_unless_stopping(archive->pause))
                            return;
                        asio::write(socket,
                                    asio::buffer(archive->body.data() + at, std::min(piece, archive->body.size() - at)),
                                    ec);
                    }
                    socket.shutdown(tcp::socket::shutdown_both, ec);
                    continue;
                }
            }
            response.result(http::status::not_found);
            response.set(http::field::content_type, "text/html");
            response.body() = "<html><body>404 Not Found</body></html>";
            if (mode == mode_e::html_e) {
                response.result(http::status::ok);
                response.body() = html_page();
            } else if (mode != mode_e::not_found_e) {
                std::lock_guard lock(impl_->mutex);
                std::string name, content;
                if (request.method() == http::verb::post && target == upload_path) {
                    impl_->last_upload = request.body();
                    if (split_upload(request.body(), name, content)) {
                        impl_->files[name] = content;
                        response.result(http::status::ok);
                        response.set(http::field::content_type, "text/plain");
                        response.body() = "OK\n";
                    } else {
                        response.result(http::status::bad_request);
                    }
                } else if (request.method() == http::verb::get && target.rfind(file_prefix, 0) == 0) {
                    const auto it = impl_->files.find(target.substr(std::string(file_prefix).size()));
                    if (it != impl_->files.end()) {
                        response.result(http::status::ok);
                        response.set(http::field::content_type, "application/octet-stream");
                        response.body() = it->second;
                        truncate = mode == mode_e::truncated_e;
                    }
                } else if (request.method() == http::verb::get && target.rfind(ramdisk_prefix, 0) == 0) {
                    const auto it = impl_->ramdisk.find(target.substr(std::string(ramdisk_prefix).size()));
                    if (it != impl_->ramdisk.end()) {
                        response.result(http::status::ok);
                        response.set(http::field::content_type, "text/plain");
                        response.body() = it->second;
                        truncate = mode == mode_e::truncated_e;
                    }
                }
            }
            response.prepare_payload();
            if (truncate) {
                // The head announces the whole file; half of it follows, then the end.
                const std::string whole = response.body();
                response.body() = whole.substr(0, whole.size() / 2);
                response.set(http::field::content_length, std::to_string(whole.size()));
                http::write(socket, response, ec);
            } else {
                http::write(socket, response, ec);
            }
            socket.shutdown(tcp::socket::shutdown_both, ec);
        } catch (const std::exception&) {
        }
    }
}

} // namespace test

namespace test {

void use_as_gateway_http(const http_test_server_t& server)
{
    cfg::set_device_setting(L"gateway-http-port", std::to_wstring(server.port()));
}

http_port_seam_t::http_port_seam_t(std::vector<const http_test_server_t*> servers)
{
    std::map<std::string, int> ports;
    for (const http_test_server_t* server : servers)
        ports[server->address()] = server->port();
    net::http_port_seam() = [ports](const std::string& host) {
        const auto it = ports.find(host);
        return it == ports.end() ? 0 : it->second;
    };
}

http_port_seam_t::~http_port_seam_t()
{
    net::http_port_seam() = nullptr;
}

} // namespace test
