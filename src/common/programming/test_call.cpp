#include "programming/test_call.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "gui/container.hpp"
#include "core/nodes.hpp"
#include "link/protocol.hpp"
#include "link/protocol_service.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"
#include "shell/dialog_general.hpp"

#include <exception>
#include <utility>

namespace net {

namespace test_call {

packet_t make_call_command(std::uint32_t address, std::uint8_t command)
{
    packet_t out;
    out << u8_t(0xFF) << be16_t(address) << u8_t(command) << u8_t(0);
    return out;
}

} // namespace test_call

dialog_emulate_call_t::dialog_emulate_call_t(doc::document_t& document, gui::widget_factory_t* parent,
                                             plant::node_addressable_t& node, plant::vertex_handle_t vertex,
                                             int call_mode)
    : gui::dialog_thread_t(parent, &document), document_(&document), close_(translate(L"Close")),
      progress_(translate(L"Test call progress")), call_mode_(call_mode), node_(&node), vertex_(vertex)
{
}

dialog_emulate_call_t::~dialog_emulate_call_t()
{
    end_worker();
    timer_.cancel_timer();
    release_call(gone_);
    service_.reset();
    connection_.reset();
}

void dialog_emulate_call_t::start(gui::container_t& c, void* parameter)
{
    (void)parameter;
    c << gui::size(288, 52) << std::wstring(translate(L"Trying to call")) + L" " + node_->get_name() << gui::newline
      << status_ << gui::newline << gui::size(117, 28) << progress_ << gui::mode(2) << close_ << gui::newline;
    progress_->set_callback([this] { on_progress(); });
    close_->set_callback([this] { on_close(); });
    try {
        std::shared_ptr<protocol_t> connection = document_->connect(vertex_);
        if (!connection) {
            status_->set_text(cannot_connect_text(device_label(node_), no_link_cause()));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            connection_ = connection;
        }
        service_ = make_service_protocol(connection, [this](std::uint32_t identifier) { on_identified(identifier); });
        timer_.start_timer(factory(), [this] { on_timeout(); }, test_call::connect_timeout_ms);
    } catch (const std::exception& e) {
        status_->set_text(cannot_connect_text(device_label(node_), open_failure_cause(e)));
    }
}

void dialog_emulate_call_t::set_text(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
    });
}

void dialog_emulate_call_t::on_identified(std::uint32_t identifier)
{
    {
        std::lock_guard lock(mutex_);
        // A plant that answers after the time-out, or while the dialog goes, is not called.
        if (gone_ || timed_out_ || !connection_)
            return;
        try {
            call_ = make_tarn_device_protocol(document_->plant_, identifier, connection_);
            set_text(translate(L"Connection to plant done, can you hear ringing..."));
            call_->set_upper(
                new details::channel_mem_fun_t<dialog_emulate_call_t>(this, &dialog_emulate_call_t::on_report));
            call_->send(test_call::make_call_command(
                node_->get_address(), call_mode_ ? test_call::command_call_mode : test_call::command_call));
        } catch (const std::exception& e) {
            set_text(from_utf8(e.what()));
        }
    }
    post_to_gui([this] { timer_.cancel_timer(); });
}

void dialog_emulate_call_t::on_report(const packet_t& packet)
{
    if (packet.size() < 4)
        return;
    const std::uint32_t w = (packet[1] << 8) | packet[2];
    switch (packet[3]) {
    case test_call::report_on_hook:
        set_text(translate(L"Handset on hook"));
        break;
    case test_call::report_off_hook:
        set_text(translate(L"Handset off hook"));
        break;
    case test_call::report_forward:
        set_text(std::wstring(translate(L"Call forward")) + L" " + plant::format_address(w));
        send_command(w, test_call::command_call);
        post_to_gui([this] {
            if (progress_.widget && !closing_)
                progress_->enable(true);
        });
        break;
    default:
        break;
    }
}

void dialog_emulate_call_t::on_timeout()
{
    timer_.cancel_timer();
    std::shared_ptr<protocol_t> connection;
    {
        std::lock_guard lock(mutex_);
        connection = connection_;
    }
    release_call(timed_out_);
    status_->set_text(
        cannot_connect_text(device_label(node_), silent_link_cause(connection.get(), test_call::connect_timeout_ms)));
    // The reason may take more lines than the status row: the window grows to show it.
    gui::fit_label_height(container(), *status_.widget);
}

void dialog_emulate_call_t::release_call(bool& reason)
{
    std::shared_ptr<protocol_t> call;
    {
        std::lock_guard lock(mutex_);
        reason = true;
        call = std::move(call_);
    }
    // No report is delivered into the dialog once this returns.
    if (call)
        call->set_upper(std::unique_ptr<channel_t>());
}

void dialog_emulate_call_t::on_progress()
{
    send_command(node_->get_address(), test_call::command_progress);
    progress_->enable(false);
}

void dialog_emulate_call_t::on_close()
{
    if (closing_)
        return;
    closing_ = true;
    send_command(node_->get_address(), test_call::command_close);
    status_->set_text(translate(L"Closing call"));
    progress_->enable(false);
    close_->enable(false);
    post_to_worker([this] {
        sleep_ms(test_call::closing_pause_ms);
        send_command(0, test_call::command_progress);
        post_to_gui([this] {
            finished_ = true;
            stop_worker();
            end(0);
        });
    });
}

bool dialog_emulate_call_t::refuse_close()
{
    if (finished_)
        return false;
    on_close();
    return true;
}

bool dialog_emulate_call_t::send_command(std::uint32_t address, std::uint8_t command)
{
    std::lock_guard lock(mutex_);
    if (!call_ || gone_)
        return false;
    try {
        call_->send(test_call::make_call_command(address, command));
    } catch (const std::exception& e) {
        set_text(from_utf8(e.what()));
        return false;
    }
    return true;
}

void emulate_call(doc::document_t& document, plant::node_addressable_t& node, plant::vertex_handle_t vertex,
                  int call_mode)
{
    document.refresh_views(0);
    dialog_emulate_call_t dialog(document, gui::dialog_parent(), node, vertex, call_mode);
    dialog.show_modal();
}

} // namespace net
