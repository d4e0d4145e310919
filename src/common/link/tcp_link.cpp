#include "link/tcp_link.hpp"

#include "base/text.hpp"
#include "link/io_service.hpp"
#include "link/packet.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace net {
namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace {

// How long closing waits for the I/O thread to confirm; it only fails to when the service
// has already been shut down.
constexpr std::chrono::seconds close_bound{5};

std::string text_of(const wchar_t* what)
{
    return to_utf8(translate(what));
}

} // namespace

struct tcp_link_t::impl_t {
    explicit impl_t(asio::io_context& io)
        : socket(io)
        , resolver(io)
    {
    }

    struct read_op_t {
        std::array<std::uint8_t, 4096> buffer;
        std::promise<std::pair<error_code, std::size_t>> done;
    };

    // Touched on the I/O thread only.
    tcp::socket socket;
    tcp::resolver resolver;

    std::atomic<bool> connected{false};
    std::atomic<bool> cancelled{false};
    std::string name;
    mutable std::mutex name_mutex;

    // Under read_mutex: the read still waiting on the socket (kept across time-outs) and
    // the bytes received but not yet handed out.
    std::mutex read_mutex;
    std::shared_ptr<read_op_t> pending;
    std::future<std::pair<error_code, std::size_t>> pending_result;
    std::vector<std::uint8_t> received;
    std::mutex write_mutex;
};

std::pair<std::string, std::string> tcp_link_t::split_address(const std::string& address,
                                                              const std::string& fallback_port)
{
    if (!address.empty() && address.front() == '[') {
        const auto close = address.find(']');
        if (close != std::string::npos) {
            std::string host = address.substr(1, close - 1);
            if (close + 1 < address.size() && address[close + 1] == ':' && close + 2 < address.size())
                return {host, address.substr(close + 2)};
            return {host, fallback_port};
        }
    }
    const auto colon = address.rfind(':');
    if (colon != std::string::npos && address.find(':') == colon && colon + 1 < address.size())
        return {address.substr(0, colon), address.substr(colon + 1)};
    if (colon != std::string::npos && address.find(':') == colon)
        return {address.substr(0, colon), fallback_port};
    return {address, fallback_port};
}

tcp_link_t::tcp_link_t()
    : impl_(std::make_shared<impl_t>(get_io_service()))
{
}

tcp_link_t::~tcp_link_t()
{
    close();
}

void tcp_link_t::connect(const std::string& address, std::chrono::milliseconds timeout)
{
    close();
    auto [host, port] = split_address(address);
    std::scoped_lock lock(impl_->read_mutex, impl_->write_mutex);
    {
        std::lock_guard name_lock(impl_->name_mutex);
        impl_->name = host + ":" + port;
    }
    impl_->cancelled = false;
    auto done = std::make_shared<std::promise<error_code>>();
    auto result = done->get_future();
    auto self = impl_;
    asio::post(self->socket.get_executor(), [self, done, host = host, port = port] {
        self->resolver.async_resolve(host, port, [self, done](const error_code& ec, const tcp::resolver::results_type& results) {
            if (ec || self->cancelled) {
                done->set_value(ec ? ec : asio::error::operation_aborted);
                return;
            }
            asio::async_connect(self->socket, results, [self, done](const error_code& ec, const tcp::endpoint&) {
                done->set_value(ec);
            });
        });
    });
    const std::string failure = text_of(L"Cannot connect to") + " " + impl_->name + ": ";
    if (result.wait_for(timeout) != std::future_status::ready) {
        impl_->cancelled = true;
        asio::post(self->socket.get_executor(), [self] {
            error_code ignored;
            self->resolver.cancel();
            self->socket.close(ignored);
        });
        result.wait_for(close_bound);
        throw link_timeout_t(failure + text_of(L"no answer within") + " " + std::to_string(timeout.count()) + " ms");
    }
    if (const error_code ec = result.get()) {
        asio::post(self->socket.get_executor(), [self] {
            error_code ignored;
            self->socket.close(ignored);
        });
        throw link_error_t(failure + ec.message());
    }
    impl_->connected = true;
}

void tcp_link_t::write(const std::uint8_t* bytes, std::size_t count)
{
    std::lock_guard lock(impl_->write_mutex);
    if (!impl_->connected || impl_->cancelled)
        throw link_cancelled_t(text_of(L"The connection is closed.") + " " + impl_->name);
    auto data = std::make_shared<std::vector<std::uint8_t>>(bytes, bytes + count);
    auto done = std::make_shared<std::promise<error_code>>();
    auto result = done->get_future();
    auto self = impl_;
    asio::post(self->socket.get_executor(), [self, data, done] {
        if (self->cancelled) {
            done->set_value(asio::error::operation_aborted);
            return;
        }
        asio::async_write(self->socket, asio::buffer(*data), [self, data, done](const error_code& ec, std::size_t) {
            done->set_value(ec);
        });
    });
    if (result.wait_for(write_timeout) != std::future_status::ready) {
        cancel(); // a peer that takes no bytes for this long is gone
        result.wait_for(close_bound);
        throw link_timeout_t(text_of(L"The peer does not take any data.") + " " + impl_->name);
    }
    const error_code ec = result.get();
    if (ec == asio::error::operation_aborted || impl_->cancelled)
        throw link_cancelled_t(text_of(L"The connection is closed.") + " " + impl_->name);
    if (ec)
        throw link_error_t(text_of(L"The connection was lost.") + " " + impl_->name + ": " + ec.message());
}

std::size_t tcp_link_t::read(packet_t& out, std::size_t max, std::chrono::milliseconds timeout)
{
    impl_t& d = *impl_;
    std::lock_guard lock(d.read_mutex);
    if (!d.connected || d.cancelled)
        throw link_cancelled_t(text_of(L"The connection is closed.") + " " + d.name);
    if (d.received.empty()) {
        if (!d.pending) {
            d.pending = std::make_shared<impl_t::read_op_t>();
            d.pending_result = d.pending->done.get_future();
            auto self = impl_;
            auto op = d.pending;
            asio::post(self->socket.get_executor(), [self, op] {
                if (self->cancelled) {
                    op->done.set_value({asio::error::operation_aborted, 0});
                    return;
                }
                self->socket.async_read_some(asio::buffer(op->buffer), [self, op](const error_code& ec, std::size_t n) {
                    op->done.set_value({ec, n});
                });
            });
        }
        if (d.pending_result.wait_for(timeout) != std::future_status::ready)
            return 0; // the read stays pending for the next call
        const auto [ec, n] = d.pending_result.get();
        const auto op = std::move(d.pending);
        d.pending.reset();
        if (ec == asio::error::eof)
            throw link_error_t(text_of(L"The peer closed the connection.") + " " + d.name);
        if (ec == asio::error::operation_aborted || d.cancelled)
            throw link_cancelled_t(text_of(L"The connection is closed.") + " " + d.name);
        if (ec)
            throw link_error_t(text_of(L"The connection was lost.") + " " + d.name + ": " + ec.message());
        d.received.assign(op->buffer.begin(), op->buffer.begin() + n);
    }
    const std::size_t take = std::min(max, d.received.size());
    out.append_bytes(d.received.data(), static_cast<std::uint32_t>(take));
    d.received.erase(d.received.begin(), d.received.begin() + take);
    return take;
}

void tcp_link_t::cancel()
{
    impl_->cancelled = true;
    auto self = impl_;
    asio::post(self->socket.get_executor(), [self] {
        error_code ignored;
        self->resolver.cancel();
        self->socket.cancel(ignored);
    });
}

void tcp_link_t::close()
{
    cancel();
    impl_t& d = *impl_;
    std::scoped_lock lock(d.read_mutex, d.write_mutex);
    auto self = impl_;
    auto done = std::make_shared<std::promise<void>>();
    auto closed = done->get_future();
    asio::post(self->socket.get_executor(), [self, done] {
        error_code ignored;
        self->socket.close(ignored);
        done->set_value();
    });
    closed.wait_for(close_bound);
    if (d.pending)
        d.pending_result.wait_for(close_bound);
    d.pending.reset();
    d.received.clear();
    d.connected = false;
}

bool tcp_link_t::is_open() const
{
    return impl_->connected && !impl_->cancelled;
}

std::string tcp_link_t::name() const
{
    std::lock_guard lock(impl_->name_mutex);
    return impl_->name;
}

} // namespace net
