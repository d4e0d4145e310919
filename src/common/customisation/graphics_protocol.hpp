#pragma once
// The modular-bus layer of the resource transfers: the commands of a font, image or audio
// transfer go to a plug-in module of a modular panel inside the frame 'M' 00 L code, as the
// firmware update's (same framing, same module codes: "plate-mod-dy" 6, "plate-mod-bf" 9,
// "plate-mod-rfid" 5). A "pozz-zefra" module takes the mode switch instead and then talks
// on the serial port without a frame; any other type gets no frame.
#include "firmware/modularbus_protocol.hpp"

#include <cstdint>
#include <string>

namespace gui {

class protocol_modularbus_graphics_t : public net::details::protocol_modularbus_t {
public:
    using net::details::protocol_modularbus_t::protocol_modularbus_t;
};

// How a transfer reaches the module of a type key.
enum class graphics_route_e {
    framed,      // under the graphics layer with `code`
    mode_switch, // "pozz-zefra": mode switch, restart, serial port
    plain,       // commands unframed over the given stack
};
graphics_route_e graphics_route(const std::wstring& type_key, std::uint32_t& code);

} // namespace gui
