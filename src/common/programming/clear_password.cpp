#include "programming/clear_password.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_service.hpp"
#include "programming/app_layers.hpp"
#include "programming/clear_password_frames.hpp"
#include "programming/connect_failure.hpp"
#include "shell/dialog_general.hpp"
#include "shell/dialog_password.hpp"
#include "shell/encryption.hpp"

#include <algorithm>
#include <cwctype>
#include <optional>

namespace net {

namespace {

// The number a typed unlock code stands for: 1 to 4 hexadecimal digits, blanks around them
// allowed; none for anything else.
std::optional<std::uint16_t> clear_password_typed_code(const std::wstring& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    if (last == first || last - first > 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = first; i < last; ++i) {
        const wchar_t c = text[i];
        unsigned digit = 0;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<unsigned>(c - L'0');
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<unsigned>(c - L'A' + 10);
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<unsigned>(c - L'a' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<std::uint16_t>(value);
}

bool clear_password_is_tarn(const plant::node_physical_t& node)
{
    const auto* type = node.get_device_type_info();
    return type && type->get_system_kind().test(doc::kind_tarn_e);
}

} // namespace

dialog_clear_pass_t::dialog_clear_pass_t(doc::document_t& document, gui::widget_factory_t* parent,
                                         std::wstring unlock_code, plant::node_physical_t* node, vertex_t vertex)
    : dialog_layer3_simple_t(document, parent, node, vertex,
                             std::wstring(translate(L"Connecting to")) + L" " + (node ? node->get_name() : std::wstring())),
      unlock_code_(std::move(unlock_code))
{
}

dialog_clear_pass_t::~dialog_clear_pass_t()
{
    stop_worker();
    end_worker();
}

bool dialog_clear_pass_t::unlock_code_matches(const std::wstring& stored_code, std::uint32_t identifier)
{
    std::wstring clear = vfs::decrypt_text(stored_code);
    const auto typed = clear_password_typed_code(clear);
    vfs::wipe_text(clear);
    return typed && *typed == unlock::unlock_code(identifier);
}

void dialog_clear_pass_t::run(gui::widget_factory_t& factory)
{
    try {
        connection_ = document_->connect();
        if (!connection_) {
            set_text(cannot_connect_text(device_label(target_node()), no_link_cause()));
            set_result(layer3_result::connect_error);
            on_finished();
            return;
        }
        auto service = make_service_protocol(connection_, [this](std::shared_ptr<protocol_t> made, std::uint32_t id) {
            on_identified(std::move(made), id);
        });
        on_service_layer_made();
        service_ = std::move(service);
        timer().start_timer(factory, [this] { on_time_out(); }, layer3_connect_timeout_ms);
    } catch (const std::exception& e) {
        timer().cancel_timer();
        set_text(cannot_connect_text(device_label(target_node()), open_failure_cause(e)));
        set_result(layer3_result::connect_error);
        on_finished();
    }
}

void dialog_clear_pass_t::on_time_out()
{
    int connecting = 0;
    if (!state_.compare_exchange_strong(connecting, 2)) {
        timer().cancel_timer();
        return;
    }
    on_connect_timeout();
}

void dialog_clear_pass_t::on_identified(std::shared_ptr<protocol_t> service, std::uint32_t identifier)
{
    int connecting = 0;
    if (!state_.compare_exchange_strong(connecting, 1))
        return;
    post_to_gui([this] { timer().cancel_timer(); });
    // A press of the button before the identification ended the dialog's work.
    if (result() != layer3_result::ok)
        return;
    identified_ = identifier;
    const plant::node_physical_t* node = target_node();
    const std::wstring wanted = node ? stdext::to_upper_ascii(node->get_identifier()) : std::wstring();
    // An empty identifier would be contained in any device's: it names no device to clear.
    // All 8 digits, so a Plim identifier's leading zero ("020001") is there to be found.
    if (wanted.empty() || format_number(identifier, 16, 8).find(wanted) == std::wstring::npos) {
        post_status(translate(L"To clear the password you need\nto be directly connected to the device"));
        return;
    }
    if (!unlock_code_matches(unlock_code_, identifier)) {
        post_status(translate(L"Wrong unlock code"));
        return;
    }
    set_text(node->get_name() + L" " + std::wstring(translate(L"contacted, clearing password")));
    // The device may answer before run() has stored the service layer, and the worker releases
    // it: the worker is reached through the GUI thread, after run() has returned.
    post_to_gui([this, service = std::move(service)]() mutable {
        post_to_worker([this, service = std::move(service)]() mutable { clear_password(std::move(service)); });
    });
}

void dialog_clear_pass_t::clear_password(std::shared_ptr<protocol_t> service)
{
    try {
        const plant::node_physical_t* node = target_node();
        const packet_t frame = unlock::clear_password_frame(unlock::unlock_code(identified_.load()),
                                                            node && clear_password_is_tarn(*node));
        auto self_test = make_chainer(std::make_shared<details::protocol_srv_autotest_t>(), service);
        clock().sleep_ms(pause_ms);
        connection_->send(frame);
        clock().sleep_ms(pause_ms);
        self_test.reset();
        service.reset();
        service_.reset();
        connection_.reset();
        post_status(translate(L"Password cleared, wait a minute until device terminates reboot"));
    } catch (const std::exception& e) {
        post_status(from_utf8(e.what()));
    }
}

void clear_device_password(doc::document_t& document, details::vertex_t vertex)
{
    auto* node = vertex ? dynamic_cast<plant::node_physical_t*>(&document.plant_.data(vertex)) : nullptr;
    if (!node)
        return;
    std::wstring code;
    if (!gui::ask_password(code, translate(L"Enter unlock code"), false))
        return;
    dialog_clear_pass_t dialog(document, gui::dialog_parent(), std::move(code), node, vertex);
    dialog.show_modal();
}

namespace details {

void mark_clear_password_secret(trace_record_t& record)
{
    if (record.direction != trace_direction_t::sent)
        return;
    const auto& b = record.bytes;
    if (b.size() == unlock::tarn_frame_size && b[0] == unlock::tarn_command)
        record.mark_secret(unlock::tarn_code_at, unlock::tarn_code_size);
    else if (b.size() == unlock::frame_size && std::equal(unlock::frame_head, unlock::frame_head + unlock::code_at, b.begin()))
        record.mark_secret(unlock::code_at, unlock::code_size);
}

} // namespace details

void install_clear_password_masking()
{
    static const trace_registration_t registration = trace_log().add_secret_finder(details::mark_clear_password_secret);
    (void)registration;
}

} // namespace net
