#pragma once
// A single-device service's surroundings for tests: the device emulator behind a
// pseudo-terminal, a document whose connect() opens a fresh device stack on it, and the
// headless widget factory. The emulator's model answers the identification request; every
// other frame goes to the fixture, which records it with the time it came and lets
// the test (or the emulator's rules) answer it.
#include "common/core/doc_fixture.hpp"
#include "core/document.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "link/wire.hpp"
#include "packet_bytes.hpp"
#include "common/programming/pty_document.hpp"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace calls_test {

using test::bytes_t;
using clock_t_ = std::chrono::steady_clock;

struct received_t {
    bytes_t bytes;
    clock_t_::time_point at;
};

class link_fixture_t {
public:
    // What the device answers to a frame (selector byte first); empty: nothing.
    using answer_t = std::function<std::vector<bytes_t>(const bytes_t& frame)>;

    explicit link_fixture_t(std::uint32_t device_identifier = 0x12345678)
    {
        EXPECT_EQ(emulator.command("id " + std::to_string(device_identifier)), "ok");
        document.port = emulator.open_pty();
        emulator.add_responder([this](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            const bytes_t bytes = test::bytes_of(request);
            if (bytes == bytes_t{net::wire::selector_service, net::wire::service_identify})
                return false;
            answer_t answer;
            bool to_rules = false;
            {
                std::lock_guard lock(mutex_);
                received_.push_back({bytes, clock_t_::now()});
                answer = answer_;
                to_rules = to_rules_;
            }
            changed_.notify_all();
            if (to_rules)
                return false;
            if (answer)
                for (const auto& reply : answer(bytes))
                    replies.push_back(test::packet_of(reply));
            return true;
        });
    }
    ~link_fixture_t()
    {
        emulator.clear_responders();
        emulator.stop();
    }

    // The emulator's own rules ("rule" commands) answer instead of the test.
    void answer_by_rules()
    {
        std::lock_guard lock(mutex_);
        to_rules_ = true;
    }
    void set_answer(answer_t answer)
    {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::vector<received_t> received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<bytes_t> frames()
    {
        std::vector<bytes_t> out;
        for (const auto& r : received())
            out.push_back(r.bytes);
        return out;
    }
    // Waits (pumping the GUI thread) until `count` frames came.
    bool wait_frames(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return env.pump_until([&] { return received().size() >= count; }, limit);
    }
    // Pumps the GUI thread until `done`.
    bool wait(const std::function<bool()>& done) { return env.pump_until(done, std::chrono::seconds(20)); }

    // The dialog's one timer expires (false when it has none).
    static bool tick_timer(gui::headless::window_t& w)
    {
        auto timers = w.widgets_of(gui::headless::widget_kind_e::timer_e);
        if (timers.empty())
            return false;
        return dynamic_cast<gui::headless::fake_timer_t*>(timers.back())->tick();
    }
    static bool has_timer(gui::headless::window_t& w)
    {
        return !w.widgets_of(gui::headless::widget_kind_e::timer_e).empty();
    }

    gui::headless::environment_t env;
    emu::emulator_t emulator;
    test::pty_document_t document;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<received_t> received_;
    answer_t answer_;
    bool to_rules_ = false;
};

// A Tarn-bus frame as it leaves the host on a link that reaches the bus directly.
inline bytes_t tarn_frame(bytes_t message)
{
    message.insert(message.begin(), net::wire::selector_tarn);
    return message;
}

} // namespace calls_test
