#include "firmware/device_version_dialogs.hpp"

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "link/packet_istream.hpp"
#include "link/protocol_service.hpp"
#include "link/reply_codes.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"
#include "programming/device_version.hpp"
#include "shell/dialog_general.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

namespace net {

namespace firmware_version {

packet_t make_device_request()
{
    packet_t out;
    out << le16_t(device_request) << u8_t(0);
    return out;
}

packet_t make_module_request(int module_code)
{
    packet_t out;
    out << le16_t(module_request) << u8_t(1) << u8_t(static_cast<std::uint8_t>(module_code));
    return out;
}

std::wstring version_text(const std::wstring& name, const std::wstring& version)
{
    return std::wstring(translate(L"Firmware version of")) + L" " + name + L" " + translate(L"is") + L" " + version;
}

std::wstring reply_text(const packet_t& reply, const std::wstring& name, bool modular)
{
    packet_istream_t in(reply);
    std::uint16_t status = 0;
    std::uint8_t length = 0;
    in.read_u16(status).read_u8(length);
    if (status == reply_code::unrecognized)
        return translate(L"Device does not expose firmware version");
    if (modular && status == reply_code::error)
        return translate(L"Cannot request firmware version for this device");
    // One character per byte; a reply shorter than its length gives no made-up characters.
    std::wstring version;
    for (std::uint32_t i = 0; i < length && !in.at_end(); ++i)
        version.push_back(static_cast<wchar_t>(in.read_u8()));
    return version_text(name, version);
}

} // namespace firmware_version

namespace {

// The shared exchange of both dialogs: one request, one reply within 3000 ms.
template <class Dialog>
void ask_firmware_version(Dialog& dialog, dialog_layer3_base_t::helper_t& helper, const packet_t& request,
                 const std::wstring& name, bool modular)
{
    try {
        helper.set_status(translate(L"Device contacted, getting version."));
        helper.send(request);
        packet_t reply;
        if (!helper.wait_reply(reply, firmware_version::reply_wait_ms)) {
            dialog.post_status(std::wstring(translate(L"Cannot contact node")) + L" " + name);
            return;
        }
        dialog.post_status(firmware_version::reply_text(reply, name, modular));
    } catch (const std::exception& e) {
        // A wait the user cancelled keeps the abort on the screen.
        if (dialog.result() != layer3_result::cancelled)
            dialog.post_status(from_utf8(e.what()));
    }
}

bool version_on_plim_bus(const plant::node_physical_t* node)
{
    const doc::device_type_info_t* type = node != nullptr ? node->get_device_type_info() : nullptr;
    return type != nullptr && type->get_system_kind().test(doc::kind_plim_e);
}

} // namespace

// ---- the device dialog --------------------------------------------------------------------------

dialog_read_device_version_t::dialog_read_device_version_t(doc::document_t& document, gui::widget_factory_t* parent,
                                                           plant::node_physical_t* node, vertex_t vertex)
    : dialog_layer3_simple_t(document, parent, node, vertex, translate(L"Getting firmware version...")),
      layer3_road_(version_on_plim_bus(node))
{
}

dialog_read_device_version_t::~dialog_read_device_version_t()
{
    stop_worker();
    cancel();
    end_worker();
    timer().cancel_timer();
    release_service();
}

void dialog_read_device_version_t::release_service()
{
    std::shared_ptr<protocol_t> released[2];
    {
        std::lock_guard lock(service_mutex_);
        answered_ = true;
        released[0] = std::move(service_stack_);
        released[1] = std::move(service_protocol_);
    }
    if (released[0])
        released[0]->set_upper(std::unique_ptr<channel_t>());
}

void dialog_read_device_version_t::run(gui::widget_factory_t& factory)
{
    if (layer3_road_) {
        dialog_layer3_simple_t::run(factory);
        return;
    }
    try {
        connection_ = document_->connect(target_vertex());
        if (!connection_) {
            set_text(cannot_connect_text(device_label(target_node()), no_link_cause()));
            set_result(layer3_result::connect_error);
            finish();
            return;
        }
        auto service = make_service_protocol(connection_, [this](std::shared_ptr<protocol_t> stack,
                                                                 std::uint32_t address) {
            on_service_address(std::move(stack), address);
        });
        {
            std::lock_guard lock(service_mutex_);
            service_protocol_ = std::move(service);
        }
        // An answer that came already has posted the timer's end behind this start.
        timer().start_timer(factory, [this] { on_service_timeout(); }, layer3_connect_timeout_ms);
    } catch (const std::exception& e) {
        timer().cancel_timer();
        set_text(cannot_connect_text(device_label(target_node()), open_failure_cause(e)));
        set_result(layer3_result::connect_error);
        finish();
    }
}

void dialog_read_device_version_t::on_service_address(std::shared_ptr<protocol_t> stack, std::uint32_t address)
{
    const std::wstring name = target_node()->get_name();
    std::wstring final_text;
    {
        std::lock_guard lock(service_mutex_);
        if (answered_)
            return;
        if (parse_unsigned(target_node()->get_identifier(), 16) != address) {
            answered_ = true;
            final_text = std::wstring(translate(L"You are not directly connected to")) + L" " + name;
        } else {
            try {
                service_stack_ = stack;
                stack->set_upper(new details::channel_mem_fun_t<dialog_read_device_version_t>(
                    this, &dialog_read_device_version_t::on_service_reply));
                packet_t request;
                request << u8_t(firmware_version::service_request);
                found_ = address;
                asked_ = true;
                stack->send(request);
                return;
            } catch (const std::exception& e) {
                answered_ = true;
                final_text = from_utf8(e.what());
            }
        }
    }
    end_service_road(final_text);
}

void dialog_read_device_version_t::on_service_reply(const packet_t& packet)
{
    if (packet.size() < 2 || packet[1] != firmware_version::service_reply)
        return;
    std::string version;
    for (std::uint32_t i = 2; i < packet.size() && packet[i] != 0; ++i)
        version.push_back(static_cast<char>(packet[i]));
    {
        std::lock_guard lock(service_mutex_);
        if (answered_)
            return;
        answered_ = true;
    }
    end_service_road(firmware_version::version_text(target_node()->get_name(), from_utf8(version)));
}

void dialog_read_device_version_t::on_service_timeout()
{
    std::wstring text;
    {
        std::lock_guard lock(service_mutex_);
        if (asked_ && !answered_) {
            answered_ = true;
            text = format_t(translate(L"Cannot contact node %1: no answer to the firmware-version request within %2 ms "
                                      L"(the device on the link answered as ID %3)")) %
                   target_node()->get_name() % std::to_wstring(layer3_connect_timeout_ms) % format_number(found_, 16);
        }
    }
    if (text.empty()) {
        on_connect_timeout();
        return;
    }
    timer().cancel_timer();
    if (finished() || pressed())
        return;
    set_text(text);
    finish();
}

void dialog_read_device_version_t::end_service_road(const std::wstring& text)
{
    post_to_gui([this, text] {
        // The time-out or the user spoke first.
        if (finished() || pressed())
            return;
        timer().cancel_timer();
        set_text(text);
        finish();
    });
}

std::shared_ptr<protocol_t> dialog_read_device_version_t::make_protocol(std::shared_ptr<protocol_t> lower)
{
    return make_application_programming_protocol(std::move(lower), 0);
}

void dialog_read_device_version_t::run_request(helper_t& helper)
{
    ask_firmware_version(*this, helper, firmware_version::make_device_request(), target_node()->get_name(), false);
}

void dialog_read_device_version_t::run_request_direct(helper_t& helper)
{
    run_request(helper);
}

// ---- the modular dialog -------------------------------------------------------------------------

dialog_read_modular_device_version_t::dialog_read_modular_device_version_t(
    doc::document_t& document, gui::widget_factory_t* parent, plant::node_physical_t* panel, vertex_t panel_vertex,
    vertex_t module_vertex)
    : dialog_layer3_simple_t(document, parent, panel, panel_vertex, translate(L"Getting firmware version..."))
{
    const plant::plant_t& plant = document.plant_;
    if (module_vertex != nullptr) {
        if (const auto* named = dynamic_cast<const plant::node_named_t*>(&plant.data(module_vertex)))
            module_name_ = named->get_name();
        module_code_ = tarn_version::module_code(plant::get_type_key(plant, module_vertex));
    }
}

dialog_read_modular_device_version_t::~dialog_read_modular_device_version_t()
{
    stop_worker();
    cancel();
    end_worker();
}

std::shared_ptr<protocol_t> dialog_read_modular_device_version_t::make_protocol(std::shared_ptr<protocol_t> lower)
{
    return make_application_programming_protocol(std::move(lower), 0);
}

void dialog_read_modular_device_version_t::run_request(helper_t& helper)
{
    ask_firmware_version(*this, helper, firmware_version::make_module_request(module_code_), module_name_, true);
}

void dialog_read_modular_device_version_t::run_request_direct(helper_t& helper)
{
    run_request(helper);
}

// ---- the menu services --------------------------------------------------------------------------

void show_device_version(doc::document_t& document, std::uint32_t vertex_id)
{
    const plant::vertex_handle_t vertex = document.plant_.find_vertex(vertex_id);
    auto* node = vertex != nullptr ? dynamic_cast<plant::node_physical_t*>(&document.plant_.data(vertex)) : nullptr;
    if (node == nullptr)
        return;
    dialog_read_device_version_t dialog(document, gui::dialog_parent(), node, vertex);
    dialog.show_modal();
}

void show_modular_device_version(doc::document_t& document, std::uint32_t vertex_id)
{
    const plant::plant_t& plant = document.plant_;
    const plant::vertex_handle_t selected = plant.find_vertex(vertex_id);
    plant::vertex_handle_t panel = selected;
    while (panel != nullptr && dynamic_cast<plant::node_physical_t*>(&plant.data(panel)) == nullptr)
        panel = plant::find_parent_node(plant, panel, plant::tree_categories());
    if (panel == nullptr)
        return;
    dialog_read_modular_device_version_t dialog(document, gui::dialog_parent(),
                                                dynamic_cast<plant::node_physical_t*>(&plant.data(panel)), panel,
                                                selected);
    dialog.show_modal();
}

} // namespace net
