#include "programming/prog_pool_dialog.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "link/device_stacks.hpp"
#include "link/error_detail.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "programming/app_layers.hpp"
#include "programming/session.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

#include <utility>

namespace net {

namespace details {

namespace {

void pool_trace_line(const wchar_t* text, int value)
{
    debug_line_t line;
    line.put_string(text);
    line.put_int(value, 10);
    line.end_line();
}

std::uint16_t pool_reply_u16(const packet_t& reply, std::uint32_t offset)
{
    return static_cast<std::uint16_t>(reply.data()[offset] | (reply.data()[offset + 1] << 8));
}

} // namespace

pool_transfer_t::pool_transfer_t(host_t& host, const prog_pool_t& pool, int send_delay_ms,
                                 std::function<void(unsigned ms)> sleep)
    : host_(host), pool_(pool), send_delay_ms_(send_delay_ms), sleep_(std::move(sleep))
{
    if (!sleep_)
        sleep_ = [](unsigned ms) { sleep_ms(ms); };
    current_ = pool_.values_.size();
}

pool_transfer_t::~pool_transfer_t()
{
    detach();
}

void pool_transfer_t::attach(std::shared_ptr<protocol_t> protocol)
{
    detach();
    protocol_ = std::move(protocol);
    auto channel = std::make_unique<channel_mem_fun_t<pool_transfer_t>>(this, &pool_transfer_t::on_reply);
    channel_ = channel.get();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = 0;
        stalled_ = false;
        stopping_.store(false);
    }
    errors_.store(0);
    protocol_->set_upper(std::move(channel));
}

void pool_transfer_t::detach()
{
    if (protocol_ && channel_)
        protocol_->unhook_upper(channel_);
    channel_ = nullptr;
}

void pool_transfer_t::send_loop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    send_loop_locked();
}

void pool_transfer_t::send_loop_locked()
{
    timeouts_.store(0);
    const auto& items = pool_.values_;
    while (current_ < items.size() && !stopping_.load()) {
        const prog_value_t& item = items[current_];
        packet_t packet;
        prog_pool_t::append_item(packet, item);
        try {
            protocol_->send(packet);
        } catch (const std::exception& e) {
            fail_locked(link_failure_result, from_utf8(e.what()));
            return;
        }
        // The count is of the ticks since the last send: a long stream of items is no silence.
        timeouts_.store(0);
        host_.show_progress(items.size() - current_);
        switch (item.id()) {
        case final_id:
            current_ = items.size();
            host_.transfer_completed();
            return;
        case waiting_id:
            sleep_(waiting_item_pause_ms);
            return;
        case streamed_id:
            ++current_;
            if (send_delay_ms_ > 0)
                sleep_(static_cast<unsigned>(send_delay_ms_));
            continue;
        default:
            return;
        }
    }
    if (!stopping_.load())
        host_.transfer_completed();
}

void pool_transfer_t::advance_locked()
{
    ++current_;
    send_loop_locked();
}

void pool_transfer_t::fail_locked(int result, const std::wstring& text)
{
    current_ = pool_.values_.size();
    host_.transfer_failed(result, text);
}

void pool_transfer_t::on_reply(const packet_t& reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ >= pool_.values_.size())
        return;
    if (stalled_) {
        stalled_ = false;
        host_.transfer_stalled(false);
    }
    if (reply.size() == 0) {
        advance_locked();
        return;
    }
    // A reply without a payload may end after its code.
    if (reply.size() < 2)
        return;
    switch (pool_reply_u16(reply, 0)) {
    case reply_code::unrecognized:
        if (reply.size() >= 5 && pool_reply_u16(reply, 3) != streamed_id)
            fail_locked(unrecognized_result, L"Command unrecognized");
        return;
    case reply_code::status:
        if (reply.size() < 4)
            return;
        if (reply.data()[3] != 0) {
            errors_.store(0);
            advance_locked();
        } else if (pool_.values_[current_].id() == image_size_id) {
            fail_locked(image_too_large_result, L"Firmware update image too large");
        } else if (errors_.fetch_add(1) >= max_naks) {
            fail_locked(too_many_errors_result, L"Too many errors in firmware update");
        } else {
            send_loop_locked();
        }
        return;
    case reply_code::error:
        fail_locked(command_error_result, L"Command error");
        return;
    case data_code:
        if (reply.size() > data_offset)
            read_back_.append_bytes(reply.data() + data_offset, reply.size() - data_offset);
        advance_locked();
        return;
    default:
        return;
    }
}

void pool_transfer_t::on_tick()
{
    pool_trace_line(L"Send timeouts ", timeouts_.load());
    if (timeouts_.fetch_add(1) < silent_ticks)
        return;
    // A send loop at work (a stream, a waiting item) is no silence: nothing to resend.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || current_ >= pool_.values_.size())
        return;
    pool_trace_line(L"Send retries ", errors_.load());
    if (errors_.fetch_add(1) < max_resends) {
        send_loop_locked();
    } else if (!stalled_) {
        stalled_ = true;
        host_.transfer_stalled(true);
    }
}

void pool_transfer_t::stop()
{
    stopping_.store(true);
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = pool_.values_.size();
}

bool pool_transfer_t::finished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return current_ >= pool_.values_.size();
}

packet_t pool_transfer_t::read_back() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return read_back_;
}

} // namespace details

// ---- dialog_send_prog_pool_t ----------------------------------------------------------------

dialog_send_prog_pool_t::dialog_send_prog_pool_t(doc::document_t& document, gui::widget_factory_t* parent,
                                                 plant::node_physical_t* node, vertex_t vertex, prog_pool_t& pool,
                                                 std::wstring title)
    : dialog_layer3_simple_t(document, parent, node, vertex, std::move(title)), pool_(&pool),
      transfer_(*this, pool, opt::send_delay.value)
{
}

dialog_send_prog_pool_t::~dialog_send_prog_pool_t()
{
    // The worker's sender and the tick use the transfer: both end before it goes.
    stop_worker();
    end_worker();
    timer().cancel_timer();
    transfer_.stop();
    transfer_.detach();
}

void dialog_send_prog_pool_t::add_controls(gui::container_t& container, void*)
{
    if (gauge_ == nullptr)
        gauge_ = container.factory().make_progress();
    container << gui::height(18) << gauge_ << gui::newline;
}

void dialog_send_prog_pool_t::run(gui::widget_factory_t& factory)
{
    if (target_vertex() != nullptr) {
        dialog_layer3_simple_t::run(factory);
        return;
    }
    try {
        std::wstring port = cfg::get_config()->port;
        auto protocol = make_framed_serial_protocol(port);
        post_to_worker([this, protocol] { start_sender(protocol); });
    } catch (const std::exception& e) {
        set_text(from_utf8(e.what()));
        set_result(layer3_result::connect_error);
        on_finished();
    }
}

void dialog_send_prog_pool_t::connect_direct(std::uint32_t device_id, std::shared_ptr<protocol_t> connection)
{
    std::uint32_t target = 0;
    const auto* node = target_node();
    if (node == nullptr || !details::parse_identifier(node->get_identifier(), target) || target != device_id) {
        set_result_if_ok(layer3_result::not_direct);
        post_status(translate(L"You must be connected directly to the device you want to update."));
        return;
    }
    self_test_ = make_chainer(std::make_shared<details::protocol_srv_autotest_t>(), service_);
    start_sender(make_chainer(std::make_shared<details::protocol_autotest_t>(),
                              make_chainer(make_selector(self_test_selector), std::move(connection))));
}

void dialog_send_prog_pool_t::make_helper(std::shared_ptr<protocol_t> lower)
{
    start_sender(make_protocol(std::move(lower)));
}

void dialog_send_prog_pool_t::start_sender(std::shared_ptr<protocol_t> protocol)
{
    transfer_.attach(std::move(protocol));
    post_to_gui([this] {
        timer().start_timer(factory(), [this] { transfer_.on_tick(); }, details::pool_transfer_t::tick_ms);
    });
    transfer_.send_loop();
}

void dialog_send_prog_pool_t::show_progress(std::size_t items_left)
{
    post_to_gui([this, items_left] {
        if (gauge_ != nullptr)
            gauge_->set_value(static_cast<int>(items_left), std::wstring(), nullptr);
    });
}

void dialog_send_prog_pool_t::transfer_failed(int result, const std::wstring& text)
{
    set_result_if_ok(result);
    post_status(translate_string(text));
}

void dialog_send_prog_pool_t::transfer_completed()
{
    post_to_worker([this] { post_status(translate(L"Process completed.")); });
}

void dialog_send_prog_pool_t::transfer_stalled(bool stalled)
{
    set_text(stalled ? append_error_detail(translate(L"No reply")) : title_);
}

void dialog_send_prog_pool_t::join_transfer_threads()
{
    if (transfer_.protocol())
        join_protocol_threads(transfer_.protocol());
    if (self_test_)
        join_protocol_threads(self_test_);
}

void dialog_send_prog_pool_t::cancel()
{
    dialog_layer3_simple_t::cancel();
    const bool reported = finished();
    post_to_worker([this, reported] {
        transfer_.stop(); // first: a stream at work ends before its reader thread is joined
        join_transfer_threads();
        if (!reported)
            post_status(translate(L"Operation aborted by user"));
    });
}

void dialog_send_prog_pool_t::on_finished()
{
    dialog_layer3_simple_t::on_finished();
    if (gauge_ != nullptr)
        gauge_->start();
    timer().cancel_timer();
    if (transfer_.protocol())
        join_protocol_threads(transfer_.protocol());
    if (result() != layer3_result::ok)
        return;
    const packet_t data = transfer_.read_back();
    if (data.size() != 0)
        get_document().store_cache_data(resources::flash_data_name, data, true);
    end(layer3_result::ok);
}

int send_prog_pool(doc::document_t& document, plant::vertex_handle_t vertex, prog_pool_t& pool,
                   const std::wstring& title)
{
    plant::node_physical_t* node = nullptr;
    if (vertex != nullptr) {
        node = dynamic_cast<plant::node_physical_t*>(document.plant_.get_vertex_data(vertex).get());
        if (node == nullptr) {
            vertex = plant::find_parent_node(document.plant_, vertex, plant::tree_categories());
            if (vertex != nullptr)
                node = dynamic_cast<plant::node_physical_t*>(document.plant_.get_vertex_data(vertex).get());
        }
        if (node == nullptr)
            return layer3_result::ok;
    }
    dialog_send_prog_pool_t dialog(document, gui::application_t::get_instance().get_main_factory(), node, vertex,
                                   pool, title);
    return dialog.show_modal();
}

} // namespace net
