#include "programming/layer3_dialog.hpp"

#include "addressing/address_space.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "link/wire.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"
#include "programming/pass_proto.hpp"
#include "programming/plim_layers.hpp"
#include "programming/session.hpp"

#include <exception>

namespace net {

namespace {

// The key of the GSM plate: a Plim-bus device that is reached directly.
constexpr wchar_t layer3_gsm_plate_key[] = L"plate-gsm";

} // namespace

// ---- the helper ---------------------------------------------------------------------------------

programming_helper_imp_t<dialog_layer3_base_t>::programming_helper_imp_t(dialog_layer3_base_t& host,
                                                                         std::shared_ptr<protocol_t> protocol,
                                                                         details::programming_clock_t& clock)
    : programming_helper_link_t(std::move(protocol), clock), host_(host)
{
}

const plant::plant_t& programming_helper_imp_t<dialog_layer3_base_t>::get_plant() const
{
    return host_.get_plant();
}

doc::document_t& programming_helper_imp_t<dialog_layer3_base_t>::get_document() const
{
    return host_.get_document();
}

void programming_helper_imp_t<dialog_layer3_base_t>::log_line(const std::wstring& text)
{
    host_.set_status(text);
}

void programming_helper_imp_t<dialog_layer3_base_t>::set_status(const std::wstring& text)
{
    host_.set_text(text);
}

void programming_helper_imp_t<dialog_layer3_base_t>::post_to_gui(std::function<void()> call)
{
    host_.post_to_gui(std::move(call));
}

void programming_helper_imp_t<dialog_layer3_base_t>::post_to_session(std::function<void()>)
{
    // A layer-3 exchange has no session: the call is dropped.
}

details::programming_options_t programming_helper_imp_t<dialog_layer3_base_t>::get_link_settings() const
{
    return details::programming_options_t{0, 1, 1, 1, 0};
}

// ---- dialog_layer3_base_t -----------------------------------------------------------------------

dialog_layer3_base_t::dialog_layer3_base_t(doc::document_t& document, gui::widget_factory_t* parent,
                                           plant::node_physical_t* node, vertex_t vertex)
    : gui::dialog_thread_t(parent, &document), document_(&document), vertex_(vertex), node_(node)
{
}

dialog_layer3_base_t::~dialog_layer3_base_t()
{
    // The worker's exchange uses this dialog: wake a reply wait, then wait for it to return
    // before the members go. The service layer goes before the link, so no identification
    // comes in any more.
    stop_worker();
    cancel();
    end_worker();
    timer_.cancel_timer();
    service_.reset();
    connection_.reset();
}

const plant::plant_t& dialog_layer3_base_t::get_plant() const
{
    return document_->plant_;
}

void dialog_layer3_base_t::set_status(const std::wstring& text)
{
    // After the press the dialog is closing: the exchange's last words are not shown.
    if (pressed_.load())
        return;
    set_text(text);
    post_to_gui([this] { finish(); });
}

void dialog_layer3_base_t::finish()
{
    finished_.store(true);
    on_finished();
}

void dialog_layer3_base_t::post_status(const std::wstring& text)
{
    set_status(text);
}

void dialog_layer3_base_t::set_result_if_ok(int result)
{
    int expected = layer3_result::ok;
    result_.compare_exchange_strong(expected, result);
}

std::wstring dialog_layer3_base_t::target_failure(const std::wstring& text, const std::wstring& cause) const
{
    const std::wstring device = device_label(node_);
    return device.empty() ? text + L" - " + cause : text + L" - " + device + L": " + cause;
}

void dialog_layer3_base_t::run(gui::widget_factory_t& factory)
{
    try {
        connection_ = document_->connect(vertex_);
        if (!connection_) {
            set_text(cannot_connect_text(device_label(node_), no_link_cause()));
            set_result(layer3_result::connect_error);
            finish();
            return;
        }
        auto selector = make_chainer(make_selector(wire::selector_service), connection_);
        auto service = make_service_protocol(selector, [this](std::shared_ptr<protocol_t> stack, std::uint32_t id) {
            on_device_found(std::move(stack), id);
        });
        on_service_layer_made();
        service_ = std::move(service);
        timer_.start_timer(factory, [this] { on_connect_timeout(); }, layer3_connect_timeout_ms);
    } catch (const std::exception& e) {
        timer_.cancel_timer();
        set_text(cannot_connect_text(device_label(node_), open_failure_cause(e)));
        set_result(layer3_result::connect_error);
        finish();
    }
}

void dialog_layer3_base_t::on_connect_timeout()
{
    timer_.cancel_timer();
    int connecting = 0;
    if (!connect_state_.compare_exchange_strong(connecting, 2))
        return;
    set_result_if_ok(layer3_result::connect_timeout);
    set_text(cannot_connect_text(device_label(node_), silent_link_cause(connection_.get(), layer3_connect_timeout_ms)));
    finish();
}

void dialog_layer3_base_t::on_device_found(std::shared_ptr<protocol_t> stack, std::uint32_t device_id)
{
    int connecting = 0;
    if (!connect_state_.compare_exchange_strong(connecting, 1))
        return;
    // The device may answer before run() has stored the service layer, which the worker's steps
    // use: the worker is reached through the GUI thread, after run() has returned.
    post_to_gui([this, stack = std::move(stack), device_id]() mutable {
        timer_.cancel_timer();
        post_to_worker([this, stack = std::move(stack), device_id] { route(stack, device_id); });
    });
}

void dialog_layer3_base_t::route(std::shared_ptr<protocol_t> stack, std::uint32_t device_id)
{
    // A device that identifies itself after the time-out, or after the user's press, is
    // left alone.
    if (result() != layer3_result::ok || pressed_.load())
        return;
    try {
        bool plim = false;
        if (auto* type = node_ != nullptr ? node_->get_device_type_info() : nullptr)
            plim = type->get_system_kind().test(doc::kind_plim_e) && type->get_type_key() != layer3_gsm_plate_key;
        if (plim)
            route_plim(stack, device_id);
        else
            connect_direct(device_id, connection_);
    } catch (const std::exception& e) {
        if (!exchanging_.load())
            set_result_if_ok(layer3_result::connect_error);
        post_status(from_utf8(e.what()));
    }
}

void dialog_layer3_base_t::route_plim(const std::shared_ptr<protocol_t>& stack, std::uint32_t device_id)
{
    std::uint32_t target = 0;
    std::uint32_t l3_address = 0;
    bool found = false;
    if (node_ != nullptr && details::parse_identifier(node_->get_identifier(), target)) {
        auto mac = details::make_macplim(stack, device_id);
        details::query_l3_addr_t query(mac, target, clock());
        found = query.wait(l3_address, layer3_address_timeout_ms);
    }
    if (!found) {
        set_result_if_ok(layer3_result::no_l3_address);
        const bool identified = node_ != nullptr && !node_->get_identifier().empty();
        post_status(target_failure(
            translate(L"Cannot contact device"),
            identified ? details::l3_silence_cause(target, device_id, layer3_address_timeout_ms)
                       : std::wstring(translate(L"no identifier - collect it or type it on its page"))));
        return;
    }
    l3_address_.store(l3_address);
    const std::uint32_t word = plant::addresses::make_protocol_address(document_, device_id, l3_address);
    auto plim = std::make_shared<details::protocol_plim_t>(*document_, device_id, word);
    make_helper(make_chainer(plim, make_chainer(make_selector(wire::selector_plim), connection_)));
}

void dialog_layer3_base_t::connect_direct(std::uint32_t device_id, std::shared_ptr<protocol_t> connection)
{
    auto protocol = make_tarn_device_protocol(document_->plant_, device_id, std::move(connection));
    run_exchange(std::make_shared<helper_t>(*this, std::move(protocol), clock()), true);
}

std::shared_ptr<protocol_t> dialog_layer3_base_t::make_protocol(std::shared_ptr<protocol_t> lower)
{
    return make_application_programming_protocol(std::move(lower), 1);
}

void dialog_layer3_base_t::run_request(helper_t&)
{
}

void dialog_layer3_base_t::run_request_direct(helper_t&)
{
}

void dialog_layer3_base_t::make_helper(std::shared_ptr<protocol_t> lower)
{
    run_exchange(std::make_shared<helper_t>(*this, make_protocol(std::move(lower)), clock()), false);
}

void dialog_layer3_base_t::run_exchange(const std::shared_ptr<helper_t>& helper, bool direct)
{
    {
        std::lock_guard lock(helper_mutex_);
        helper_ = helper;
    }
    // A press that came while the route was built wakes no wait of this helper: its waits
    // fail at once.
    if (pressed_.load())
        helper->cancel_replies();
    exchanging_.store(true);
    if (direct)
        run_request_direct(*helper);
    else
        run_request(*helper);
}

void dialog_layer3_base_t::cancel()
{
    std::shared_ptr<helper_t> helper;
    {
        std::lock_guard lock(helper_mutex_);
        helper = helper_.lock();
    }
    if (helper)
        helper->cancel_replies();
}

void dialog_layer3_base_t::on_closing()
{
    worker().clear();
    if (pressed_.load())
        return;
    if (!finished()) {
        set_result_if_ok(layer3_result::cancelled);
        set_text(translate(L"Operation aborted by user"));
    }
    pressed_.store(true);
    cancel();
    const int at_press = result();
    post_to_worker([this, at_press] { post_to_gui([this, at_press] { end(at_press); }); });
}

// ---- dialog_layer3_simple_t ---------------------------------------------------------------------

dialog_layer3_simple_t::dialog_layer3_simple_t(doc::document_t& document, gui::widget_factory_t* parent,
                                               plant::node_physical_t* node, vertex_t vertex, std::wstring title)
    : dialog_layer3_base_t(document, parent, node, vertex), title_(std::move(title)), status_(title_),
      button_(translate(L"Cancel"))
{
}

dialog_layer3_simple_t::~dialog_layer3_simple_t()
{
    // The exchange posts into the widgets of this class: it ends before they go.
    stop_worker();
    cancel();
    end_worker();
}

void dialog_layer3_simple_t::start(gui::container_t& container, void* parameter)
{
    container << gui::size(288, 52) << status_ << gui::newline;
    add_controls(container, parameter);
    add_buttons(container, parameter);
}

void dialog_layer3_simple_t::add_controls(gui::container_t&, void*)
{
}

void dialog_layer3_simple_t::add_buttons(gui::container_t& container, void*)
{
    container << gui::size(78, 28) << gui::mode(1) << button_ << gui::newline;
    if (button_.widget)
        button_->set_callback([this] { on_closing(); });
    run(factory());
}

void dialog_layer3_simple_t::set_text(const std::wstring& text)
{
    // A text posted after the press is dropped: the abort stays what the window shows.
    if (pressed())
        return;
    post_to_gui([this, text] {
        if (!status_.widget)
            return;
        status_->set_text(text);
        // A failure naming the device and its cause may take more lines: the window grows.
        gui::fit_label_height(container(), *status_.widget);
    });
}

void dialog_layer3_simple_t::on_finished()
{
    if (button_.widget)
        button_->set_text(translate(L"Close"));
}

void dialog_layer3_simple_t::on_closing()
{
    if (button_.widget)
        button_->set_text(translate(L"Closing"));
    dialog_layer3_base_t::on_closing();
}

std::wstring dialog_layer3_simple_t::status_text() const
{
    return status_.widget ? status_->get_text() : title_;
}

std::wstring dialog_layer3_simple_t::button_label() const
{
    return button_.widget ? button_->get_text() : std::wstring();
}

} // namespace net
