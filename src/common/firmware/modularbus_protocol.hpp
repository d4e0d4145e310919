#pragma once
// The modular-bus frame layer: the plug-in modules of a modular entrance panel are reached
// through the panel, which forwards every frame carrying a module's code to that module.
//
//   frame  'M' 00 L code payload      L = payload length + 1 (modulo 256)
//
// Going down, a payload is wrapped into the frame of the layer's module; coming up, a frame
// of that module with a consistent length byte is unwrapped, a packet beginning with 01 (the
// panel's own "not supported" reply) passes unchanged, anything else (shorter than 4 bytes,
// another module, a wrong length) is dropped.
#include "link/protocol.hpp"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace net {
namespace details {

class protocol_modularbus_t : public protocol_base_t, private boost::noncopyable {
public:
    explicit protocol_modularbus_t(std::uint32_t module_code) : module_code_(module_code) {}

    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;

    std::uint32_t module_code() const { return module_code_; }

private:
    std::uint32_t module_code_;
};

} // namespace details

// The module code that the firmware update puts on the modular bus for a type key:
// "plate-mod-dy" 6, "plate-mod-bf" 9, "plate-mod-rfid" 5; false for every other type.
bool firmware_module_code(const std::wstring& type_key, std::uint32_t& code);

} // namespace net
