#pragma once
// Two protocols joined into one stack.
#include "link/protocol.hpp"

namespace net {
namespace details {

// The stack of `upper` over `lower`: packets sent to it go down through `upper`, then
// `lower`; packets from the bottom come up through `lower`, then `upper`. Its channels are
// the outer ones: its upper channel is the upper protocol's, its lower channel the lower
// protocol's. It holds both protocols; the lower one refers to the upper one weakly.
class protocol_chainer_t : public protocol_t {
public:
    protocol_chainer_t(std::shared_ptr<protocol_t> upper, std::shared_ptr<protocol_t> lower);
    ~protocol_chainer_t() override;

    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;
    void set_lower(std::unique_ptr<channel_t> channel) override;
    void set_upper(std::unique_ptr<channel_t> channel) override;
    // Visits the chainer, then the upper protocol (going down) or the lower one (going up).
    void accept(visitor_t& visitor) override;
    using protocol_t::set_lower;
    using protocol_t::set_upper;

    const std::shared_ptr<protocol_t>& upper() const { return upper_; }
    const std::shared_ptr<protocol_t>& lower() const { return lower_; }

private:
    // The lower protocol is released first, so its reader thread is joined while the upper
    // protocol still stands.
    std::shared_ptr<protocol_t> upper_;
    std::shared_ptr<protocol_t> lower_;
};

} // namespace details

// Sets the upper protocol's lower channel to the lower protocol and the lower protocol's
// upper channel to the upper protocol (replacing what they had) and gives the stack of both.
std::shared_ptr<protocol_t> make_chainer(std::shared_ptr<protocol_t> upper, std::shared_ptr<protocol_t> lower);

} // namespace net
