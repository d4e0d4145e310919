#include "users/user_menus.hpp"

#include <memory>
#include <mutex>
#include <optional>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/unique_check.hpp"
#include "devtypes/user_nodes.hpp"
#include "devtypes/validation.hpp"
#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/protocol.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/wire.hpp"
#include "programming/device_version.hpp"
#include "programming/program_commands.hpp"
#include "programming/test_call.hpp"
#include "shell/dialog_general.hpp"
#include "shell/encryption.hpp"

namespace plant {

namespace {

node_menu_item_t user_menu_item(const wchar_t* caption, std::function<void()> action, const wchar_t* image)
{
    return node_menu_item_t{translate(caption), std::move(action), image};
}

// The field a service pin of that kind fills, as the duplicate check reads it.
doc::node_text_getter_t service_pin_getter(std::uint8_t kind)
{
    return [kind](const node_named_t& node) -> std::wstring {
        if (auto* badge = dynamic_cast<const node_badge_user_t*>(&node)) {
            if (kind == net::wire::pin_kind_manual)
                return badge->get_manual_code();
            if (kind == net::wire::pin_kind_ir)
                return badge->get_ircode();
            return badge->get_rfid();
        }
        return kind == net::wire::pin_kind_manual || kind == net::wire::pin_kind_ir ? std::wstring()
                                                                                     : node.get_identifier();
    };
}

// "Tarn Call..." of the user with that vertex id, found again when the entry runs.
void call_user(doc::document_t& document, std::uint32_t id)
{
    const vertex_handle_t vertex = document.plant_.find_vertex(id);
    if (auto* user = vertex ? dynamic_cast<node_addressable_t*>(&document.plant_.data(vertex)) : nullptr)
        net::emulate_call(document, *user, vertex, 0);
}

// Runs a value update of the node at `vertex` through the document (undoable).
template <class Node>
void run_service_pin_update(doc::document_t& document, vertex_handle_t vertex,
                            std::function<std::wstring(Node&, std::wstring)> setter, std::wstring value)
{
    document.run_command(
        std::make_shared<doc::command_value_update_t<Node, std::wstring>>(vertex, std::move(setter), std::move(value)));
}

// The service messages of the device link (selector 0) let up to a callback: each service
// pin, parsed, on the link's reader thread.
class service_pin_channel_t : public net::channel_t {
public:
    explicit service_pin_channel_t(std::function<void(service_pin_t)> handler) : handler_(std::move(handler)) {}

    void deliver(const net::packet_t& packet) override
    {
        if (packet.size() < net::wire::service_pin_header_size - 1 || packet[0] != net::wire::service_pin)
            return;
        std::string code(reinterpret_cast<const char*>(packet.data()) + 2, packet.size() - 2);
        handler_(service_pin_t{packet[1], from_utf8(code)});
    }

private:
    std::function<void(service_pin_t)> handler_;
};

// "Waiting service pin for <name>" with "Cancel": ends with 1 when a service pin arrived.
class service_pin_dialog_t : public gui::dialog_thread_base_t {
public:
    service_pin_dialog_t(std::wstring name, gui::widget_factory_t* parent)
        : gui::dialog_thread_base_t(parent, 1), name_(std::move(name))
    {
    }
    ~service_pin_dialog_t() override { end_worker(); }

    void build_content(gui::container_t& container) override
    {
        cancel_.caption = translate(L"Cancel");
        container << std::wstring(translate(L"Waiting service pin for")) + L" " + name_ << gui::newline;
        container << gui::push_context << gui::size(78, 28) << cancel_ << gui::pop_context << gui::newline;
        cancel_->set_callback([this] { end(0); });
    }

    // Any thread: the pin arrived; the first one ends the dialog.
    void take(service_pin_t pin)
    {
        post_to_gui([this, pin] {
            if (pin_)
                return;
            pin_ = pin;
            end(1);
        });
    }

    const std::optional<service_pin_t>& pin() const { return pin_; }

private:
    std::wstring name_;
    gui::button_slot_t cancel_;
    std::optional<service_pin_t> pin_;
};

} // namespace

void append_user_menu_entries(node_named_t& node, menu_level_e level, doc::document_t& document,
                              std::vector<node_menu_item_t>& items, vertex_handle_t vertex)
{
    if (!vertex || !document.plant_.contains(vertex))
        return;
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    doc::document_t* target = &document;
    if (level == menu_level_e::named_e) {
        if (dynamic_cast<node_badge_user_t*>(&node) || dynamic_cast<node_pilka_multi_user_t*>(&node)) {
            items.push_back(user_menu_item(
                L"Collect code", [target, id] { collect_service_pin(*target, id); }, L"label.png"));
        } else if (dynamic_cast<node_user_marlo_t*>(&node)) {
            // The network probe is not part of the program yet.
            if (document.get_system_title() != translate(L"GSM block Plant"))
                items.push_back(user_menu_item(L"Tarn Call...", [target, id] { call_user(*target, id); }, L"call.png"));
            if (doc::document_offers_block_ossel(document))
                items.push_back(user_menu_item(L"SIP Call...", {}, L"sipcall.png"));
        }
    } else if (level == menu_level_e::physical_e && dynamic_cast<node_camera_selector_t*>(&node)) {
        // Added whatever the base added: a Plim selector lists "Firmware version" twice.
        items.push_back(user_menu_item(
            L"Firmware version",
            [target, id] {
                if (const vertex_handle_t found = target->plant_.find_vertex(id))
                    net::show_tarn_version(*target, found);
            },
            L"fwversion.png"));
    }
}

std::wstring store_service_pin(doc::document_t& document, std::uint32_t node_id, const service_pin_t& pin)
{
    const vertex_handle_t vertex = node_id != 0 ? document.plant_.find_vertex(node_id) : nullptr;
    auto* node = vertex ? dynamic_cast<node_named_t*>(&document.plant_.data(vertex)) : nullptr;
    if (!node)
        return std::wstring();
    auto* badge = dynamic_cast<node_badge_user_t*>(node);
    // A badge code is checked as its page checks it; any other code as an identifier.
    const std::wstring refusal =
        !badge ? doc::duplicate_validator_t{&document.plant_, service_pin_getter(pin.kind), vertex, nullptr, {}, false}(pin.code)
        : pin.kind == net::wire::pin_kind_manual ? doc::unique_manual_code_check(document.plant_, vertex)(pin.code)
        : pin.kind == net::wire::pin_kind_ir     ? doc::unique_ircode_check(document.plant_, vertex)(pin.code)
                                                 : doc::unique_rfid_check(document.plant_, vertex)(pin.code);
    if (!refusal.empty())
        return refusal;

    doc::transaction_t transaction(document);
    if (badge && pin.kind == net::wire::pin_kind_manual)
        run_service_pin_update<node_badge_user_t>(
            document, vertex, [](node_badge_user_t& n, std::wstring v) { return n.exchange_manual_code(std::move(v)); },
            vfs::encrypt_text(pin.code));
    else if (badge && pin.kind == net::wire::pin_kind_ir)
        run_service_pin_update<node_badge_user_t>(
            document, vertex, [](node_badge_user_t& n, std::wstring v) { return n.exchange_ircode(std::move(v)); },
            vfs::encrypt_text(pin.code));
    else
        run_service_pin_update<node_named_t>(
            document, vertex, [](node_named_t& n, std::wstring v) { return n.set_identifier(std::move(v)); },
            badge ? vfs::encrypt_text(pin.code) : pin.code);
    document.flag_vertex(vertex, true, true);
    transaction.commit();
    return std::wstring();
}

void collect_service_pin(doc::document_t& document, std::uint32_t node_id)
{
    const vertex_handle_t vertex = node_id != 0 ? document.plant_.find_vertex(node_id) : nullptr;
    if (!vertex)
        return;
    const std::wstring name = document.plant_.data(vertex).get_name();

    std::optional<service_pin_t> pin;
    try {
        service_pin_dialog_t dialog(name, gui::dialog_parent());
        std::shared_ptr<net::protocol_t> services =
            net::make_chainer(net::make_selector(net::wire::selector_service), document.connect());
        services->set_upper(new service_pin_channel_t([&dialog](service_pin_t received) { dialog.take(received); }));
        dialog.show_modal();
        // No delivery into the dialog once it is gone.
        services->set_upper(nullptr);
        pin = dialog.pin();
    } catch (const std::exception& e) {
        msg_box_t(mb_ok_e) << from_utf8(e.what());
        return;
    }
    if (!pin)
        return;
    const std::wstring refusal = store_service_pin(document, node_id, *pin);
    if (!refusal.empty())
        msg_box_t(mb_ok_e) << refusal;
}

void install_user_menus()
{
    net::run_services().collect_service_pin = [](doc::document_t& document, std::uint32_t node_id) {
        collect_service_pin(document, node_id);
    };
    auto& menu = node_services().context_menu;
    menu = [previous = menu](node_named_t& node, menu_level_e level, doc::document_t& document,
                             std::vector<node_menu_item_t>& items, vertex_handle_t vertex) {
        if (previous)
            previous(node, level, document, items, vertex);
        append_user_menu_entries(node, level, document, items, vertex);
    };
}

} // namespace plant
