#pragma once
// Protocol layers of the device link and the channels between them.
//
// A stack is a chain of layers. Packets sent down a layer leave through its lower channel;
// packets received from below leave through its upper channel. The bottom layer of a device
// stack owns the transport and its reader thread, which pushes every received packet up the
// stack: upper channels are called on that thread.
//
// Lifetime: layers are held by shared pointers. The layers of a stack hold the ones below
// them, never the ones above (a channel into an upper layer refers to it weakly), so the
// stack and its transport end when the last holder of its top releases it. The reader
// thread is stopped and joined before its layer goes; a layer released on its own reader
// thread (the last holder let go inside a handler) leaves the thread to end by itself.
//
// Replacing a channel (set_upper, set_lower) deletes the old one once no other thread is
// delivering through it: when set_upper returns, the old receiver is no longer called, so a
// dialog can unhook its reply handler and go. A handler may replace the channel it is called
// through; that channel is deleted when the call returns.
#include "link/packet.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

class protocol_t;
class visitor_t;

// A packet sink.
class channel_t {
public:
    virtual ~channel_t();
    virtual void deliver(const packet_t& packet) = 0;
    // Passes a stack visitor on; the base does nothing (the end of the stack).
    virtual void accept(visitor_t& visitor);
};

// Walks the layers of a stack: each layer lets it visit, then hands it on down (goes_up
// false) or up (goes_up true).
class visitor_t {
public:
    virtual ~visitor_t();
    virtual bool goes_up() const;
    virtual void visit(protocol_t& layer);
};

class protocol_t : public std::enable_shared_from_this<protocol_t> {
public:
    protocol_t() = default;
    protocol_t(const protocol_t&) = delete;
    protocol_t& operator=(const protocol_t&) = delete;
    virtual ~protocol_t();

    // Sends a packet down the stack. Failures of the link throw link_error_t.
    virtual void send(const packet_t& packet) = 0;
    // Takes a packet coming up from below.
    virtual void receive(const packet_t& packet) = 0;
    // Replace the channel and delete the old one (null: none).
    virtual void set_lower(std::unique_ptr<channel_t> channel) = 0;
    virtual void set_upper(std::unique_ptr<channel_t> channel) = 0;
    virtual void accept(visitor_t& visitor) = 0;

    // The same, taking over a channel made with new.
    void set_lower(channel_t* channel) { set_lower(std::unique_ptr<channel_t>(channel)); }
    void set_upper(channel_t* channel) { set_upper(std::unique_ptr<channel_t>(channel)); }

    // Removes the upper channel when it is still `installed` (as set_upper(nullptr) would,
    // waiting for its deliveries on other threads); true when it did. A layer stacked on
    // this one calls it as it goes, so that no delivery into it outlives its release.
    virtual bool unhook_upper(const channel_t* installed);
};

// A layer that runs reader threads (the bottom layer of a device stack, the server layer).
class threaded_layer_t {
public:
    virtual ~threaded_layer_t();
    // Stops the layer's threads and waits for them to end; afterwards nothing comes up from
    // this layer. Called on one of those threads it only asks them to stop.
    virtual void join_threads() = 0;
};

// A layer that keeps a record of what is sent through it (a digest of the programmed data).
class recording_layer_t {
public:
    virtual ~recording_layer_t();
    // Adds the bytes to the record as if they had been sent through the layer.
    virtual void record(const packet_t& packet) = 0;
};

// Stops and joins the reader threads of every layer from `protocol` down.
void join_protocol_threads(protocol_t& protocol);
void join_protocol_threads(const std::shared_ptr<protocol_t>& protocol);

namespace details {

// The usual layer: owns its two channels and passes packets through.
class protocol_base_t : public protocol_t {
public:
    protocol_base_t();
    ~protocol_base_t() override;

    void send(const packet_t& packet) override { send_lower(packet); }
    void receive(const packet_t& packet) override { send_upper(packet); }
    void set_lower(std::unique_ptr<channel_t> channel) override;
    void set_upper(std::unique_ptr<channel_t> channel) override;
    // Visits this layer, then goes on through the lower channel (or the upper one when the
    // visitor goes up).
    void accept(visitor_t& visitor) override;
    bool unhook_upper(const channel_t* installed) override;
    using protocol_t::set_lower;
    using protocol_t::set_upper;

protected:
    // Deliver to the channels; a missing channel drops the packet.
    void send_lower(const packet_t& packet);
    void send_upper(const packet_t& packet);

private:
    struct slot_t {
        std::shared_ptr<channel_t> channel;
        std::vector<std::thread::id> busy; // threads delivering through it
    };
    // The channels with their lock. A delivery keeps it alive, so a layer released by a
    // handler it is delivering to (on the reader thread) leaves that delivery sound.
    struct core_t {
        std::mutex mutex;
        std::condition_variable idle;
        slot_t lower;
        slot_t upper;
    };
    enum class side_e { lower, upper };
    static slot_t& slot_of(core_t& core, side_e side) { return side == side_e::lower ? core.lower : core.upper; }
    void deliver(side_e side, const packet_t& packet);
    // Replaces the channel (only while it is `expected`, when that is given); false when
    // it was not.
    bool replace(side_e side, std::unique_ptr<channel_t> channel, const channel_t* expected = nullptr);

    std::shared_ptr<core_t> core_;
};

// A channel that calls a member function of an object with each packet. The object must
// outlive the channel's registration (unhook it with set_upper before the object goes).
template <class D>
class channel_mem_fun_t : public channel_t {
public:
    using handler_t = void (D::*)(const packet_t&);
    channel_mem_fun_t(D* object, handler_t handler) : object_(object), handler_(handler) {}
    void deliver(const packet_t& packet) override { (object_->*handler_)(packet); }

private:
    D* object_;
    handler_t handler_;
};

// A channel into a layer: packets go to its receive (towards the top) or to its send
// (towards the bottom). It refers to the layer weakly; once the layer is gone, packets are
// dropped. A visitor handed to it visits that layer.
class layer_channel_t : public channel_t {
public:
    enum class direction_e { up, down };
    layer_channel_t(const std::shared_ptr<protocol_t>& layer, direction_e direction);
    void deliver(const packet_t& packet) override;
    void accept(visitor_t& visitor) override;

private:
    std::weak_ptr<protocol_t> layer_;
    direction_e direction_;
};

// A visitor travelling down the stack that adds one packet's bytes to every recording
// layer it meets (nothing is sent).
class visitor_recorder_t : public visitor_t {
public:
    explicit visitor_recorder_t(const packet_t& packet) : packet_(packet) {}
    bool goes_up() const override;
    void visit(protocol_t& layer) override;

private:
    const packet_t& packet_;
};

} // namespace details
} // namespace net
