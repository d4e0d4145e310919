#pragma once
// An in-process transport for layer tests: the test plays the device. What the stack writes
// is kept for the test; what the test feeds is read by the stack's reader thread. The state
// lives in a shared block, so the test can look at it after the stack (and the transport)
// has gone.
#include "link/packet.hpp"
#include "link/transport.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

class fake_transport_t : public net::transport_t {
public:
    struct state_t {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::uint8_t> written;  // everything the stack wrote
        std::deque<std::uint8_t> incoming;  // bytes the stack has still to read
        bool cut = false;                   // the device went away
        bool cancelled = false;
        bool closed = false;
        int readers = 0;                    // reads under way

        // Bytes for the stack to read.
        void feed(const std::vector<std::uint8_t>& bytes);
        void feed(const net::packet_t& bytes);
        void cut_link();
        // Waits (with a bound) until the stack has written at least `count` bytes.
        bool wait_written(std::size_t count, std::chrono::milliseconds bound);
        // Waits (with a bound) until the transport is closed and no read is under way.
        bool wait_closed(std::chrono::milliseconds bound);
        std::vector<std::uint8_t> written_bytes();
    };

    explicit fake_transport_t(std::string name = "fake");
    ~fake_transport_t() override;

    const std::shared_ptr<state_t>& state() const { return state_; }

    void write(const std::uint8_t* bytes, std::size_t count) override;
    using net::transport_t::write;
    std::size_t read(net::packet_t& out, std::size_t max, std::chrono::milliseconds timeout) override;
    void cancel() override;
    void close() override;
    bool is_open() const override;
    std::string name() const override { return name_; }

private:
    std::string name_;
    std::shared_ptr<state_t> state_;
};

} // namespace test
