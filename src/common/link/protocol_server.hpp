#pragma once
// The device-side server layer: the bottom of a stack whose device is played inside the
// program. Packets sent down are queued for the layer's own thread, which hands each one to
// the responder and pushes the responder's answers up the stack, as a reader thread pushes
// what a device sends.
#include "link/protocol.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net::details {

class protocol_server_t final : public protocol_base_t, public threaded_layer_t {
public:
    // Called on the server's thread with each packet sent down; returns the packets to send up.
    using responder_t = std::function<std::vector<packet_t>(const packet_t& request)>;

    // The queue holds at most this many packets; a send beyond it fails.
    static constexpr std::size_t max_queued = 4096;

    // Starts the server's thread.
    static std::shared_ptr<protocol_server_t> create(std::string name, responder_t responder);
    ~protocol_server_t() override;

    void send(const packet_t& packet) override;
    void join_threads() override;
    const std::string& name() const { return name_; }

private:
    struct state_t;
    protocol_server_t(std::string name, responder_t responder);
    static void run(const std::shared_ptr<state_t>& state);

    std::string name_;
    std::shared_ptr<state_t> state_;
};

} // namespace net::details
