#include "link/serial_port.hpp"
#include "link/serial_settings.hpp"

#include "base/text.hpp"
#include "link/packet.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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

// The time from now to `until` for ppoll, at least 0. Reads wait to the microsecond: a wait
// rounded up to whole milliseconds would add up to 1 ms to the gap that ends every reply.
timespec wait_span(clock_type::time_point until)
{
    const auto left = std::max(until - clock_type::now(), clock_type::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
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

// Natural order: runs of digits compare as numbers, so ttyS2 comes before ttyS10.
bool port_name_less(const std::wstring& a, const std::wstring& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (iswdigit(a[i]) && iswdigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && iswdigit(a[ei]))
                ++ei;
            while (ej < b.size() && iswdigit(b[ej]))
                ++ej;
            // Leading zeros aside, the longer run is the larger number.
            std::size_t zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == L'0')
                ++zi;
            while (zj + 1 < ej && b[zj] == L'0')
                ++zj;
            if (ei - zi != ej - zj)
                return ei - zi < ej - zj;
            const int order = a.compare(zi, ei - zi, b, zj, ej - zj);
            if (order != 0)
                return order < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    return a < b;
}

// "ttyUSB0" for the prefix "ttyUSB": the prefix and a number.
bool is_numbered(const std::string& name, const std::string& prefix)
{
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The sysfs entry of a tty says a device stands behind it; UART slots of the 8250 driver
// with no chip behind them (type 0) do not count.
bool sysfs_backed(const fs::path& entry)
{
    std::error_code ec;
    if (!fs::exists(entry / "device", ec))
        return false; // virtual terminals, pseudo-terminals, the console
    return !(fs::exists(entry / "type", ec) && read_line_of(entry / "type") == "0");
}

// The path under `root` that an absolute device path names.
fs::path under_root(const fs::path& root, const fs::path& path)
{
    return root / path.relative_path();
}

// Adds the entry unless a port of that name is listed already.
void add_port(std::vector<serial_port_entry_t>& list, std::wstring name, std::wstring friendly)
{
    for (const serial_port_entry_t& port : list)
        if (port.port_name == name)
            return;
    list.push_back({std::move(name), std::move(friendly)});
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

std::filesystem::path serial_port_t::device_root()
{
    // Only for trying the program against a device tree of one's own (an emulated adapter).
    const char* root = std::getenv("LZ_DEVICE_ROOT");
    return root && root[0] == '/' ? fs::path(root) : fs::path("/");
}

std::size_t serial_port_t::list_ports(std::vector<serial_port_entry_t>& list)
{
    return list_ports(list, device_root());
}

std::size_t serial_port_t::list_ports(std::vector<serial_port_entry_t>& list, const fs::path& root)
{
    list.clear();
    const fs::path tty_class = root / "sys/class/tty";
    const fs::path dev = root / "dev";
    std::error_code ec;
    // The kernel's view: every tty with a device behind it.
    for (fs::directory_iterator it(tty_class, ec), end; !ec && it != end; it.increment(ec)) {
        if (!sysfs_backed(it->path()))
            continue;
        const std::string tty = it->path().filename().string();
        add_port(list, L"/dev/" + from_utf8(tty), friendly_name_of(it->path() / "device", tty));
    }
    // The device nodes of USB adapters and modems, and the on-board ports that answer
    // (a chip stands behind the slot).
    ec.clear();
    for (fs::directory_iterator it(dev, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string tty = it->path().filename().string();
        const bool usb = is_numbered(tty, "ttyUSB") || is_numbered(tty, "ttyACM");
        if (!usb && !(is_numbered(tty, "ttyS") && sysfs_backed(tty_class / tty)))
            continue;
        add_port(list, L"/dev/" + from_utf8(tty), std::wstring(translate(L"Serial port")) + L" (" + from_utf8(tty) + L")");
    }
    // The names udev gives adapters after their maker, model and serial number: they stay
    // the same whichever USB socket the adapter is plugged into.
    ec.clear();
    const fs::path by_id = dev / "serial/by-id";
    for (fs::directory_iterator it(by_id, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code link_ec;
        const fs::path target = fs::read_symlink(it->path(), link_ec);
        if (link_ec)
            continue;
        const fs::path resolved =
            target.is_absolute() ? under_root(root, target) : (by_id / target).lexically_normal();
        if (!fs::exists(resolved, link_ec))
            continue; // the adapter went, the link is stale
        const std::string name = it->path().filename().string();
        add_port(list, L"/dev/serial/by-id/" + from_utf8(name),
                 from_utf8(name) + L" (" + from_utf8(resolved.filename().string()) + L")");
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return port_name_less(a.port_name, b.port_name); });
    return list.size();
}

bool serial_port_t::port_exists(const std::wstring& port_name)
{
    return port_exists(port_name, device_root());
}

bool serial_port_t::port_exists(const std::wstring& port_name, const fs::path& root)
{
    const fs::path path(to_utf8(port_name));
    std::error_code ec;
    return !port_name.empty() && fs::exists(path.is_absolute() ? under_root(root, path) : path, ec);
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
    {
        std::lock_guard line(line_mutex_);
        last_byte_read_ = {};
        writes_keep_quiet_ = false;
        line_cancelled_ = false;
    }
    std::lock_guard state(state_mutex_);
    fd_ = fd;
    wake_fd_ = wake;
}

void serial_port_t::note_bytes_read(clock_type::time_point at)
{
    {
        std::lock_guard line(line_mutex_);
        last_byte_read_ = at;
    }
    line_changed_.notify_all();
}

void serial_port_t::wait_quiet_line()
{
    std::unique_lock line(line_mutex_);
    if (!writes_keep_quiet_)
        return;
    const auto limit = clock_type::now() + quiet_wait_limit;
    for (;;) {
        if (line_cancelled_)
            throw link_cancelled_t(to_utf8(translate(L"The COM port was closed.")) + " " + to_utf8(port_name_));
        const auto now = clock_type::now();
        if (now >= limit)
            return; // a line that never falls quiet: the send goes as it would without a reader
        auto until = last_byte_read_ + byte_gap;
        if (now >= until) {
            // Bytes that came but are not read yet keep the line busy: the reader takes
            // them and tells.
            int waiting = 0;
            if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0)
                return;
            until = now + byte_gap;
        }
        line_changed_.wait_until(line, std::min(until, limit));
    }
}

void serial_port_t::write(const std::uint8_t* bytes, std::size_t count)
{
    std::lock_guard lock(write_mutex_);
    if (fd_ < 0)
        throw link_cancelled_t(to_utf8(translate(L"The COM port is not open.")) + " " + to_utf8(port_name_));
    wait_quiet_line();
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
        const timespec span = wait_span(std::min(deadline, quiet_until));
        const int r = ::ppoll(fds, 2, &span, nullptr);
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
                const auto at = clock_type::now();
                note_bytes_read(at);
                quiet_until = at + byte_gap;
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

std::size_t serial_port_t::read_some(packet_t& out, std::size_t max, std::chrono::milliseconds timeout)
{
    std::lock_guard lock(read_mutex_);
    if (fd_ < 0)
        throw link_cancelled_t(to_utf8(translate(L"The COM port is not open.")) + " " + to_utf8(port_name_));
    {
        std::lock_guard line(line_mutex_);
        writes_keep_quiet_ = true;
    }
    const auto deadline = clock_type::now() + timeout;
    std::uint8_t buffer[read_block];
    std::size_t got = 0;
    while (got == 0 && max > 0) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        const timespec span = wait_span(deadline);
        const int r = ::ppoll(fds, 2, &span, nullptr);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw_disconnected(port_name_, errno);
        }
        if (fds[1].revents != 0)
            throw link_cancelled_t(to_utf8(translate(L"The COM port was closed.")) + " " + to_utf8(port_name_));
        if (r == 0)
            break; // nothing came in time
        if (fds[0].revents & POLLIN) {
            // Everything there now, in one go.
            while (got < max) {
                const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, max - got));
                if (n > 0) {
                    out.append_bytes(buffer, static_cast<std::uint32_t>(n));
                    got += static_cast<std::size_t>(n);
                    note_bytes_read(clock_type::now());
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                // Nothing more there now (a raw port reads 0 then), or the line went: what
                // came is handed out and the next read reports a line that went.
                if ((n < 0 && errno == EAGAIN) || got > 0)
                    break;
                throw_disconnected(port_name_, n < 0 ? errno : 0);
            }
            continue;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            throw_disconnected(port_name_, 0);
    }
    return got;
}

std::size_t serial_port_t::read(packet_t& out)
{
    return read(out, read_block, std::chrono::milliseconds(20 + read_block));
}

void serial_port_t::wake_fd_signal()
{
    {
        std::lock_guard line(line_mutex_);
        line_cancelled_ = true;
    }
    line_changed_.notify_all();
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
