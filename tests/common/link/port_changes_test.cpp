#include "link/port_changes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A device tree whose sysfs tty entries are added and removed as adapters come and go.
class sysfs_t {
public:
    sysfs_t() : root_(fs::path(::testing::TempDir()) / ("port_changes_" + std::to_string(::getpid())))
    {
        fs::remove_all(root_);
        fs::create_directories(root_ / "sys/class/tty");
    }
    ~sysfs_t() { fs::remove_all(root_); }

    void plug(const std::string& tty)
    {
        const fs::path device = root_ / "sys/devices/usb" / tty;
        fs::create_directories(device);
        fs::create_directories(root_ / "sys/class/tty" / tty);
        fs::create_directory_symlink(device, root_ / "sys/class/tty" / tty / "device");
        // udev's node and its by-id name, which is no port of its own.
        fs::create_directories(root_ / "dev/serial/by-id");
        std::ofstream(root_ / "dev" / tty).put('\n');
        fs::create_symlink("../../" + tty, root_ / "dev/serial/by-id" / ("usb-Maker_Adapter-" + tty));
    }
    void unplug(const std::string& tty)
    {
        fs::remove_all(root_ / "sys/class/tty" / tty);
        fs::remove(root_ / "dev" / tty);
        fs::remove(root_ / "dev/serial/by-id" / ("usb-Maker_Adapter-" + tty));
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

TEST(serial_port_changes, name_the_ports_that_came_and_went_since_the_last_change)
{
    sysfs_t sysfs;
    sysfs.plug("ttyUSB0");
    net::serial_port_watch_t watch(sysfs.root());
    struct row_t {
        std::function<void()> change;
        std::wstring text;
        std::vector<std::wstring> kept;
    };
    const row_t rows[] = {
        {[] {}, L"Connected /dev/ttyUSB0", {L"/dev/ttyUSB0"}},  // first look: every port present
        {[] {}, L"", {L"/dev/ttyUSB0"}},
        {[&] { sysfs.plug("ttyACM0"); sysfs.plug("ttyUSB1"); },
         L"Connected /dev/ttyACM0\nConnected /dev/ttyUSB1", {L"/dev/ttyACM0", L"/dev/ttyUSB0", L"/dev/ttyUSB1"}},
        {[&] { sysfs.unplug("ttyUSB0"); sysfs.plug("ttyUSB2"); },
         L"Connected /dev/ttyUSB2\n/dev/ttyUSB0 disconnected", {L"/dev/ttyACM0", L"/dev/ttyUSB1", L"/dev/ttyUSB2"}},
        {[&] { sysfs.unplug("ttyACM0"); sysfs.unplug("ttyUSB1"); sysfs.unplug("ttyUSB2"); },
         L"/dev/ttyACM0 disconnected\n/dev/ttyUSB1 disconnected\n/dev/ttyUSB2 disconnected", {}},
        {[] {}, L"", {}},
        {[&] { sysfs.plug("ttyUSB7"); watch.prime(); }, L"", {L"/dev/ttyUSB7"}},  // primed: taken as known
        {[&] { sysfs.unplug("ttyUSB7"); }, L"/dev/ttyUSB7 disconnected", {}},
    };
    for (const row_t& row : rows) {
        row.change();
        EXPECT_EQ(watch.describe_changes(), row.text);
        EXPECT_EQ(watch.known_ports(), row.kept);
    }
}

} // namespace
