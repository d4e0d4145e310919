#include "discovery/gsm_rebuild.hpp"

#include <boost/shared_ptr.hpp>

#include <exception>
#include <optional>
#include <stdexcept>

#include "addressing/address_space.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/document_gsm.hpp"
#include "core/nodes.hpp"
#include "discovery/detected_placement.hpp"
#include "discovery/device_detection.hpp"
#include "link/error_detail.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "link/wire.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"
#include "programming/pass_proto.hpp"
#include "programming/plim_layers.hpp"
#include "shell/main_window.hpp"
#include "shell/status_msg.hpp"

namespace net {

// ---- the helper ---------------------------------------------------------------------------------

programming_helper_imp_t<dialog_rebuild_t>::programming_helper_imp_t(dialog_rebuild_t& host,
                                                                     std::shared_ptr<protocol_t> protocol,
                                                                     details::programming_clock_t& clock)
    : programming_helper_link_t(std::move(protocol), clock), host_(host)
{
}

const plant::plant_t& programming_helper_imp_t<dialog_rebuild_t>::get_plant() const { return host_.get_plant(); }

doc::document_t& programming_helper_imp_t<dialog_rebuild_t>::get_document() const { return host_.get_document(); }

void programming_helper_imp_t<dialog_rebuild_t>::log_line(const std::wstring& text) { host_.set_status(text); }

void programming_helper_imp_t<dialog_rebuild_t>::set_status(const std::wstring& text) { host_.set_status(text); }

void programming_helper_imp_t<dialog_rebuild_t>::post_to_gui(std::function<void()> call)
{
    host_.post_to_gui(std::move(call));
}

void programming_helper_imp_t<dialog_rebuild_t>::post_to_session(std::function<void()>)
{
    // A rebuild has no programming session: the call is dropped.
}

details::programming_options_t programming_helper_imp_t<dialog_rebuild_t>::get_link_settings() const
{
    return details::programming_options_t{0, 1, 1, 1, 0};
}

// ---- dialog_rebuild_t ---------------------------------------------------------------------------

namespace {

// 0 connecting, 1 the device identified itself, 2 the connection failed.
enum connect_state_e : int { connecting = 0, identified = 1, failed = 2 };

// The document gave no link.
struct no_link_t : std::exception {
    const char* what() const noexcept override { return "no link"; }
};

void set_node_address(doc::document_t& document, plant::vertex_handle_t vertex, std::uint32_t address)
{
    auto setter = [](plant::node_addressable_t& node, std::uint32_t value) {
        const std::uint32_t previous = node.get_address();
        node.set_address(value);
        return previous;
    };
    document.run_command(
        std::make_shared<doc::command_value_update_t<plant::node_addressable_t, std::uint32_t>>(vertex, setter, address));
}

} // namespace

dialog_rebuild_t::dialog_rebuild_t(doc::document_t& document, gui::widget_factory_t* parent)
    : gui::dialog_thread_t(parent, &document), document_(&document), status_(translate(L"Start reading devices...")),
      button_(translate(L"Cancel"))
{
}

dialog_rebuild_t::~dialog_rebuild_t()
{
    // The worker's steps use this dialog: drop the queued ones, wake a reply wait, then wait
    // for the running one before the members go. The layers over the link go first, so no
    // identification comes in any more.
    connect_state_.store(failed);
    stop_worker();
    cancel();
    end_worker();
    timer_.cancel_timer();
    {
        std::lock_guard lock(mac_mutex_);
        mac_.reset();
    }
    service_.reset();
    link_.reset();
    multiplexer_.reset();
    connection_.reset();
}

void dialog_rebuild_t::start(gui::container_t& container, void*)
{
    container << gui::size(288, 52) << status_ << gui::newline;
    if (gauge_ == nullptr) {
        gauge_ = container.factory().make_progress();
        gauge_->start();
    }
    container << gui::height(26) << gauge_ << gui::newline;
    container << gui::size(78, 28) << gui::mode(1) << button_ << gui::newline;
    if (button_.widget)
        button_->set_callback([this] { on_button(); });
    connect(container.factory());
}

bool dialog_rebuild_t::refuse_close()
{
    // The close box ends the window as "Cancel" does: a reply wait ends at once.
    cancelled_.store(true);
    cancel();
    return false;
}

const plant::plant_t& dialog_rebuild_t::get_plant() const { return document_->plant_; }

void dialog_rebuild_t::set_status(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
    });
}

void dialog_rebuild_t::stop_reading()
{
    cancelled_.store(true);
    stop_worker();
    cancel();
    end_worker();
}

std::vector<std::wstring> dialog_rebuild_t::unread_devices() const
{
    std::lock_guard lock(unread_mutex_);
    return unread_;
}

void dialog_rebuild_t::connect(gui::widget_factory_t& factory)
{
    try {
        connection_ = document_->connect();
        if (!connection_)
            throw no_link_t();
        // Selector 0 (the service layer and the address queries) and selector 1 (the reads)
        // share the link.
        multiplexer_ = make_multiplexer();
        link_ = make_chainer(multiplexer_, connection_);
        service_ = make_service_protocol(multiplexer_->branch(wire::selector_service),
                                         [this](std::shared_ptr<protocol_t> stack, std::uint32_t id) {
            on_device_found(std::move(stack), id);
        });
        timer_.start_timer(factory, [this] { on_connect_timeout(); }, rebuild::connect_timeout_ms);
    } catch (const std::exception& e) {
        timer_.cancel_timer();
        connect_state_.store(failed);
        if (status_.widget)
            status_->set_text(cannot_connect_text(std::wstring(), dynamic_cast<const no_link_t*>(&e) != nullptr
                                                                      ? no_link_cause()
                                                                      : open_failure_cause(e)));
        show_close();
    }
}

void dialog_rebuild_t::on_connect_timeout()
{
    timer_.cancel_timer();
    int expected = connecting;
    if (!connect_state_.compare_exchange_strong(expected, failed))
        return;
    if (status_.widget)
        status_->set_text(
            cannot_connect_text(std::wstring(), silent_link_cause(connection_.get(), rebuild::connect_timeout_ms)));
    show_close();
}

void dialog_rebuild_t::show_close()
{
    if (button_.widget)
        button_->set_text(translate(L"Close"));
}

void dialog_rebuild_t::on_device_found(std::shared_ptr<protocol_t> stack, std::uint32_t device_id)
{
    // A device that identifies itself after the time-out is left alone.
    int expected = connecting;
    if (!connect_state_.compare_exchange_strong(expected, identified))
        return;
    post_to_gui([this] { timer_.cancel_timer(); });
    {
        std::lock_guard lock(mac_mutex_);
        mac_ = details::make_macplim(std::move(stack), device_id);
    }
    const plant::plant_t& plant = document_->plant_;
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it)
        if (auto* node = dynamic_cast<plant::node_physical_t*>(&plant.data(*it)))
            queue_device(node, *it);
    show_progress(static_cast<int>(worker().queue().size()) - 1);
    post_to_worker([this] { finish(); });
}

void dialog_rebuild_t::queue_device(plant::node_physical_t* node, vertex_t vertex)
{
    post_to_worker([this, node, vertex] { resolve_address(node, vertex); });
    post_to_worker([this, node, vertex] { read_device(node, vertex); });
}

int dialog_rebuild_t::remaining_steps() { return static_cast<int>(worker().queue().size()) - 1; }

void dialog_rebuild_t::resolve_address(plant::node_physical_t*, vertex_t vertex)
{
    if (cancelled_.load())
        return;
    try {
        // The node in the plant now: an earlier step may have replaced the one queued.
        auto* node = dynamic_cast<plant::node_physical_t*>(document_->plant_.get_vertex_data(vertex).get());
        if (node != nullptr) {
            const std::uint32_t target = parse_unsigned(node->get_identifier(), 16);
            std::shared_ptr<protocol_t> mac;
            {
                std::lock_guard lock(mac_mutex_);
                mac = mac_;
            }
            std::uint32_t address = 0;
            details::query_l3_addr_t query(mac, target, clock());
            if (query.wait(address, rebuild::address_timeout_ms))
                set_node_address(*document_, vertex, address);
        }
    } catch (const std::exception&) {
        // The node keeps its address; its read goes on at that one.
    }
    show_progress(remaining_steps());
}

void dialog_rebuild_t::read_device(plant::node_physical_t*, vertex_t vertex)
{
    if (cancelled_.load())
        return;
    auto* node = dynamic_cast<plant::node_physical_t*>(document_->plant_.get_vertex_data(vertex).get());
    if (node == nullptr)
        return;
    const std::wstring name = node->get_name();
    bool read = false;
    try {
        const std::uint32_t address = node->get_address();
        const std::uint32_t word = plant::addresses::make_protocol_address(document_, 0, address);
        auto plim = std::make_shared<details::protocol_plim_t>(*document_, address, word);
        auto lower = make_chainer(plim, multiplexer_->branch(wire::selector_plim));
        auto helper = std::make_shared<helper_t>(*this, make_application_programming_protocol(lower, 0), clock());
        {
            std::lock_guard lock(helper_mutex_);
            helper_ = helper;
        }
        // A press that came while the stack was built: the reads fail at once.
        if (cancelled_.load())
            helper->cancel_replies();
        boost::shared_ptr<plant::vertex_data_t> copy(node->clone());
        auto* reader = dynamic_cast<plant::node_physical_t*>(copy.get());
        if (reader == nullptr)
            throw std::logic_error("the copy of a device is no device");
        reader->after_programming(*helper, vertex);
        // The session ends with the step (nothing more when the read closed it already).
        helper->send(packet_t());
        document_->update_vertex(vertex, copy);
        read = true;
    } catch (...) {
        // A read that fails (a reply that never came, a cancelled wait, a link that broke)
        // leaves the node as it was; the user learns its name once the window is gone.
    }
    if (!read) {
        std::lock_guard lock(unread_mutex_);
        unread_.push_back(name);
    }
    show_progress(remaining_steps());
}

void dialog_rebuild_t::finish()
{
    post_to_gui([this] { end(0); });
}

void dialog_rebuild_t::show_progress(int count)
{
    post_to_gui([this, count] {
        if (gauge_ != nullptr)
            gauge_->set_value(count, translate(L"Reading..."), status_.widget);
    });
}

void dialog_rebuild_t::cancel()
{
    std::shared_ptr<helper_t> helper;
    {
        std::lock_guard lock(helper_mutex_);
        helper = helper_.lock();
    }
    if (helper)
        helper->cancel_replies();
}

void dialog_rebuild_t::on_button()
{
    cancelled_.store(true);
    worker().clear();
    cancel();
    end(0);
}

// ---- rebuild_gsm_plant --------------------------------------------------------------------------

namespace {

std::wstring join_names(const std::vector<std::wstring>& names)
{
    std::wstring out;
    for (const std::wstring& name : names) {
        if (!out.empty())
            out += L", ";
        out += name;
    }
    return out;
}

} // namespace

void rebuild_gsm_plant(doc::document_gsm_t& document, details::programming_clock_t& clock)
{
    std::vector<detected_device_t> found;
    if (!run_device_detection(document, [&found](const detected_device_t& device) { found.push_back(device); }))
        return;
    std::vector<std::wstring> unread;
    std::optional<std::wstring> failure;
    try {
        place_detected_devices(document, found);
        dialog_rebuild_t dialog(document, gui::application_t::get_instance().get_main_factory());
        dialog.set_clock(clock);
        dialog.show_modal();
        // The running step may still change the document: it ends before the commit.
        dialog.stop_reading();
        unread = dialog.unread_devices();
    } catch (const std::exception& e) {
        failure = from_utf8(e.what());
    } catch (...) {
        document.end_transaction(document, true, true);
        throw;
    }
    // What was placed and read becomes one undo step, also after a failure: nothing may stay
    // open to join the user's next edit. The failure is shown after it.
    try {
        document.end_transaction(document, true, true);
    } catch (const std::exception& e) {
        if (!failure)
            failure = from_utf8(e.what());
    }
    if (failure) {
        status_msg_t(1) << *failure;
        return;
    }
    if (!unread.empty())
        status_msg_t(1) << translate(L"Devices not read: ") << join_names(unread);
}

} // namespace net
