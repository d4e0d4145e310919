#include "programming/tarn_bus.hpp"

#include "programming/reply_queue.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace net {

namespace {

using tarn::broadcast;
using tarn::legacy_flag_code;
using tarn::select_command;
using tarn::stop_code;
constexpr std::uint32_t settle_ms = 1000;
constexpr std::uint32_t reply_bytes = 5;

packet_t send_broadcast(programming_helper_t& helper, std::uint8_t code)
{
    packet_t out;
    out << u8_t(broadcast) << be16_t(0) << u8_t(code) << u8_t(0);
    helper.send(out);
    return out;
}

// Waits for the selected device's answer. A link that echoes what it carries gives each
// frame of the opening back once, and the echo of the stop broadcast has the very form of an
// answer: the frames in `own` (sent by this opening) are each passed over once, and each one
// passed over waits `timeout_ms` again (so at most as many more waits as frames sent). A
// device whose answer is byte for byte the stop broadcast (value 0, status 0) is then taken
// on the repeated selection.
bool wait_answer(programming_helper_t& helper, packet_t& reply, std::uint32_t timeout_ms, std::vector<packet_t>& own)
{
    for (;;) {
        if (!helper.wait_reply(reply, timeout_ms))
            return false;
        const auto echo = std::find(own.begin(), own.end(), reply);
        if (echo == own.end())
            return true;
        own.erase(echo);
    }
}

} // namespace

tarn_device_info_t tarn_open_device(programming_helper_t& helper, std::uint32_t identifier, std::uint32_t timeout_ms,
                                    const tarn_open_options_t& options)
{
    std::vector<packet_t> own;
    own.push_back(send_broadcast(helper, stop_code));
    packet_t select;
    select << u8_t(select_command) << be32_t(identifier);
    helper.send(select);
    own.push_back(select);

    tarn_device_info_t info;
    if (!options.no_wait) {
        packet_t reply;
        if (!wait_answer(helper, reply, timeout_ms, own)) {
            helper.send(select);
            own.push_back(select);
            if (!wait_answer(helper, reply, timeout_ms, own))
                throw timeout_exception_t();
        }
        const std::uint8_t* r = reply.data();
        if (reply.size() != reply_bytes || r[0] != broadcast || r[3] != stop_code)
            throw std::runtime_error("Wrong reply");
        info.value = static_cast<std::uint16_t>((r[1] << 8) | r[2]);
        info.status = r[4];
    }
    if (options.legacy)
        send_broadcast(helper, legacy_flag_code);
    helper.wait(settle_ms);
    return info;
}

tarn_device_info_t tarn_open_device(programming_helper_t& helper, std::uint32_t identifier, std::uint32_t timeout_ms)
{
    return tarn_open_device(helper, identifier, timeout_ms,
                            tarn_open_options_t{cfg::get_legacy_dusko(), opt::debug_tarn.get()});
}

} // namespace net
