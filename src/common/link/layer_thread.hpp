#pragma once
// The thread of a protocol layer (a transport's reader, the server layer's worker).
//
// It lives in state that the thread shares with its layer, so that a layer released on its
// own thread (the last holder let go inside a handler the thread called) can leave the
// thread to end by itself: the thread then finds the stop flag set, and its share of the
// state keeps what it still touches.
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace net::details {

class layer_thread_t {
public:
    layer_thread_t() = default;
    layer_thread_t(const layer_thread_t&) = delete;
    layer_thread_t& operator=(const layer_thread_t&) = delete;
    ~layer_thread_t();

    // Runs `body` on a new thread. `body` must hold what it uses (the shared state).
    void start(std::function<void()> body);

    bool on_thread() const { return std::this_thread::get_id() == id_; }
    void request_stop() { stop_ = true; }
    bool stop_requested() const { return stop_; }

    // Waits for the thread to end; on the thread itself it returns at once.
    void join();
    // Joins, or on the thread itself lets it go on alone.
    void join_or_detach();

private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_; // the thread object
    std::thread thread_;
    std::thread::id id_;
    std::promise<void> finished_;
    std::shared_future<void> finished_future_ = finished_.get_future().share();
};

} // namespace net::details
