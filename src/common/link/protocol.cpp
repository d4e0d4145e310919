#include "link/protocol.hpp"

#include <algorithm>
#include <utility>

namespace net {

channel_t::~channel_t() = default;

void channel_t::accept(visitor_t&) {}

visitor_t::~visitor_t() = default;

bool visitor_t::goes_up() const
{
    return true;
}

void visitor_t::visit(protocol_t&) {}

protocol_t::~protocol_t() = default;

bool protocol_t::unhook_upper(const channel_t*)
{
    return false;
}

threaded_layer_t::~threaded_layer_t() = default;

recording_layer_t::~recording_layer_t() = default;

namespace {

class thread_joiner_t : public visitor_t {
public:
    bool goes_up() const override { return false; }
    void visit(protocol_t& layer) override
    {
        if (auto* threaded = dynamic_cast<threaded_layer_t*>(&layer))
            threaded->join_threads();
    }
};

} // namespace

void join_protocol_threads(protocol_t& protocol)
{
    thread_joiner_t joiner;
    protocol.accept(joiner);
}

void join_protocol_threads(const std::shared_ptr<protocol_t>& protocol)
{
    if (protocol)
        join_protocol_threads(*protocol);
}

namespace details {

protocol_base_t::protocol_base_t()
    : core_(std::make_shared<core_t>())
{
}

protocol_base_t::~protocol_base_t() = default;

void protocol_base_t::set_lower(std::unique_ptr<channel_t> channel)
{
    replace(side_e::lower, std::move(channel));
}

void protocol_base_t::set_upper(std::unique_ptr<channel_t> channel)
{
    replace(side_e::upper, std::move(channel));
}

bool protocol_base_t::unhook_upper(const channel_t* installed)
{
    return installed && replace(side_e::upper, nullptr, installed);
}

void protocol_base_t::send_lower(const packet_t& packet)
{
    deliver(side_e::lower, packet);
}

void protocol_base_t::send_upper(const packet_t& packet)
{
    deliver(side_e::upper, packet);
}

void protocol_base_t::accept(visitor_t& visitor)
{
    visitor.visit(*this);
    std::shared_ptr<channel_t> channel;
    {
        std::lock_guard lock(core_->mutex);
        channel = slot_of(*core_, visitor.goes_up() ? side_e::upper : side_e::lower).channel;
    }
    if (channel)
        channel->accept(visitor);
}

void protocol_base_t::deliver(side_e side, const packet_t& packet)
{
    const std::shared_ptr<core_t> core = core_;
    slot_t& slot = slot_of(*core, side);
    std::shared_ptr<channel_t> channel;
    const auto self = std::this_thread::get_id();
    {
        std::lock_guard lock(core->mutex);
        if (!slot.channel)
            return;
        channel = slot.channel;
        slot.busy.push_back(self);
    }
    struct done_t {
        core_t& core;
        slot_t& slot;
        std::thread::id self;
        ~done_t()
        {
            std::lock_guard lock(core.mutex);
            slot.busy.erase(std::find(slot.busy.begin(), slot.busy.end(), self));
            core.idle.notify_all();
        }
    } done{*core, slot, self};
    channel->deliver(packet);
}

bool protocol_base_t::replace(side_e side, std::unique_ptr<channel_t> channel, const channel_t* expected)
{
    std::shared_ptr<channel_t> old;
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(core_->mutex);
    slot_t& slot = slot_of(*core_, side);
    if (expected && slot.channel.get() != expected)
        return false;
    old = std::exchange(slot.channel, std::shared_ptr<channel_t>(std::move(channel)));
    // Deliveries through the old channel on other threads end before it goes; those of this
    // thread (a handler replacing its own channel) keep it alive until they return.
    core_->idle.wait(lock, [&] {
        return std::all_of(slot.busy.begin(), slot.busy.end(), [&](std::thread::id id) { return id == self; });
    });
    lock.unlock();
    return true;
}

layer_channel_t::layer_channel_t(const std::shared_ptr<protocol_t>& layer, direction_e direction)
    : layer_(layer)
    , direction_(direction)
{
}

void layer_channel_t::deliver(const packet_t& packet)
{
    if (const auto layer = layer_.lock()) {
        if (direction_ == direction_e::up)
            layer->receive(packet);
        else
            layer->send(packet);
    }
}

void layer_channel_t::accept(visitor_t& visitor)
{
    if (const auto layer = layer_.lock())
        layer->accept(visitor);
}

bool visitor_recorder_t::goes_up() const
{
    return false;
}

void visitor_recorder_t::visit(protocol_t& layer)
{
    if (auto* recorder = dynamic_cast<recording_layer_t*>(&layer))
        recorder->record(packet_);
}

} // namespace details
} // namespace net
