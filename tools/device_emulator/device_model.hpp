#pragma once
// What the emulated device answers: one reply handler per selector value (byte 0 of every
// frame payload). A device family adds its selectors to the table; a selector with no row
// (and an empty frame) is echoed, so round trips through any layer of the stack can be checked.
#include "link/packet.hpp"
#include "link/wire.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace emu {

// A service message (link/wire.hpp) of `kind` carrying `address`.
net::packet_t service_message(std::uint8_t kind, std::uint32_t address);

// A service pin (link/wire.hpp): a code of `kind` as its bytes.
net::packet_t service_pin_message(std::uint8_t kind, std::string_view code);

// Identifier collection on selector 0 (the host asks a device to pass on the Plim
// announcements of the devices whose service pin is pressed): the request [0x00, 0x20,
// device (32 bits)], and the announcement [0x00, 0x21, identifier (32 bits), 0x06, family
// (24 bits), 0x00, 0x00], numbers low byte first.
inline constexpr std::uint8_t collection_request = 0x20;
inline constexpr std::uint8_t collection_answer = 0x21;
bool is_collection_request(const net::packet_t& payload);
net::packet_t plim_announcement_message(std::uint32_t identifier, std::uint32_t family);
// A service pin's code as a Plim identifier: 1 to 8 hex digits; none otherwise.
std::optional<std::uint32_t> plim_identifier_of(std::string_view code);

// What a reply handler may know about the device it plays.
struct identity_t {
    std::uint32_t identifier = 0; // answered to an identification request
};

// Appends the device's replies to `request` (a whole payload, selector byte included) to
// `replies`; appending nothing means the device stays quiet.
using reply_handler_t =
    std::function<void(const identity_t& device, const net::packet_t& request, std::vector<net::packet_t>& replies)>;

// The handler that returns the request unchanged.
void echo_reply(const identity_t& device, const net::packet_t& request, std::vector<net::packet_t>& replies);
// Selector 0: an identification request is answered with the identifier, any other
// service payload is echoed.
void service_reply(const identity_t& device, const net::packet_t& request, std::vector<net::packet_t>& replies);

class device_model_t {
public:
    struct row_t {
        std::uint8_t selector;
        reply_handler_t handler;
    };

    // The bus device every emulator starts from: selector 0 answers identification,
    // every other selector echoes.
    device_model_t();
    // Adds or replaces rows of the table.
    device_model_t& add(std::vector<row_t> rows);

    // The replies to one received payload. An empty payload has no selector and is echoed.
    std::vector<net::packet_t> answer(const identity_t& device, const net::packet_t& request) const;

private:
    std::map<std::uint8_t, reply_handler_t> handlers_;
};

} // namespace emu
