#pragma once
// What changed among the serial ports since the last look: the main window calls this on
// every device-change notice to tell the user that a bus adapter came or went.
#include <filesystem>
#include <string>
#include <vector>

namespace net {

// The ports seen at the last change, and the root of the tree the ports are listed from.
// The /dev/serial/by-id names are other names of ports listed already: they are not reported.
class serial_port_watch_t {
public:
    explicit serial_port_watch_t(std::filesystem::path root = "/");

    // Lists the ports present now (serial_port_t::list_ports) and compares them with the
    // ports kept: one translated line "Connected %1" per port that appeared, then one line
    // "%1 disconnected" per port that went, each with the port's name, the lines separated by
    // line feeds; empty when nothing changed. The ports present now are kept when the text
    // is not empty. Nothing is kept before the first call, so the first call reports every
    // port present.
    std::wstring describe_changes();
    // Keeps the ports present now without reporting them (at start-up).
    void prime();

    const std::vector<std::wstring>& known_ports() const { return known_; }

private:
    std::filesystem::path root_;
    std::vector<std::wstring> known_;
};

// describe_changes of the process-wide watch over serial_port_t::device_root (GUI thread).
std::wstring describe_serial_port_changes();
// prime of the process-wide watch (start-up, GUI thread).
void prime_serial_port_changes();

} // namespace net
