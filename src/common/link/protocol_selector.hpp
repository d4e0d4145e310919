#pragma once
// The selector layer and the multiplexer: several services share one link, each payload
// carrying its service's selector value in byte 0 (wire.hpp).
#include "link/protocol.hpp"

#include <cstdint>
#include <map>

namespace net {
namespace details {

// Lets up only the packets whose byte 0 is its value, without that byte; puts the value in
// front of every packet sent down.
class protocol_selector_t : public protocol_base_t {
public:
    explicit protocol_selector_t(std::uint8_t value) : value_(value) {}
    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;
    std::uint8_t value() const { return value_; }

private:
    std::uint8_t value_;
};

// Several selector layers over one lower protocol. Each branch made by `branch` is a
// selector layer whose packets go down through the multiplexer; packets coming up go to
// the live branch of their byte 0, or, when there is none, unchanged to the multiplexer's
// own upper channel. A branch holds the multiplexer; the multiplexer refers to its
// branches weakly, so a branch ends when its last holder lets it go.
class protocol_multiplexer_t : public protocol_base_t {
public:
    void receive(const packet_t& packet) override;
    // A new branch for the selector value, replacing an earlier branch of that value.
    std::shared_ptr<protocol_t> branch(std::uint8_t value);

private:
    std::mutex branches_mutex_;
    std::map<std::uint8_t, std::weak_ptr<protocol_t>> branches_;
};

} // namespace details

// A selector layer for the value.
std::shared_ptr<protocol_t> make_selector(std::uint8_t value);
// A multiplexer (chain it over a lower protocol with make_chainer, then take its branches).
std::shared_ptr<details::protocol_multiplexer_t> make_multiplexer();

} // namespace net
