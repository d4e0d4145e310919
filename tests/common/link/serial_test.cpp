// The serial port over a pseudo-terminal pair: the test holds the master side and plays
// the device; the port opens the slave side by its path.
#include "support/packet_bytes.hpp"
#include "base/text.hpp"
#include "link/packet.hpp"
#include "link/serial_port.hpp"
#include "link/serial_settings.hpp"

#include "common/link/peer_io.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using link_test::message_of;
using link_test::no_hang;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;



class pty_pair_t {
public:
    pty_pair_t()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave_path_ = ::ptsname(master_);
        // Keep one slave handle open, so the master does not see a hang-up while the port
        // is closed and reopened.
        keeper_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~pty_pair_t()
    {
        close_master();
        if (keeper_ >= 0)
            ::close(keeper_);
    }
    void close_keeper()
    {
        ::close(keeper_);
        keeper_ = -1;
    }
    void close_master()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }
    std::wstring path() const { return std::wstring(slave_path_.begin(), slave_path_.end()); }
    int slave_keeper() const { return keeper_; }

    void send(const std::vector<std::uint8_t>& bytes) const
    {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads until `count` bytes came or the bound ran out.
    std::vector<std::uint8_t> receive(std::size_t count) const
    {
        return link_test::read_peer(master_, count);
    }

private:
    int master_ = -1;
    int keeper_ = -1;
    std::string slave_path_;
};

class serial_port_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = net::serial_port_t::open(pty.path(), true);
        port->open(0, false, 0);
    }
    pty_pair_t pty;
    std::unique_ptr<net::serial_port_t> port;
};

using test::bytes_of;

TEST_F(serial_port_test, CarriesBytesBothWays)
{
    std::vector<std::uint8_t> down = {0x82, 0x00, 0x1B, 0x0A, 0x0D, 0x11, 0x13, 0x7F, 0xFF, 0x83};
    port->write(down.data(), down.size());
    EXPECT_EQ(pty.receive(down.size()), down) << "raw mode: no byte changed, none added";

    const std::vector<std::uint8_t> up = {0x0D, 0x0A, 0x03, 0x04, 0x1A, 0x11, 0x13, 0x00, 0xFF};
    pty.send(up);
    net::packet_t in;
    net::read_exactly(*port, in, up.size(), no_hang);
    EXPECT_EQ(bytes_of(in), up);
}

TEST_F(serial_port_test, WritesAFullUsbPacketWithATrailingCarriageReturn)
{
    std::vector<std::uint8_t> expected;
    std::uint8_t fill = 0x40;
    for (const std::size_t size : {1, 63, 64, 65, 128, 64}) {
        const std::vector<std::uint8_t> data(size, ++fill);
        port->write(data.data(), data.size());
        expected.insert(expected.end(), data.begin(), data.end());
        if (size == 64)
            expected.push_back(13);
    }
    const std::uint8_t marker = 0xEE;
    port->write(&marker, 1);
    expected.push_back(marker);
    EXPECT_EQ(pty.receive(expected.size()), expected);
}

TEST_F(serial_port_test, ReadReturnsSoonAfterTheLineGoesQuiet)
{
    pty.send({1, 2, 3});
    net::packet_t in;
    const auto start = clock_type::now();
    EXPECT_EQ(port->read(in, net::serial_port_t::read_block, 60s), 3u);
    EXPECT_LT(clock_type::now() - start, no_hang) << "a read waits for the gap after the bytes, not for the whole time";
    EXPECT_EQ(bytes_of(in), (std::vector<std::uint8_t>{1, 2, 3}));
}

// A reader taking the stream piece by piece gets the bytes as they come; the port then keeps
// the line's quiet in its writes: none goes before the line was quiet for the gap after the
// last byte read, nor while bytes wait to be read (at most for the bound, then it goes).
TEST_F(serial_port_test, AfterAStreamingReadWritesWaitForTheQuietLine)
{
    const std::uint8_t next = 0x42;
    pty.send({1, 2, 3});
    const auto sent = clock_type::now();
    net::packet_t in;
    ASSERT_EQ(port->read_some(in, net::serial_port_t::read_block, no_hang), 3u);
    EXPECT_EQ(bytes_of(in), (std::vector<std::uint8_t>{1, 2, 3}));
    port->write(&next, 1);
    EXPECT_EQ(pty.receive(1), std::vector<std::uint8_t>{next});
    EXPECT_GE(clock_type::now() - sent, net::serial_port_t::byte_gap) << "the write went before the line was quiet";

    // A byte that came after the last read and waits unread keeps the line busy.
    pty.send({4});
    std::this_thread::sleep_for(2 * net::serial_port_t::byte_gap);
    const auto start = clock_type::now();
    port->write(&next, 1);
    EXPECT_EQ(pty.receive(1), std::vector<std::uint8_t>{next});
    const auto held = clock_type::now() - start;
    EXPECT_GE(held, net::serial_port_t::quiet_wait_limit) << "the write went while a byte waited to be read";
    EXPECT_LT(held, no_hang);
    in.clear();
    EXPECT_EQ(port->read_some(in, net::serial_port_t::read_block, no_hang), 1u);

    // A cancel ends a write waiting for the quiet line.
    pty.send({5});
    std::string error;
    std::thread writer([&] { error = message_of([&] { port->write(&next, 1); }); });
    std::this_thread::sleep_for(4 * net::serial_port_t::byte_gap);
    port->cancel();
    writer.join();
    EXPECT_EQ(error.rfind("The COM port was closed. " + port->name(), 0), 0u) << error;
}

// A port read only with `read` (the ports of the firmware loaders) keeps its quiet in the
// reads: a write while a byte waits unread goes at once, as it always did.
TEST_F(serial_port_test, PlainReadsLeaveWritesAsTheyAre)
{
    const std::uint8_t next = 0x42;
    pty.send({1, 2, 3});
    net::packet_t in;
    net::read_exactly(*port, in, 3, no_hang);
    pty.send({4});
    std::this_thread::sleep_for(2 * net::serial_port_t::byte_gap);
    const auto start = clock_type::now();
    port->write(&next, 1);
    EXPECT_LT(clock_type::now() - start, net::serial_port_t::quiet_wait_limit) << "a write waited for a quiet line";
    EXPECT_EQ(pty.receive(1), std::vector<std::uint8_t>{next});
}

TEST_F(serial_port_test, SilentDeviceGivesATimeOut)
{
    net::packet_t in;
    EXPECT_EQ(port->read(in), 0u);
    EXPECT_TRUE(in.empty());
    const auto start = clock_type::now();
    try {
        net::read_exactly(*port, in, 4, 50ms);
        FAIL() << "no time-out";
    } catch (const net::link_timeout_t& e) {
        EXPECT_NE(std::string(e.what()).find("No reply from " + port->name()), std::string::npos) << e.what();
    }
    EXPECT_LT(clock_type::now() - start, no_hang);
}

TEST_F(serial_port_test, DeviceThatGoesAwayGivesAReadableError)
{
    pty.close_keeper();
    std::string error;
    std::thread reader([&] { error = message_of([&] { net::packet_t in; port->read(in, 16, 60s); }); });
    pty.close_master();
    reader.join();
    EXPECT_NE(error.find("The COM port was disconnected. " + port->name()), std::string::npos) << error;
}

TEST_F(serial_port_test, CloseEndsAPendingRead)
{
    std::string error;
    bool cancelled = false;
    const auto start = clock_type::now();
    std::thread reader([&] {
        try {
            net::packet_t in;
            port->read(in, 16, 60s);
        } catch (const net::link_cancelled_t& e) {
            cancelled = true;
            error = e.what();
        }
    });
    port->close();
    reader.join();
    EXPECT_TRUE(cancelled);
    EXPECT_LT(clock_type::now() - start, no_hang);
    EXPECT_FALSE(port->is_open());
    EXPECT_THROW(port->write(std::vector<std::uint8_t>{1}.data(), 1), net::link_cancelled_t);
}

TEST_F(serial_port_test, SetsSpeedParityAndHandshake)
{
    struct row_t {
        int code;
        int parity;
        bool handshake;
        speed_t speed;
        tcflag_t parity_bits;
    };
    const row_t rows[] = {
        {0, 0, false, B115200, 0},         {1, 1, false, B57600, PARENB | PARODD},
        {2, 2, true, B38400, PARENB},      {3, 0, false, B19200, 0},
        {4, 0, false, B9600, 0},           {5, 0, false, B4800, 0},
        {6, 0, false, B2400, 0},           {7, 0, false, B1200, 0},
        {8, 0, false, B9600, 0},           {-1, 0, false, B9600, 0},
    };
    for (const auto& row : rows) {
        // Every bit set before: the settings must clear what they do not want.
        termios tio;
        std::memset(&tio, 0xFF, sizeof tio);
        ASSERT_TRUE(net::details::set_serial_line(tio, row.code, row.handshake, row.parity));
        EXPECT_EQ(::cfgetospeed(&tio), row.speed) << "code " << row.code;
        EXPECT_EQ(::cfgetispeed(&tio), row.speed) << "code " << row.code;
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD), row.parity_bits) << "code " << row.code;
        EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, row.handshake) << "code " << row.code;
        EXPECT_EQ(tio.c_cflag & (CSIZE | CSTOPB), static_cast<tcflag_t>(CS8)) << "8 data bits, 1 stop bit";
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << "raw";
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u) << "raw";
        EXPECT_EQ(tio.c_oflag & OPOST, 0u) << "raw";
        EXPECT_EQ(tio.c_cc[VMIN], 0);
        EXPECT_EQ(tio.c_cc[VTIME], 0);

        // The opened port carries them (a pseudo-terminal keeps the speed, not the parity).
        port->open(row.code, row.handshake, row.parity);
        termios applied{};
        ASSERT_EQ(::tcgetattr(pty.slave_keeper(), &applied), 0);
        EXPECT_EQ(::cfgetospeed(&applied), row.speed) << "code " << row.code;
        EXPECT_EQ(applied.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw";
    }
    const std::pair<int, unsigned> speeds[] = {{0, 115200}, {1, 57600}, {2, 38400}, {3, 19200}, {4, 9600},
                                               {5, 4800},   {6, 2400},  {7, 1200},  {9, 9600}};
    for (const auto& [code, speed] : speeds)
        EXPECT_EQ(net::serial_port_t::speed_of_code(code), speed) << code;
}

TEST(serial_port, OpeningFailuresNameThePortAndTheReason)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("serial_open_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "not-a-port";
    std::ofstream(file) << "x";
    pty_pair_t pty;
    net::serial_port_t first(pty.path());
    first.open(0, false, 0);

    struct row_t {
        std::wstring port;
        std::string expected;
    };
    const row_t rows[] = {
        {(dir / "missing").wstring(), "Cannot open COM port. " + (dir / "missing").string() + ": No such file or directory"},
        {file.wstring(), "Cannot change COM port state " + file.string() + ": "},
        {pty.path(), "Cannot open COM port. " + first.name() + ": Device or resource busy"},
    };
    for (const auto& row : rows) {
        net::serial_port_t port(row.port);
        EXPECT_EQ(message_of([&] { port.open(0, false, 0); }).rfind(row.expected, 0), 0u) << row.expected;
        EXPECT_FALSE(port.is_open());
    }
    first.close();
    net::serial_port_t again(pty.path());
    EXPECT_NO_THROW(again.open(0, false, 0)) << "closing releases the port";
    fs::remove_all(dir);
}

// A device tree as the kernel and udev show it: USB adapters, an on-board UART, an empty
// UART slot of the 8250 driver and a virtual terminal in sysfs; device nodes in /dev, one
// of them (ttyUSB3) with no sysfs entry; udev's by-id links, one of them stale.
TEST(serial_port, ListsThePortsOfTheDeviceTree)
{
    const fs::path root = fs::path(::testing::TempDir()) / ("devtree_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path sys = root / "sys";
    auto make_tty = [&](const std::string& name, const fs::path& device, const std::string& driver) {
        fs::create_directories(sys / "class/tty" / name);
        if (device.empty())
            return;
        fs::create_directories(device);
        fs::create_directory_symlink(device, sys / "class/tty" / name / "device");
        fs::create_directories(sys / "bus/drivers" / driver);
        fs::create_directory_symlink(sys / "bus/drivers" / driver, device / "driver");
    };
    const fs::path usb = sys / "devices/pci0000:00/usb1/1-2";
    make_tty("ttyUSB0", usb / "1-2:1.0/ttyUSB0", "ftdi_sio");
    std::ofstream(usb / "manufacturer") << "Quor\n";
    std::ofstream(usb / "product") << "Bus adapter\n";
    make_tty("ttyACM10", sys / "devices/pci0000:00/usb1/1-3/1-3:1.0", "cdc_acm");
    make_tty("ttyACM2", sys / "devices/pci0000:00/usb1/1-4/1-4:1.0", "cdc_acm");
    std::ofstream(sys / "devices/pci0000:00/usb1/1-4/product") << "Modem";
    make_tty("ttyS0", sys / "devices/pnp0/00:01/00:01:0/00:01:0.0", "port");
    std::ofstream(sys / "class/tty/ttyS0/type") << "4\n";
    make_tty("ttyS1", sys / "devices/platform/serial8250/serial8250:0/serial8250:0.1", "port");
    std::ofstream(sys / "class/tty/ttyS1/type") << "0\n";
    make_tty("tty1", {}, "");
    const fs::path dev = root / "dev";
    fs::create_directories(dev / "serial/by-id");
    fs::create_directories(dev / "pts");
    for (const char* node : {"ttyUSB0", "ttyUSB3", "ttyACM2", "ttyACM10", "ttyS0", "ttyS1", "ttyS12", "tty1", "pts/4",
                             "console", "ttyUSBfoo.lock"})
        std::ofstream(dev / node) << "";
    fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-Quor_Bus_adapter_A5-if00-port0");
    fs::create_symlink("/dev/ttyUSB3", dev / "serial/by-id/usb-Maker_Cable_12-if00-port0");
    fs::create_symlink("../../ttyUSB9", dev / "serial/by-id/usb-Gone_Cable_7-if00-port0");

    std::vector<net::serial_port_entry_t> ports = {{L"stale", L"stale"}};
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"/dev/serial/by-id/usb-Maker_Cable_12-if00-port0", L"usb-Maker_Cable_12-if00-port0 (ttyUSB3)"},
        {L"/dev/serial/by-id/usb-Quor_Bus_adapter_A5-if00-port0", L"usb-Quor_Bus_adapter_A5-if00-port0 (ttyUSB0)"},
        {L"/dev/ttyACM2", L"Modem (ttyACM2)"},
        {L"/dev/ttyACM10", L"Serial port (ttyACM10)"},
        {L"/dev/ttyS0", L"Serial port (ttyS0)"},
        {L"/dev/ttyUSB0", L"Quor Bus adapter (ttyUSB0)"},
        {L"/dev/ttyUSB3", L"Serial port (ttyUSB3)"},
    };
    ASSERT_EQ(net::serial_port_t::list_ports(ports, root), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ports[i].port_name, expected[i].first) << i;
        EXPECT_EQ(ports[i].friendly_name, expected[i].second) << i;
    }

    struct row_t {
        bool exact;
        std::wstring chosen;
    };
    for (const auto& row : {row_t{true, L"/dev/ttyS0"}, row_t{false, L"/dev/serial/by-id/usb-Quor_Bus_adapter_A5-if00-port0"}})
        EXPECT_EQ(net::serial_port_t::choose_port(L"/dev/ttyS0", row.exact, ports), row.chosen);
    ports.erase(ports.begin() + 1);
    ports.erase(ports.begin() + 4);
    EXPECT_EQ(net::serial_port_t::choose_port(L"/dev/ttyS0", false, ports), L"/dev/ttyS0")
        << "no adapter of the brand: the configured port";

    for (const auto& [name, present] : std::vector<std::pair<std::wstring, bool>>{
             {L"/dev/ttyUSB3", true}, {L"/dev/pts/4", true}, {L"/dev/ttyUSB9", false}, {L"", false},
             {L"/dev/serial/by-id/usb-Gone_Cable_7-if00-port0", false}})
        EXPECT_EQ(net::serial_port_t::port_exists(name, root), present) << to_utf8(name);

    EXPECT_EQ(net::serial_port_t::list_ports(ports, root / "absent"), 0u);
    EXPECT_TRUE(ports.empty());
    fs::remove_all(root);
}

} // namespace
