#pragma once
// The Ossel gateway (an IP gateway) as the emulator plays it when "ossel" is on; the device
// frames reach it as every device programming frame does (selector 1, device address).
//
//   identity   the identifier of "id" (an Ossel's six hexadecimal digits, 0x300001 for the
//              page's "300001"): announced [00 07 id] on every new TCP connection, in place of
//              the "welcome" value, and answered to the identification request
//
//   question   the single item 27 80 00 (id 0x8027, no bytes): answered with the item
//              {39 (16 bits, low byte first), 4, the gateway's IPv4 address, high byte first}
//              at the same address; on demand another code, another length byte, or nothing
//   pool       a packet of items is taken as every device takes it (the items go to the
//              values file); a packet of more than 1024 item bytes is recorded as oversize
//              and not answered. The reply carries the rejections the test set for the
//              items of that packet: {1, 2, parameter id} for a refused parameter and
//              {45, 2, code} for a refused setting code (both 16 bits, low byte first)
//
// The call server's standard pool (47 = 00 00 F0 00, 0x4022, 0x4024, 0x403A, 0x403B, the users'
// records) goes to the server's own address: an emulator started with "--tcp-address" on that
// loopback address (127.0.0.2, ...) and the gateways' port plays the server, whose session
// sends its frames to device 0; the gateway side records them like any pool ("gateway" on,
// "ossel" not needed). One emulator on 127.0.0.1 can play the gateway and a server at the same
// address at once: every link is served.
//
// Commands (standard input or the command line):
//   ossel on|off                    play the Ossel gateway
//   ossel-address <a.b.c.d>         the IPv4 address the question reports (127.0.0.1)
//   ossel-reply address|silent|code <n>|byte <n>   the answer to the question
//   ossel-reject <id>...|clear      parameters answered with an id-1 rejection
//   ossel-reject-setting <code>...|clear   setting codes answered with an id-45 rejection
//
// Lines of the values file beside the items:
//   ossel-question <address>        a question received
//   ossel-oversize <address> <n>    a packet of n item bytes, over the limit
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct ossel_gateway_settings_t {
    enum class reply_e { address, code, byte, silent };
    static constexpr std::uint16_t question_id = 0x8027;
    static constexpr std::uint16_t address_code = 39;
    static constexpr std::uint8_t address_length = 4;
    static constexpr std::size_t packet_limit = 1024;

    bool on = false;
    std::uint32_t ipv4 = 0x7F000001; // 127.0.0.1
    reply_e reply = reply_e::address;
    std::uint16_t code = address_code; // with reply_e::code
    std::uint8_t length = address_length; // with reply_e::byte
    std::vector<std::uint16_t> rejected_parameters;
    std::vector<std::uint16_t> rejected_settings;
};

// Applies an "ossel..." command to `next`. False when `words[0]` names none of them;
// otherwise true, with `good` telling whether the line was valid (`next` unchanged when not).
bool apply_ossel_command(const std::vector<std::string_view>& words, ossel_gateway_settings_t& next, bool& good);

// What the gateway does with the items of a device frame (`count` bytes after the address,
// already checked to be whole items).
struct ossel_answer_t {
    bool question = false;              // the frame is the question
    bool answered = true;               // a reply goes back (false: silence or oversize)
    std::vector<std::uint8_t> items;    // the reply's items after the selector and address
    std::vector<std::string> lines;     // lines for the values file
};
ossel_answer_t answer_ossel(const ossel_gateway_settings_t& settings, std::uint16_t address,
                            const std::uint8_t* items, std::size_t count);

} // namespace emu
