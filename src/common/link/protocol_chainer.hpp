#pragma once
// Two protocols joined into one stack.
#include "link/protocol.hpp"

namespace net {
namespace details {

// The stack of `upper` over `lower`: packets sent to it go down through `upper`, then
// `lower`; packets from the bottom come up through `lower`, then `upper`. Its channels are
// the outer ones: its upper channel is the upper protocol's, its lower channel the lower
// protocol's. It holds both protocols; the lower one refers to the upper one weakly. As it
// goes it unhooks the upper protocol from the lower one (when still hooked), waiting for a
// delivery under way on another thread: the lower protocol may have other holders and a
// reader thread that goes on.
class protocol_chainer_t : public protocol_t {
public:
    protocol_chainer_t(std::shared_ptr<protocol_t> upper, std::shared_ptr<protocol_t> lower);
    // The same without joining the two yet: hook() does, once the caller is ready for packets.
    struct defer_hook_t {};
    protocol_chainer_t(std::shared_ptr<protocol_t> upper, std::shared_ptr<protocol_t> lower, defer_hook_t);
    ~protocol_chainer_t() override;

    // Sets the upper protocol's lower channel and the lower protocol's upper channel.
    void hook();

    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;
    void set_lower(std::unique_ptr<channel_t> channel) override;
    void set_upper(std::unique_ptr<channel_t> channel) override;
    // Visits the chainer, then the upper protocol (going down) or the lower one (going up).
    void accept(visitor_t& visitor) override;
    bool unhook_upper(const channel_t* installed) override;
    using protocol_t::set_lower;
    using protocol_t::set_upper;

    const std::shared_ptr<protocol_t>& upper() const { return upper_; }
    const std::shared_ptr<protocol_t>& lower() const { return lower_; }

private:
    std::shared_ptr<protocol_t> upper_;
    std::shared_ptr<protocol_t> lower_;
    const channel_t* hook_ = nullptr; // the channel into upper_ that lower_ was given
};

} // namespace details

// Sets the upper protocol's lower channel to the lower protocol and the lower protocol's
// upper channel to the upper protocol (replacing what they had) and gives the stack of both.
std::shared_ptr<protocol_t> make_chainer(std::shared_ptr<protocol_t> upper, std::shared_ptr<protocol_t> lower);

} // namespace net
