#pragma once
// What the stack tests share: byte vectors to and from packets, and a receiver that keeps
// the packets delivered to it (from any thread) for the test to wait on.
#include "link/framing.hpp"
#include "link/packet.hpp"
#include "link/protocol.hpp"
#include "packet_bytes.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace test {


inline bytes_t frame_of(const bytes_t& payload)
{
    return bytes_of(net::encode_frame(packet_of(payload)));
}

class packet_sink_t {
public:
    void take(const net::packet_t& packet)
    {
        std::lock_guard lock(mutex_);
        packets_.push_back(bytes_of(packet));
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }
    std::vector<bytes_t> packets()
    {
        std::lock_guard lock(mutex_);
        return packets_;
    }
    // The threads the packets came on, in order.
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    bool wait_count(std::size_t count, std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return packets_.size() >= count; });
    }
    // A new channel into this sink (the layer it is given to owns it).
    net::channel_t* channel() { return new net::details::channel_mem_fun_t<packet_sink_t>(this, &packet_sink_t::take); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bytes_t> packets_;
    std::vector<std::thread::id> threads_;
};

} // namespace test
