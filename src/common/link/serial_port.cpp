#include "link/serial_port.hpp"
#include "link/serial_settings.hpp"

#include "base/text.hpp"
#include "devtypes/packet.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace net {
namespace {

using clock_type = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string reason_of(int code)
{
    return std::system_category().message(code);
}

[[noreturn]] void throw_port_error(const wchar_t* what, const std::wstring& port, int code)
{
    throw link_error_t(to_utf8(translate(what)) + " " + to_utf8(port) + ": " + reason_of(code));
}

[[noreturn]] void throw_disconnected(const std::wstring& port, int code)
{
    std::string text = to_utf8(translate(L"The COM port was disconnected.")) + " " + to_utf8(port);
    if (code != 0)
        text += ": " + reason_of(code);
    throw link_error_t(text);
}

speed_t termios_speed(unsigned bits_per_second)
{
    switch (bits_per_second) {
    case 115200: return B115200;
    case 57600: return B57600;
    case 38400: return B38400;
    case 19200: return B19200;
    case 4800: return B4800;
    case 2400: return B2400;
    case 1200: return B1200;
    default: return B9600;
    }
}

// Milliseconds from now to `until`, rounded up, at least 0.
int wait_ms(clock_type::time_point until)
{
    const auto left = until - clock_type::now();
    if (left <= clock_type::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

std::string read_line_of(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// "Maker Product (ttyUSB0)" from the USB device above the tty, "Serial port (ttyS0)"
// when nothing names it.
std::wstring friendly_name_of(const fs::path& device, const std::string& tty)
{
    std::error_code ec;
    fs::path dir = fs::canonical(device, ec);
    std::string text;
    for (int up = 0; !ec && up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
        if (fs::exists(dir / "product", ec)) {
            const std::string maker = read_line_of(dir / "manufacturer");
            const std::string product = read_line_of(dir / "product");
            text = maker.empty() ? product : product.empty() ? maker : maker + " " + product;
            break;
        }
    }
    std::wstring name = text.empty() ? std::wstring(translate(L"Serial port")) : from_utf8(text);
    return name + L" (" + from_utf8(tty) + L")";
}

// ttyS2 before ttyS10: the trailing numbers compare as numbers.
bool port_name_less(const std::wstring& a, const std::wstring& b)
{
    auto split = [](const std::wstring& s) {
        std::size_t i = s.size();
        while (i > 0 && iswdigit(s[i - 1]))
            --i;
        const std::size_t digits = s.size() - i;
        return std::make_tuple(s.substr(0, i), digits == 0 || digits > 9 ? 0ul : std::stoul(s.substr(i)), s);
    };
    return split(a) < split(b);
}

} // namespace

bool details::set_serial_line(termios& tio, int speed_code, bool handshake, int parity)
{
    ::cfmakeraw(&tio);
    // cfmakeraw leaves input flow control alone: the kernel would put XON/XOFF bytes into
    // the binary stream.
    tio.c_iflag &= ~(IXOFF | IXANY);
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    if (parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        tio.c_cflag |= PARENB;
    if (handshake)
        tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = termios_speed(serial_port_t::speed_of_code(speed_code));
    return ::cfsetispeed(&tio, speed) == 0 && ::cfsetospeed(&tio, speed) == 0;
}

std::unique_ptr<serial_port_t> serial_port_t::open(const std::wstring& port_name, bool exact)
{
    if (exact)
        return std::make_unique<serial_port_t>(port_name);
    std::vector<serial_port_entry_t> ports;
    list_ports(ports);
    return std::make_unique<serial_port_t>(choose_port(port_name, exact, ports));
}

std::wstring serial_port_t::choose_port(const std::wstring& port_name, bool exact,
                                        const std::vector<serial_port_entry_t>& ports)
{
    if (!exact) {
        for (const auto& port : ports)
            if (port.friendly_name.find(brand_word) != std::wstring::npos)
                return port.port_name;
    }
    return port_name;
}

std::size_t serial_port_t::list_ports(std::vector<serial_port_entry_t>& list)
{
    return list_ports(list, "/sys");
}

std::size_t serial_port_t::list_ports(std::vector<serial_port_entry_t>& list, const fs::path& sysfs_root)
{
    list.clear();
    std::error_code ec;
    for (fs::directory_iterator it(sysfs_root / "class" / "tty", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path device = it->path() / "device";
        std::error_code dev_ec;
        if (!fs::exists(device, dev_ec))
            continue; // virtual terminals, pseudo-terminals, the console
        if (fs::exists(it->path() / "type", dev_ec) && read_line_of(it->path() / "type") == "0")
            continue; // a UART slot with no chip behind it (the 8250 driver's placeholders)
        const std::string tty = it->path().filename().string();
        list.push_back({L"/dev/" + from_utf8(tty), friendly_name_of(device, tty)});
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return port_name_less(a.port_name, b.port_name); });
    return list.size();
}

unsigned serial_port_t::speed_of_code(int speed_code)
{
    switch (speed_code) {
    case 0: return 115200;
    case 1: return 57600;
    case 2: return 38400;
    case 3: return 19200;
    case 5: return 4800;
    case 6: return 2400;
    case 7: return 1200;
    default: return 9600;
    }
}

serial_port_t::serial_port_t(std::wstring port_name)
    : port_name_(std::move(port_name))
{
}

serial_port_t::~serial_port_t()
{
    close();
}

void serial_port_t::open(int speed_code, bool handshake, int parity)
{
    close();
    std::scoped_lock lock(read_mutex_, write_mutex_);
    const std::string path = to_utf8(port_name_);
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw_port_error(L"Cannot open COM port.", port_name_, errno);
    auto fail = [&](const wchar_t* what, int code) {
        ::close(fd);
        throw_port_error(what, port_name_, code);
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail(L"Cannot open COM port.", errno == EWOULDBLOCK ? EBUSY : errno);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        fail(L"Cannot change COM port state", errno);
    if (!details::set_serial_line(tio, speed_code, handshake, parity) || ::tcsetattr(fd, TCSANOW, &tio) != 0)
        fail(L"Cannot change COM port state", errno);
    ::tcflush(fd, TCIOFLUSH);
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        fail(L"Cannot open COM port.", errno);
    std::lock_guard state(state_mutex_);
    fd_ = fd;
    wake_fd_ = wake;
}

void serial_port_t::write(const std::uint8_t* bytes, std::size_t count)
{
    std::lock_guard lock(write_mutex_);
    if (fd_ < 0)
        throw link_cancelled_t(to_utf8(translate(L"The COM port is not open.")) + " " + to_utf8(port_name_));
    std::vector<std::uint8_t> buffer(bytes, bytes + count);
    if (count == 64)
        buffer.push_back(13);
    const auto deadline = clock_type::now() + std::chrono::milliseconds(10 + buffer.size());
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::write(fd_, buffer.data() + done, buffer.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            throw_disconnected(port_name_, errno);
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
        const int r = ::poll(fds, 2, wait_ms(deadline));
        if (r < 0 && errno != EINTR)
            throw_disconnected(port_name_, errno);
        if (fds[1].revents != 0)
            throw link_cancelled_t(to_utf8(translate(L"The COM port was closed.")) + " " + to_utf8(port_name_));
        if (r == 0)
            throw link_timeout_t(to_utf8(translate(L"Cannot write to the COM port in time.")) + " " + to_utf8(port_name_));
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            throw_disconnected(port_name_, 0);
    }
}

std::size_t serial_port_t::read(packet_t& out, std::size_t max, std::chrono::milliseconds timeout)
{
    std::lock_guard lock(read_mutex_);
    if (fd_ < 0)
        throw link_cancelled_t(to_utf8(translate(L"The COM port is not open.")) + " " + to_utf8(port_name_));
    const auto deadline = clock_type::now() + timeout;
    auto quiet_until = deadline;
    std::uint8_t buffer[read_block];
    std::size_t got = 0;
    while (got < max) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        const int r = ::poll(fds, 2, wait_ms(std::min(deadline, quiet_until)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw_disconnected(port_name_, errno);
        }
        if (fds[1].revents != 0)
            throw link_cancelled_t(to_utf8(translate(L"The COM port was closed.")) + " " + to_utf8(port_name_));
        if (r == 0)
            break; // the total time or the gap after the last byte has run out
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, max - got));
            if (n > 0) {
                out.append_bytes(buffer, static_cast<std::uint32_t>(n));
                got += static_cast<std::size_t>(n);
                quiet_until = clock_type::now() + byte_gap;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (got > 0)
                break; // hand out what came before the line went; the next read reports it
            throw_disconnected(port_name_, n < 0 ? errno : 0);
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            if (got > 0)
                break;
            throw_disconnected(port_name_, 0);
        }
    }
    return got;
}

std::size_t serial_port_t::read(packet_t& out)
{
    return read(out, read_block, std::chrono::milliseconds(20 + read_block));
}

void serial_port_t::wake_fd_signal()
{
    std::lock_guard state(state_mutex_);
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
    }
}

void serial_port_t::cancel()
{
    wake_fd_signal();
}

void serial_port_t::close()
{
    wake_fd_signal();
    std::scoped_lock lock(read_mutex_, write_mutex_);
    std::lock_guard state(state_mutex_);
    if (fd_ >= 0)
        ::close(fd_); // also drops the lock on the port
    if (wake_fd_ >= 0)
        ::close(wake_fd_);
    fd_ = -1;
    wake_fd_ = -1;
}

bool serial_port_t::is_open() const
{
    std::lock_guard state(state_mutex_);
    return fd_ >= 0;
}

std::string serial_port_t::name() const
{
    return to_utf8(port_name_);
}

} // namespace net
