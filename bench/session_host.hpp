#pragma once
// The host of a programming session for the benchmarks: keeps the failure lines and the
// device results, runs nothing on a GUI, and tells when the session is done.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "base/text.hpp"
#include "programming/session.hpp"

namespace bench_support {

class run_host_t : public net::details::programming_callbacks_t {
public:
    void post_to_gui(std::function<void()>) override {}
    void set_on_all_done(std::function<void()>) override {}
    void set_status(const std::wstring&) override {}
    void add_detail(const std::wstring&) override {}
    void add_message(const std::wstring& text, net::details::vertex_t) override
    {
        std::lock_guard lock(mutex_);
        failures_ += text + L" ";
    }
    void device_done(const net::details::device_result_t& result) override { device_done_unlocked(result); }
    void device_done_unlocked(const net::details::device_result_t& result) override
    {
        std::lock_guard lock(mutex_);
        ok_ += result.ok;
    }
    void session_done(std::shared_ptr<net::details::session_t>) override
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    // The failure text; empty when the session ended within the bound with its device done.
    std::string wait_success(std::chrono::seconds bound)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, bound, [&] { return done_; }))
            return "the session did not end";
        if (!failures_.empty())
            return to_utf8(failures_);
        return ok_ > 0 ? "" : "no device was programmed";
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::wstring failures_;
    int ok_ = 0;
    bool done_ = false;
};

} // namespace bench_support
