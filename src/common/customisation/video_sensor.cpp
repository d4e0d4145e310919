#include "customisation/video_sensor.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "link/packet.hpp"
#include "link/protocol.hpp"
#include "link/protocol_service.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"

#include <exception>

namespace net {

namespace video_sensor {

std::wstring parse_reply(const packet_t& reply, bool* is_reply)
{
    const bool ok = reply.size() >= 2 && reply[1] == reply_code;
    if (is_reply)
        *is_reply = ok;
    if (!ok)
        return {};
    std::string name;
    for (std::uint32_t i = 2; i < reply.size() && reply[i] != 0; ++i)
        name.push_back(static_cast<char>(reply[i]));
    // Narrow text: each byte is one character.
    return std::wstring(name.begin(), name.end());
}

} // namespace video_sensor

dialog_read_video_sensor_version_t::dialog_read_video_sensor_version_t(doc::document_t& document,
                                                                       gui::widget_factory_t* parent,
                                                                       plant::node_physical_t* node, vertex_t vertex)
    : dialog_layer3_simple_t(document, parent, node, vertex, translate(L"Getting sensor version..."))
{
    if (node)
        if (const doc::device_type_info_t* type = node->get_device_type_info())
            plim_road_ = type->get_system_kind().test(doc::kind_plim_e);
}

dialog_read_video_sensor_version_t::~dialog_read_video_sensor_version_t()
{
    stop_worker();
    cancel();
    end_worker();
    timer().cancel_timer();
    std::shared_ptr<protocol_t> released[2];
    {
        std::lock_guard lock(mutex_);
        released[0] = std::move(replying_);
        released[1] = std::move(service_protocol_);
    }
    // No reply reaches the dialog once the upper channels are gone.
    for (auto& protocol : released)
        if (protocol)
            protocol->set_upper(std::unique_ptr<channel_t>());
}

std::shared_ptr<protocol_t> dialog_read_video_sensor_version_t::make_protocol(std::shared_ptr<protocol_t> lower)
{
    return make_application_programming_protocol(std::move(lower), 0);
}

void dialog_read_video_sensor_version_t::run(gui::widget_factory_t& factory)
{
    if (plim_road_) {
        dialog_layer3_base_t::run(factory);
        return;
    }
    try {
        connection_ = get_document().connect(target_vertex());
        if (!connection_) {
            set_text(cannot_connect_text(device_label(target_node()), no_link_cause()));
            finish();
            return;
        }
        // The handler may run on the reader thread before this returns: it gets the stack.
        std::shared_ptr<protocol_t> service = make_service_protocol(
            connection_, [this](std::shared_ptr<protocol_t> stack, std::uint32_t address) {
                on_service_address(std::move(stack), address);
            });
        std::lock_guard lock(mutex_);
        service_protocol_ = std::move(service);
        timer().start_timer(factory, [this] { on_connect_timeout(); }, layer3_connect_timeout_ms);
    } catch (const std::exception& e) {
        set_text(cannot_connect_text(device_label(target_node()), open_failure_cause(e)));
        finish();
    }
}

void dialog_read_video_sensor_version_t::on_service_address(std::shared_ptr<protocol_t> stack, std::uint32_t address)
{
    plant::node_physical_t* node = target_node();
    if (!node)
        return;
    if (parse_unsigned(node->get_identifier(), 16) != address) {
        post_status(translate_string(L"You are not directly connected to") + L" " + node->get_name());
        return;
    }
    try {
        stack->set_upper(new details::channel_mem_fun_t<dialog_read_video_sensor_version_t>(
            this, &dialog_read_video_sensor_version_t::on_service_reply));
        {
            std::lock_guard lock(mutex_);
            replying_ = stack;
        }
        packet_t request;
        request << u8_t(video_sensor::request_code);
        stack->send(request);
    } catch (const std::exception& e) {
        post_status(from_utf8(e.what()));
    }
}

void dialog_read_video_sensor_version_t::on_service_reply(const packet_t& packet)
{
    bool is_reply = false;
    const std::wstring name = video_sensor::parse_reply(packet, &is_reply);
    if (!is_reply)
        return;
    {
        std::lock_guard lock(mutex_);
        if (answered_)
            return;
        answered_ = true;
        sensor_ = name;
    }
    post_to_gui([this] {
        timer().cancel_timer();
        end(0);
    });
}

std::wstring dialog_read_video_sensor_version_t::get_sensor_version() const
{
    std::lock_guard lock(mutex_);
    return sensor_;
}

} // namespace net
