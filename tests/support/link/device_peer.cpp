#include "link/device_peer.hpp"

#include "devtypes/packet.hpp"
#include "link/framing.hpp"
#include "link/wire.hpp"

#include <poll.h>
#include <unistd.h>

namespace test {
namespace {

void write_all(int fd, const net::packet_t& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

net::packet_t service_frame(std::uint8_t kind, std::uint32_t address)
{
    net::packet_t payload;
    payload << net::u8_t(net::wire::selector_service) << net::u8_t(kind) << net::le32_t(address);
    return net::encode_frame(payload);
}

} // namespace

device_peer_t::device_peer_t(int fd, std::uint32_t address, mode_e mode, bool announce)
    : fd_(fd)
    , address_(address)
    , mode_(mode)
    , announce_(announce)
    , thread_([this] { run(); })
{
}

device_peer_t::~device_peer_t()
{
    cut();
}

void device_peer_t::cut()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void device_peer_t::run()
{
    if (announce_ && mode_ != mode_e::silent)
        write_all(fd_, service_frame(net::wire::service_announce, address_));
    net::frame_decoder_t decoder([this](net::packet_t& payload) {
        ++frames_;
        if (mode_ == mode_e::silent)
            return;
        if (payload.size() == 2 && payload[0] == net::wire::selector_service && payload[1] == net::wire::service_identify)
            write_all(fd_, service_frame(net::wire::service_answer, address_));
        else
            write_all(fd_, net::encode_frame(payload));
    });
    std::uint8_t buffer[4096];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        decoder.feed(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace test
