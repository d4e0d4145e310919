#include "firmware/modularbus_protocol.hpp"

#include "programming/device_version.hpp"

namespace net {
namespace details {

namespace {
constexpr std::uint8_t frame_mark = 0x4D; // 'M'
constexpr std::uint8_t plain_reply = 0x01;
} // namespace

void protocol_modularbus_t::send(const packet_t& packet)
{
    packet_t frame(packet.size() + 4);
    frame.push_back(frame_mark);
    frame.push_back(0);
    frame.push_back(static_cast<std::uint8_t>(packet.size() + 1));
    frame.push_back(static_cast<std::uint8_t>(module_code_));
    frame.append(packet);
    send_lower(frame);
}

void protocol_modularbus_t::receive(const packet_t& packet)
{
    const std::uint32_t n = packet.size();
    if (n < 4)
        return;
    if (packet[0] == frame_mark && packet[1] == 0 && n == packet[2] + 3u &&
        packet[3] == static_cast<std::uint8_t>(module_code_)) {
        send_upper(packet_t(packet.data() + 4, n - 4));
        return;
    }
    if (packet[0] == plain_reply)
        send_upper(packet);
}

} // namespace details

bool firmware_module_code(const std::wstring& type_key, std::uint32_t& code)
{
    // The one module table; the update uses only the rows of the modules it reaches through
    // the panel's modular bus.
    if (type_key != L"plate-mod-dy" && type_key != L"plate-mod-bf" && type_key != L"plate-mod-rfid")
        return false;
    code = static_cast<std::uint32_t>(tarn_version::module_code(type_key));
    return true;
}

} // namespace net
