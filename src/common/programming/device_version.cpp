#include "programming/device_version.hpp"

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "gui/container.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "link/error_detail.hpp"
#include "link/protocol.hpp"
#include "link/protocol_service.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"
#include "shell/dialog_general.hpp"

#include <exception>
#include <utility>

namespace net {

namespace tarn_version {

namespace {

struct version_module_entry_t {
    const wchar_t* key;
    int code;
};

const version_module_entry_t version_module_table[] = {
    {L"plate-modra-av", 0}, {L"plate-modra-a", 0},     {L"plate-modra-lite", 0}, {L"plate-pavrov", 0},
    {L"plate-pavroa", 0},   {L"plate-pavrov-plus", 0}, {L"plate-mod-ch", 1},     {L"plate-mod-kb", 4},
    {L"plate-mod-rfid", 5}, {L"plate-mod-dy", 6},      {L"plate-mod-bf", 9},
};

} // namespace

int module_code(const std::wstring& type_key)
{
    for (const auto& entry : version_module_table)
        if (type_key == entry.key)
            return entry.code;
    return 0;
}

std::uint16_t request_word(int module_code, std::uint32_t identifier)
{
    const std::uint32_t code = static_cast<std::uint32_t>(module_code);
    if (code > 1)
        return static_cast<std::uint16_t>((code << 12) + identifier % 4095);
    return static_cast<std::uint16_t>((code << 13) + identifier % 8191);
}

packet_t make_request(int module_code, std::uint32_t identifier)
{
    packet_t out;
    out << u8_t(0xFF) << be16_t(request_word(module_code, identifier)) << u8_t(device_subaddr) << u8_t(request_code);
    return out;
}

packet_t make_module_request(int module_code)
{
    packet_t out;
    out << u8_t(module_request) << u8_t(static_cast<std::uint8_t>(module_code));
    return out;
}

bool is_direct_module(std::uint32_t identifier)
{
    const std::uint32_t top = identifier >> 24;
    return top == direct_module_cc || top == direct_module_cb;
}

std::wstring format_reply(const packet_t& reply, const std::wstring& type_key)
{
    if (reply.size() < 5 || reply[3] != device_subaddr || reply[4] != reply_code)
        return std::wstring();
    const std::uint32_t w = (reply[1] << 8) | reply[2];
    const bool qmb = type_key == L"qmb01";
    const std::uint32_t major = qmb ? w >> 13 : w >> 15;
    const std::uint32_t minor = qmb ? (w >> 8) & 0x1F : (w >> 8) & 0x7F;
    return format_t(translate(L"Firmware version: %1.%2.%3")) % major % minor % (w & 0xFF);
}

std::wstring format_module_reply(const packet_t& reply)
{
    if (reply.size() < 2 || reply[1] != module_reply)
        return std::wstring();
    std::string text;
    for (std::uint32_t i = 2; i < reply.size() && reply[i] != 0; ++i)
        text.push_back(static_cast<char>(reply[i]));
    return format_t(translate(L"Firmware version: %1")) % from_utf8(text);
}

} // namespace tarn_version

dialog_request_tarn_version_t::dialog_request_tarn_version_t(doc::document_t& document, gui::widget_factory_t* parent,
                                                             plant::vertex_handle_t vertex, std::wstring identifier,
                                                             plant::vertex_handle_t physical_vertex)
    : gui::dialog_thread_t(parent, &document), document_(&document), button_(translate(L"Cancel")), vertex_(vertex),
      identifier_(std::move(identifier)), physical_vertex_(physical_vertex),
      type_key_(plant::get_type_key(document.plant_, vertex))
{
    module_code_ = tarn_version::module_code(type_key_);
}

dialog_request_tarn_version_t::~dialog_request_tarn_version_t()
{
    end_worker();
    timer_.cancel_timer();
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
    }
    release_protocols(true);
    service_.reset();
    std::shared_ptr<protocol_t> connection;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(connection_);
    }
}

void dialog_request_tarn_version_t::release_protocols(bool module_too)
{
    std::shared_ptr<protocol_t> released[2];
    {
        std::lock_guard lock(mutex_);
        released[0] = std::move(tarn_);
        if (module_too)
            released[1] = std::move(module_);
    }
    // No reply is delivered into the dialog once these return.
    for (auto& protocol : released)
        if (protocol)
            protocol->set_upper(std::unique_ptr<channel_t>());
}

void dialog_request_tarn_version_t::start(gui::container_t& c, void* parameter)
{
    (void)parameter;
    c << gui::size(288, 52)
      << std::wstring(translate(L"Requesting version")) + L" " + plant::get_node_name(document_->plant_, vertex_)
      << gui::newline << status_ << gui::newline << gui::size(117, 28) << gui::mode(1) << button_ << gui::newline;
    button_->set_callback([this] { on_button(); });
    try {
        std::shared_ptr<protocol_t> connection = document_->connect(vertex_);
        if (!connection) {
            status_->set_text(cannot_connect_text(device_text(), no_link_cause()));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            connection_ = connection;
        }
        service_ = make_service_protocol(connection, [this](std::shared_ptr<protocol_t> stack, std::uint32_t found) {
            on_identified(std::move(stack), found);
        });
        timer_.start_timer(factory(), [this] { on_timeout(); }, tarn_version::timeout_ms);
    } catch (const std::exception& e) {
        status_->set_text(cannot_connect_text(device_text(), open_failure_cause(e)));
    }
}

std::wstring dialog_request_tarn_version_t::device_text() const
{
    std::wstring device = plant::get_node_name(document_->plant_, vertex_);
    if (!identifier_.empty())
        device += L" " + identifier_;
    return device;
}

void dialog_request_tarn_version_t::set_text(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
    });
}

void dialog_request_tarn_version_t::on_identified(std::shared_ptr<protocol_t> stack, std::uint32_t identifier)
{
    std::lock_guard lock(mutex_);
    // Once the time-out has spoken, a late identification asks nothing.
    if (gone_ || timed_out_ || !connection_)
        return;
    const std::uint32_t expected = parse_unsigned(identifier_, 16);
    found_ = identifier;
    try {
        if (!tarn_version::is_direct_module(identifier)) {
            tarn_ = make_tarn_device_protocol(document_->plant_, identifier, connection_);
            set_text(translate(L"Connection to plant done, requesting version..."));
            tarn_->set_upper(new details::channel_mem_fun_t<dialog_request_tarn_version_t>(
                this, &dialog_request_tarn_version_t::on_tarn_reply));
            tarn_->send(tarn_version::make_request(module_code_, expected));
            return;
        }
        if (expected != 0 && expected != identifier) {
            wrong_device_ = true;
            set_text(format_t(translate(L"You are connected to the wrong device (ID %1 instead of %2)")) %
                     format_number(identifier, 16) % format_number(expected, 16));
            return;
        }
        module_ = std::move(stack);
        module_->set_upper(new details::channel_mem_fun_t<dialog_request_tarn_version_t>(
            this, &dialog_request_tarn_version_t::on_module_reply));
        module_->send(tarn_version::make_module_request(module_code_));
    } catch (const std::exception& e) {
        set_text(from_utf8(e.what()));
    }
}

void dialog_request_tarn_version_t::on_tarn_reply(const packet_t& packet)
{
    const std::wstring text = tarn_version::format_reply(packet, type_key_);
    if (!text.empty())
        set_text(text);
    reply_arrived();
}

void dialog_request_tarn_version_t::on_module_reply(const packet_t& packet)
{
    const std::wstring text = tarn_version::format_module_reply(packet);
    if (!text.empty())
        set_text(text);
    reply_arrived();
}

void dialog_request_tarn_version_t::reply_arrived()
{
    post_to_gui([this] {
        timer_.cancel_timer();
        if (button_.widget)
            button_->set_text(translate(L"Close"));
    });
}

void dialog_request_tarn_version_t::on_timeout()
{
    timer_.cancel_timer();
    bool over_bus = false;
    std::wstring cause;
    {
        std::lock_guard lock(mutex_);
        timed_out_ = true;
        over_bus = tarn_ != nullptr;
        if (wrong_device_)
            cause = format_t(translate(L"you are connected to the wrong device (ID %1 instead of %2)")) %
                    format_number(found_, 16) % format_number(parse_unsigned(identifier_, 16), 16);
        else if (found_ != 0)
            cause = format_t(translate(L"no answer within %1 ms from ID %2")) % std::to_wstring(tarn_version::timeout_ms) %
                    format_number(found_, 16);
        else
            cause = silent_link_cause(connection_.get(), tarn_version::timeout_ms);
    }
    if (!over_bus) {
        status_->set_text(cannot_connect_text(device_text(), cause));
        // The reason may take more lines than the status row: the window grows to show it.
        gui::fit_label_height(container(), *status_.widget);
        return;
    }
    button_->set_text(translate(L"Close"));
    status_->set_text(append_error_detail(translate(L"No reply")));
    release_protocols(false);
}

void dialog_request_tarn_version_t::on_button()
{
    status_->set_text(translate(L"Closing..."));
    button_->enable(false);
    stop_worker();
    end(0);
}

dialog_read_device_t::dialog_read_device_t(doc::document_t& document, gui::widget_factory_t* parent,
                                           plant::node_physical_t* node, vertex_t vertex)
    : dialog_layer3_simple_t(document, parent, node, vertex, translate(L"Reading device configuration..."))
{
}

dialog_read_device_t::~dialog_read_device_t()
{
    stop_worker();
    cancel();
    end_worker();
}

std::shared_ptr<protocol_t> dialog_read_device_t::make_protocol(std::shared_ptr<protocol_t> lower)
{
    return make_application_programming_protocol(std::move(lower), 0);
}

void dialog_read_device_t::run_request(helper_t& helper)
{
    try {
        // False: the device refused a request; what was read so far is not a reading.
        if (target_node()->after_programming(helper, target_vertex()))
            post_status(translate(L"Reading done."));
        else
            post_status(translate(L"Reading refused by the device."));
    } catch (const std::exception& e) {
        // A wait the user cancelled keeps the abort on the screen.
        if (result() != layer3_result::cancelled)
            post_status(from_utf8(e.what()));
    }
}

void read_device(doc::document_t& document, plant::vertex_handle_t vertex)
{
    auto* node = vertex ? dynamic_cast<plant::node_physical_t*>(document.plant_.get_vertex_data(vertex).get()) : nullptr;
    if (!node)
        return;
    dialog_read_device_t dialog(document, gui::dialog_parent(), node, vertex);
    dialog.show_modal();
}

void show_tarn_version(doc::document_t& document, plant::vertex_handle_t vertex)
{
    document.refresh_views(0);
    const plant::plant_t& plant = document.plant_;
    plant::vertex_handle_t physical = vertex;
    while (physical && !dynamic_cast<plant::node_physical_t*>(plant.get_vertex_data(physical).get()))
        physical = plant::find_parent_node(plant, physical, plant::tree_categories());
    if (!physical)
        return;
    dialog_request_tarn_version_t dialog(document, gui::dialog_parent(), vertex, plant.data(physical).get_identifier(),
                                         physical);
    dialog.show_modal();
}

} // namespace net
