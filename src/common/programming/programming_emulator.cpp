#include "programming/programming_emulator.hpp"

#include "base/msg_box.hpp"

#include <atomic>
#include <chrono>

namespace net::details {

namespace {

class steady_stopwatch_clock_t : public stopwatch_clock_t {
public:
    std::uint64_t count() override
    {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    }
    std::uint64_t frequency() override { return 1'000'000'000u; }
};

// The batches end on the checks' worker thread or, when a commit drops the last queued
// check, on the GUI thread: the highest time is kept atomically.
std::atomic<std::int32_t> highest_update_ms{0};

// A layer that takes a recording visitor's packet into the current reply handler.
class reply_tap_t : public protocol_base_t, public recording_layer_t {
public:
    explicit reply_tap_t(reply_handler_t* handler) : handler_(handler) {}
    void record(const packet_t& packet) override
    {
        if (handler_ == nullptr)
            return;
        packet_t scratch;
        handler_->answer(packet, scratch);
    }

private:
    reply_handler_t* handler_;
};

} // namespace

stopwatch_clock_t& steady_stopwatch_clock()
{
    static steady_stopwatch_clock_t clock;
    return clock;
}

update_stopwatch_t::update_stopwatch_t(stopwatch_clock_t& clock)
    : clock_(&clock)
    , frequency_(static_cast<double>(clock.frequency() >> 10))
    , start_(clock.count())
{
}

double update_stopwatch_t::elapsed_seconds() const
{
    const std::uint64_t now = clock_->count();
    const std::uint64_t elapsed = now >= start_ ? now - start_ : 0;
    if (frequency_ <= 0.0)
        return 0.0;
    return static_cast<double>(elapsed >> 10) / frequency_;
}

// ---- document proxy -------------------------------------------------------------------------

document_proxy_t::document_proxy_t(const doc::device_type_ref_t* device_types)
    : device_types_(device_types)
{
}

document_proxy_t::~document_proxy_t() = default;

const doc::device_type_ref_t* document_proxy_t::get_device_types() const
{
    return device_types_;
}

std::shared_ptr<net::protocol_t> document_proxy_t::connect()
{
    return {};
}

// ---- emulator -------------------------------------------------------------------------------

programming_helper_emulator_t::programming_helper_emulator_t(doc::document_t& document,
                                                             std::vector<std::uint32_t> candidates,
                                                             stopwatch_clock_t& clock)
    : programming_helper_emulator_t(document.plant_, document.get_device_types(), std::move(candidates), clock)
{
}

programming_helper_emulator_t::programming_helper_emulator_t(const plant::plant_t& plant,
                                                             const doc::device_type_ref_t* device_types,
                                                             std::vector<std::uint32_t> candidates,
                                                             stopwatch_clock_t& clock)
    : programming_helper_emulator_t(std::make_shared<plant::plant_t>(), device_types, std::move(candidates), clock)
{
    copy_plant(plant, *snapshot_);
}

programming_helper_emulator_t::programming_helper_emulator_t(std::shared_ptr<plant::plant_t> shared_plant,
                                                             const doc::device_type_ref_t* device_types,
                                                             std::vector<std::uint32_t> candidates,
                                                             stopwatch_clock_t& clock)
    : snapshot_(std::move(shared_plant)), proxy_(std::make_unique<document_proxy_t>(device_types)), reply_(packet_t::inline_capacity), stopwatch_(clock), candidates_(std::move(candidates))
{
    options_.verify_ = 0;
    options_.program_ = 1;
    options_.ignore_errors_ = 1;
    options_.skip_programmed_ = 1;
    options_.program_ui_template_ = 0;
}

programming_helper_emulator_t::device_scope_t::device_scope_t(programming_helper_emulator_t& emulator,
                                                              plant::vertex_handle_t vertex)
{
    plant::plant_t& plant = *emulator.snapshot_;
    if (!vertex || !plant.contains(vertex))
        return;
    original_ = plant.get_vertex_data(vertex);
    if (!original_)
        return;
    plant::vertex_data_t* clone = original_->clone();
    if (!clone) {
        own_ = original_;
        return;
    }
    own_.reset(clone);
    plant_ = &plant;
    vertex_ = vertex;
    plant.replace_vertex_data(vertex, own_);
}

programming_helper_emulator_t::device_scope_t::~device_scope_t()
{
    if (plant_)
        plant_->replace_vertex_data(vertex_, std::move(original_));
}

void programming_helper_emulator_t::copy_plant(const plant::plant_t& from, plant::plant_t& to)
{
    to.assign(from);
    // The copy gets data objects of its own: the checks' worker must share no node or pad with
    // the document, whose value commands change them in place on the GUI thread (a signature
    // stored by a run while a check reads it).
    plant::for_each_vertex(to, [&to](plant::vertex_handle_t vertex) {
        if (auto data = to.get_vertex_data(vertex))
            if (plant::vertex_data_t* copy = data->clone())
                to.replace_vertex_data(vertex, boost::shared_ptr<plant::vertex_data_t>(copy));
    });
}

programming_helper_emulator_t::~programming_helper_emulator_t()
{
    const auto duration = static_cast<std::int32_t>((elapsed_seconds() + collection_time_) * 1000.0);
    std::int32_t highest = highest_update_ms.load();
    while (duration > highest) {
        if (highest_update_ms.compare_exchange_weak(highest, duration)) {
            debug_line_t line;
            line.put_ascii("Highest update time: ");
            line.put_int(duration, 10);
            line.end_line();
            break;
        }
    }
}

void programming_helper_emulator_t::send(const packet_t& packet)
{
    if (handler_ == nullptr)
        return;
    packet_t answered(packet_t::inline_capacity);
    if (!handler_->answer(packet, answered))
        return;
    reply_.assign(answered);
    reply_pending_ = 1;
}

void programming_helper_emulator_t::visit_protocol(visitor_t& visitor)
{
    auto tap = std::make_shared<reply_tap_t>(handler_);
    visitor.visit(*tap);
}

bool programming_helper_emulator_t::is_physical() const
{
    return false;
}

bool programming_helper_emulator_t::wait_reply(packet_t& reply, std::uint32_t)
{
    if (reply_pending_ == 0)
        return false;
    reply.renew();
    reply.append(reply_);
    reply_pending_ = 0;
    return true;
}

void programming_helper_emulator_t::set_status(const std::wstring&) {}

void programming_helper_emulator_t::log_line(const std::wstring&) {}

void programming_helper_emulator_t::post_to_gui(std::function<void()>) {}

void programming_helper_emulator_t::post_to_session(std::function<void()>) {}

void programming_helper_emulator_t::cancel_replies() {}

void programming_helper_emulator_t::wait(std::uint32_t) {}

programming_options_t programming_helper_emulator_t::get_link_settings() const
{
    return options_;
}

const plant::plant_t& programming_helper_emulator_t::get_plant() const
{
    return *snapshot_;
}

doc::document_t& programming_helper_emulator_t::get_document() const
{
    return *proxy_;
}

bool programming_helper_emulator_t::try_receive(packet_istream_t& reply, std::uint32_t)
{
    reply.assign(reply_);
    return true;
}

packet_istream_t programming_helper_emulator_t::receive(std::uint32_t)
{
    reply_pending_ = 0;
    reply_.rewind();
    return reply_;
}

packet_istream_t programming_helper_emulator_t::receive_first(std::uint32_t timeout_ms, std::uint32_t)
{
    return receive(timeout_ms);
}

void programming_helper_emulator_t::begin_check(reply_handler_t* handler)
{
    handler_ = handler;
    reply_pending_ = 0;
}

std::int32_t highest_update_time_ms()
{
    return highest_update_ms.load();
}

std::int32_t exchange_highest_update_time_ms(std::int32_t ms)
{
    return highest_update_ms.exchange(ms);
}

} // namespace net::details
