#pragma once
// The tracer layer: every packet that passes it, down or up, goes to the trace sink with
// the name of the link. The sink (the trace log) masks secrets; this layer passes the
// packets as they are.
#include "link/protocol.hpp"

#include <functional>
#include <string>

namespace net {

enum class trace_direction_e { sent, received };

using trace_sink_t = std::function<void(const std::string& link, trace_direction_e direction, const packet_t& packet)>;

// Installs the process-wide trace sink (empty: none) and returns the one it replaces. The
// sink is called on the thread that moves the packet (senders and reader threads).
trace_sink_t set_trace_sink(trace_sink_t sink);

namespace details {

class protocol_tracer_t : public protocol_base_t {
public:
    explicit protocol_tracer_t(std::string link_name) : link_name_(std::move(link_name)) {}
    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;
    const std::string& link_name() const { return link_name_; }

private:
    std::string link_name_;
};

} // namespace details

std::shared_ptr<protocol_t> make_tracer(std::string link_name);

// The link name of the first tracer from `protocol` down, or "device link" when there is none.
std::string link_name_of(protocol_t& protocol);

} // namespace net
