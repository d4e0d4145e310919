#pragma once
// The tracer layer: every packet that passes it, down or up, goes to the trace log
// (trace_log.hpp), which masks secrets before it keeps anything; this layer passes the
// packets on as they are. In a device stack it sits right above the framing, so byte 0 of
// each packet is its selector (wire.hpp).
#include "link/protocol.hpp"

#include <string>

namespace net {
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
