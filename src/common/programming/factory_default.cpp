#include "programming/factory_default.hpp"

#include "base/text.hpp"
#include "core/nodes.hpp"
#include "core/node_services.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/error_detail.hpp"
#include "programming/reply_queue.hpp"

namespace net {

namespace {

void factory_default_send(programming_helper_t& helper, std::uint16_t command)
{
    auto packet = helper.make_packet_out(factory_default::pause_ms);
    packet << le16_t(command) << le32_t(0);
    packet.flush();
}

} // namespace

bool run_factory_default_sequence(plant::node_physical_t&, programming_helper_t& helper)
{
    factory_default_send(helper, factory_default::prepare_command);
    factory_default_send(helper, factory_default::reset_command);
    packet_t reply;
    if (!helper.wait_reply(reply, factory_default::reply_wait_ms))
        throw timeout_exception_t();
    factory_default_send(helper, factory_default::finish_command);
    return true;
}

std::wstring factory_default_device(plant::node_physical_t& node, programming_helper_t& helper)
{
    try {
        if (!node.run_session_sequence(helper))
            return translate_string(L"Factory default failed.");
    } catch (const timeout_exception_t& e) {
        return append_error_detail(translate_string(from_utf8(e.what())));
    }
    return translate_string(L"Default done.");
}

void install_factory_default()
{
    plant::node_services().session_sequence = run_factory_default_sequence;
}

} // namespace net
