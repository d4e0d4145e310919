#include "programming/service_pin.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/user_nodes.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "link/wire.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"
#include "programming/program_commands.hpp"
#include "gui/container.hpp"
#include "shell/dialog_general.hpp"
#include "shell/encryption.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/process.hpp"

#include <filesystem>

namespace net {

namespace details {

void protocol_idcollect_t::start()
{
    packet_t request;
    request.push_back(request_kind);
    for (int shift = 0; shift < 32; shift += 8)
        request.push_back(static_cast<std::uint8_t>(device_ >> shift));
    send(request);
}

void protocol_idcollect_t::receive(const packet_t& packet)
{
    if (packet.size() < 1 + plim_announcement_size || packet[0] != answer_kind)
        return;
    send_upper(packet_t(packet.data() + 1, packet.size() - 1));
}

// What the link delivers to a service-pin dialog goes through this relay, which the dialog
// cuts when it goes: a delivery on the reader thread never reaches a dialog being destroyed.
struct servicepin_relay_t {
    enum class source_e { tarn, plim, record };

    std::mutex mutex;
    dialog_servicepin_t* dialog = nullptr;

    void identified(std::uint32_t id)
    {
        std::lock_guard lock(mutex);
        if (dialog)
            dialog->on_identified(id);
    }
    void deliver(source_e source, const packet_t& packet)
    {
        std::lock_guard lock(mutex);
        if (!dialog)
            return;
        switch (source) {
        case source_e::tarn:
            dialog->on_tarn(packet);
            break;
        case source_e::plim:
            dialog->on_plim(packet);
            break;
        case source_e::record:
            dialog->on_record(packet);
            break;
        }
    }
};

namespace {

class servicepin_channel_t : public channel_t {
public:
    servicepin_channel_t(std::shared_ptr<servicepin_relay_t> relay, servicepin_relay_t::source_e source)
        : relay_(std::move(relay)), source_(source)
    {
    }
    void deliver(const packet_t& packet) override { relay_->deliver(source_, packet); }

private:
    std::shared_ptr<servicepin_relay_t> relay_;
    servicepin_relay_t::source_e source_;
};

} // namespace

} // namespace details

namespace {

constexpr wchar_t servicepin_animation[] = L"Graphics/status_anim.gif";

void servicepin_trace(const std::wstring& line)
{
    debug_line_t out;
    out.put_string(line.c_str());
}

bool servicepin_is_code(int kind)
{
    return kind == value_kind_keypad || kind == value_kind_infrared || kind == value_kind_badge;
}

} // namespace

// ---- the dialog ---------------------------------------------------------------------------------

dialog_servicepin_t::dialog_servicepin_t(doc::document_t& document, gui::widget_factory_t* parent,
                                         plant::node_named_t* node, vertex_t vertex)
    : gui::dialog_thread_t(parent, 1, &document), document_(&document), button_(translate(L"Cancel")), node_(node),
      vertex_(vertex), relay_(std::make_shared<details::servicepin_relay_t>())
{
    relay_->dialog = this;
}

dialog_servicepin_t::~dialog_servicepin_t()
{
    {
        std::lock_guard lock(relay_->mutex);
        relay_->dialog = nullptr;
    }
    end_worker();
    timer_.cancel_timer();
    release_link();
}

void dialog_servicepin_t::release_link()
{
    std::lock_guard lock(link_mutex_);
    collection_.reset();
    records_.reset();
    carrier_.reset();
    service_.reset();
    connection_.reset();
}

void dialog_servicepin_t::start(gui::container_t& container, void*)
{
    const std::wstring name = node_ ? node_->get_name() : std::wstring();
    container << gui::size(288, 52) << (std::wstring(translate(L"Waiting service pin for")) + L" " + name)
              << gui::newline << status_ << gui::newline;
    const std::wstring animation = vfs::get_program_file_path(servicepin_animation);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(animation), error)) {
        animation_ = container.factory().make_bitmap(animation, true);
        container << gui::mode(1) << gui::height(26) << animation_ << gui::newline;
    }
    container << gui::size(78, 28) << button_ << gui::newline;
    button_->set_callback([this] {
        stop_worker();
        end(0);
    });
    post_to_worker([this] { open(); });
}

void dialog_servicepin_t::set_text(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
    });
}

std::wstring dialog_servicepin_t::status_text() const
{
    return status_.widget ? status_->get_text() : std::wstring();
}

std::wstring dialog_servicepin_t::button_label() const
{
    return button_.widget ? button_->get_text() : std::wstring();
}

void dialog_servicepin_t::open()
{
    try {
        std::shared_ptr<protocol_t> connection = document_->connect(vertex_);
        if (!connection) {
            post_to_gui([this] { connect_failed(false, no_link_cause()); });
            return;
        }
        {
            std::lock_guard lock(link_mutex_);
            connection_ = connection;
        }
        std::weak_ptr<details::servicepin_relay_t> relay = relay_;
        auto service = make_service_protocol(connection, [relay](std::uint32_t id) {
            if (auto live = relay.lock())
                live->identified(id);
        });
        {
            std::lock_guard lock(link_mutex_);
            service_ = std::move(service);
        }
        post_to_gui([this] {
            if (state_.load() == connecting_e)
                timer_.start_timer(factory(), [this] { connect_failed(false, silent_cause()); },
                                   servicepin_connect_timeout_ms);
        });
    } catch (const std::exception& e) {
        post_to_gui([this, cause = open_failure_cause(e)] { connect_failed(false, cause); });
    }
}

std::wstring dialog_servicepin_t::silent_cause()
{
    std::shared_ptr<protocol_t> connection;
    {
        std::lock_guard lock(link_mutex_);
        connection = connection_;
    }
    return silent_link_cause(connection.get(), servicepin_connect_timeout_ms);
}

void dialog_servicepin_t::connect_failed(bool identified, const std::wstring& cause)
{
    timer_.cancel_timer();
    int state = identified ? identified_e : connecting_e;
    if (!state_.compare_exchange_strong(state, failed_e))
        return;
    post_to_worker([this] { release_link(); });
    if (animation_)
        animation_->show(false);
    if (button_.widget)
        button_->set_text(translate(L"Close"));
    if (status_.widget) {
        status_->set_text(cannot_connect_text(device_label(node_), cause));
        // The reason may take more lines than the waiting text: the window grows to show it.
        gui::relayout_container(&container());
        gui::fit_label_height(container(), *status_.widget);
    }
}

void dialog_servicepin_t::on_identified(std::uint32_t id)
{
    int state = connecting_e;
    if (!state_.compare_exchange_strong(state, identified_e))
        return;
    post_to_worker([this, id] { start_collection(id); });
}

void dialog_servicepin_t::start_collection(std::uint32_t id)
{
    using source_e = details::servicepin_relay_t::source_e;
    auto channel = [this](source_e source) { return new details::servicepin_channel_t(relay_, source); };
    std::shared_ptr<protocol_t> connection;
    {
        std::lock_guard lock(link_mutex_);
        connection = connection_;
    }
    const doc::device_type_info_t* type = node_ ? node_->get_device_type_info() : nullptr;
    const doc::system_kind_t kind = type ? type->get_system_kind() : doc::system_kind_t();
    std::shared_ptr<protocol_t> collection, records, carrier;
    try {
        if (!connection) {
            return;
        } else if (kind.test(doc::kind_tarn_e)) {
            collection = make_tarn_device_protocol(document_->plant_, id, connection);
            collection->set_upper(channel(source_e::tarn));
        } else if (kind.test(doc::kind_plim_e) || kind.test(doc::kind_input_module_e)) {
            auto idcollect = std::make_shared<details::protocol_idcollect_t>(id);
            collection = make_chainer(idcollect, make_chainer(make_selector(wire::selector_service), connection));
            collection->set_upper(channel(source_e::plim));
            idcollect->start();
        } else if (kind.test(doc::kind_code_carrier_e)) {
            auto multiplexer = make_multiplexer();
            carrier = make_chainer(multiplexer, connection);
            records = multiplexer->branch(wire::selector_program);
            records->set_upper(channel(source_e::record));
            collection = make_tarn_device_protocol(document_->plant_, id, multiplexer);
            collection->set_upper(channel(source_e::tarn));
        }
    } catch (const std::exception& e) {
        // The request could not be sent: the link is gone.
        post_to_gui([this, cause = from_utf8(e.what())] { connect_failed(true, cause); });
        return;
    }
    {
        std::lock_guard lock(link_mutex_);
        collection_ = std::move(collection);
        records_ = std::move(records);
        carrier_ = std::move(carrier);
    }
    post_to_gui([this] {
        timer_.cancel_timer();
        if (status_.widget)
            status_->set_text(translate(L"Connection to plant done, waiting device identifier..."));
    });
}

void dialog_servicepin_t::on_tarn(const packet_t& packet)
{
    const announcement_t announcement = decode_tarn_announcement(packet);
    if (announcement.kind == announcement_e::tarn_identifier) {
        servicepin_trace(L"Received Tarn id " + announcement.text);
        accept_value(announcement.identifier, announcement.text);
    } else if (announcement.is_code() && codes_.take(announcement)) {
        accept_value(0, vfs::encrypt_text(codes_.code()), value_kind_badge);
        codes_.clear();
    }
}

void dialog_servicepin_t::on_plim(const packet_t& packet)
{
    const announcement_t announcement = decode_plim_announcement(packet);
    if (!announcement)
        return;
    servicepin_trace(L"Received Plim id " + announcement.text);
    const doc::device_type_info_t* type = node_ ? node_->get_device_type_info() : nullptr;
    const std::uint32_t expected = static_cast<std::uint32_t>(type ? type->get_product_code() : -1);
    if (announcement.family == expected) {
        accept_value(announcement.identifier, announcement.text);
        return;
    }
    set_text(std::wstring(translate(L"Invalid family id detected:")) + L" " + format_number(announcement.family, 16) +
             L" " + translate(L"instead of") + L" " + format_number(expected, 16));
}

void dialog_servicepin_t::on_record(const packet_t& packet)
{
    const announcement_t announcement = decode_record_announcement(packet);
    if (!announcement)
        return;
    // Every collected value is checked, a record's code as well.
    accept_value(0, vfs::encrypt_text(announcement.text), announcement.value_kind);
}

void dialog_servicepin_t::accept_value(std::uint32_t identifier, const std::wstring& text, int kind)
{
    const doc::device_type_info_t* type = node_ ? node_->get_device_type_info() : nullptr;
    if (type && type->is_valid_identifier(text, document_)) {
        post_to_gui([this, text, kind] {
            if (accepted_)
                return;
            accepted_ = true;
            value_ = text;
            value_kind_ = kind;
            get_sounds().play_ding();
            end(1);
        });
        return;
    }
    // A code is never shown or written in clear: only an identifier is named.
    std::wstring message = translate(L"Invalid id detected:");
    if (kind == value_kind_identifier)
        message += L" " + text;
    const std::wstring family = kind == value_kind_identifier ? family_name(identifier) : std::wstring();
    if (!family.empty())
        message += L" (" + family + L")";
    servicepin_trace(message);
    set_text(message);
    post_to_gui([] { get_sounds().play_dongdong(); });
}

// ---- the check and the collection entry ---------------------------------------------------------

std::wstring check_collected_value(const plant::plant_t& plant, plant::vertex_handle_t, const std::wstring& value,
                                   int kind)
{
    const std::wstring clear = kind == value_kind_identifier ? value : vfs::decrypt_text(value);
    if (clear.empty())
        return std::wstring();
    const std::wstring key = stdext::to_upper_ascii(clear);
    bool duplicate = false;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
        if (duplicate)
            return;
        auto data = plant.get_vertex_data(v);
        if (!data)
            return;
        std::wstring held;
        if (servicepin_is_code(kind)) {
            const auto* badge = dynamic_cast<const plant::node_badge_user_t*>(data.get());
            if (!badge)
                return;
            held = kind == value_kind_keypad ? badge->get_manual_code()
                 : kind == value_kind_infrared ? badge->get_ircode()
                                               : badge->get_rfid();
        } else {
            if (!dynamic_cast<const plant::node_t*>(data.get()))
                return;
            held = data->get_identifier();
        }
        duplicate = !held.empty() && stdext::to_upper_ascii(held) == key;
    });
    return duplicate ? std::wstring(translate(L"Duplicate value:")) + L" " + clear : std::wstring();
}

bool collect_service_pin(doc::document_t& document, plant::node_named_t& node, plant::vertex_handle_t vertex)
{
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    std::wstring value;
    int kind = value_kind_identifier;
    {
        dialog_servicepin_t dialog(document, gui::dialog_parent(), &node, vertex);
        if (dialog.show_modal() != 1)
            return false;
        value = dialog.value();
        kind = dialog.value_kind();
    }
    vertex = document.plant_.find_vertex(id);
    if (!vertex)
        return false;
    const std::wstring node_name = plant::get_node_name(document.plant_, vertex);
    // A badge user holds codes only: what is not a keypad or infrared code is its badge code,
    // in cipher text.
    const bool badge = dynamic_cast<plant::node_badge_user_t*>(&document.plant_.data(vertex)) != nullptr;
    if (badge && kind != value_kind_keypad && kind != value_kind_infrared) {
        if (kind == value_kind_identifier)
            value = vfs::encrypt_text(value);
        kind = value_kind_badge;
    }
    const std::wstring refusal = check_collected_value(document.plant_, vertex, value, kind);
    if (!refusal.empty()) {
        msg_box_t(mb_ok_e) << refusal;
        return false;
    }
    using text_update_t = doc::command_value_update_t<plant::node_badge_user_t, std::wstring>;
    doc::transaction_t transaction(document);
    if (badge && kind == value_kind_keypad)
        document.run_command(std::make_shared<text_update_t>(
            vertex, [](plant::node_badge_user_t& n, std::wstring v) { return n.exchange_manual_code(std::move(v)); },
            value));
    else if (badge && kind == value_kind_infrared)
        document.run_command(std::make_shared<text_update_t>(
            vertex, [](plant::node_badge_user_t& n, std::wstring v) { return n.exchange_ircode(std::move(v)); },
            value));
    else
        document.run_command(std::make_shared<doc::command_value_update_t<plant::node_named_t, std::wstring>>(
            vertex, [](plant::node_named_t& n, std::wstring v) { return n.set_identifier(std::move(v)); }, value));
    document.flag_vertex(vertex, true, true);
    transaction.commit();
    gui::post_status_message(collected_value_text(node_name, kind, value), 1);
    return true;
}

std::wstring collected_value_text(const std::wstring& name, int kind, const std::wstring& identifier)
{
    const wchar_t* what = kind == value_kind_keypad     ? L"%1: keypad code collected"
                          : kind == value_kind_infrared ? L"%1: infrared code collected"
                          : kind == value_kind_badge    ? L"%1: badge code collected"
                                                        : L"%1: identifier %2 collected";
    format_t text(translate(what));
    text % name;
    if (kind != value_kind_keypad && kind != value_kind_infrared && kind != value_kind_badge)
        text % identifier;
    return text;
}

bool collect_service_pin(doc::document_t& document, std::uint32_t node_id)
{
    const plant::vertex_handle_t vertex = node_id != 0 ? document.plant_.find_vertex(node_id) : nullptr;
    auto* node = vertex ? dynamic_cast<plant::node_named_t*>(&document.plant_.data(vertex)) : nullptr;
    return node && collect_service_pin(document, *node, vertex);
}

std::uint32_t encode_tarn_code(const std::wstring& code)
{
    std::wstring digits = code;
    for (wchar_t& c : digits)
        if (c == L'0')
            c = L'A';
    return parse_unsigned(digits, 16);
}

void install_service_pin()
{
    run_services().collect_service_pin = [](doc::document_t& document, std::uint32_t node_id) {
        collect_service_pin(document, node_id);
    };
}

} // namespace net
