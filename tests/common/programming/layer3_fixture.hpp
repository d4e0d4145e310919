#pragma once
// Surroundings of the layer-3 device dialogs in tests: a document whose link is the device
// emulator's pseudo-terminal (run in-process), device types of the three routes, a clock that
// answers a silent device's time-outs quickly while noting how long each wait was meant to
// be, and a headless run of a dialog.
#include "common/core/doc_fixture.hpp"
#include "core/nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "layer3_device.hpp"
#include "link/device_stacks.hpp"
#include "programming/fake_helper.hpp"
#include "programming/layer3_dialog.hpp"
#include "common/programming/pty_document.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace layer3_test {

using bytes_t = std::vector<std::uint8_t>;
using gui::headless::widget_kind_e;
using gui::headless::window_t;

// Waits that a silent device lets run out take at most this long for real.
inline constexpr std::chrono::milliseconds layer3_real_wait_bound{2000};

// The time of the exchanges: a wait that is answered takes the real time it took (not
// counted); a wait that runs out takes at most layer3_real_wait_bound of real time and moves
// the clock's time to its deadline. Every wait is noted with the length it was given.
class l3_clock_t : public net::details::programming_clock_t {
public:
    struct wait_t {
        std::uint64_t length_ms;
        bool answered;
    };

    std::uint64_t now_ms() override { return now_.load(); }
    void sleep_ms(std::uint32_t ms) override
    {
        now_ += ms;
        std::lock_guard lock(mutex_);
        sleeps_.push_back(ms);
    }
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override
    {
        const std::uint64_t start = now_.load();
        const bool answered = ready() || condition.wait_for(lock, layer3_real_wait_bound, ready);
        if (!answered && deadline_ms > now_.load())
            now_.store(deadline_ms);
        std::lock_guard notes(mutex_);
        waits_.push_back({deadline_ms > start ? deadline_ms - start : 0, answered});
        return answered;
    }

    std::vector<wait_t> waits() const
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    // The lengths of the waits that ran out.
    std::vector<std::uint64_t> timeouts() const
    {
        std::vector<std::uint64_t> out;
        for (const auto& wait : waits())
            if (!wait.answered)
                out.push_back(wait.length_ms);
        return out;
    }

private:
    std::atomic<std::uint64_t> now_{0};
    mutable std::mutex mutex_;
    std::vector<wait_t> waits_;
    std::vector<std::uint32_t> sleeps_;
};

// The plant, the emulated link and the dialogs' user.
struct l3_fixture_t {
    // The device at the end of the link (a Plim block: top byte 0).
    static constexpr std::uint32_t block_id = 0x00010203;

    gui::headless::environment_t env;
    test::test_type_t plim_type{L"l3-plim-panel", doc::system_kind_plim};
    test::test_type_t gsm_type{L"plate-gsm", doc::system_kind_plim};
    test::test_type_t tarn_type{L"l3-tarn-receiver", doc::system_kind_tarn};
    test::pty_document_t document;
    emu::emulator_t emulator;
    std::shared_ptr<emu::layer3_journal_t> queries = std::make_shared<emu::layer3_journal_t>();
    std::shared_ptr<emu::layer3_journal_t> requests = std::make_shared<emu::layer3_journal_t>();
    l3_clock_t clock;

    l3_fixture_t()
    {
        EXPECT_EQ(emulator.command("id " + std::to_string(block_id)), "ok");
        document.port = emulator.open_pty();
    }

    // A physical device of the plant.
    plant::vertex_handle_t device(doc::device_type_info_t& type, const std::wstring& identifier,
                                  const std::wstring& name = L"Device")
    {
        auto data = boost::make_shared<plant::node_physical_t>(name, &type, identifier);
        return document.plant_.add_vertex(data);
    }
    plant::node_physical_t* node(plant::vertex_handle_t vertex)
    {
        return dynamic_cast<plant::node_physical_t*>(&document.plant_.data(vertex));
    }

    // The layer-3 address answers of the Plim bus and the Plim programming requests.
    void answer_addresses(std::vector<emu::layer3_answer_t> table)
    {
        emulator.add_responder(emu::layer3_address_responder(std::move(table), queries));
    }
    void answer_requests(std::function<std::optional<bytes_t>(const bytes_t&)> answer)
    {
        emulator.add_responder(emu::plim_programming_responder(std::move(answer), requests));
    }

    bool wait(const std::function<bool()>& done) { return env.pump_until(done, std::chrono::seconds(20)); }

    // What the user saw: the final text, the button before the user's press, the result.
    struct seen_t {
        int result = -1;
        std::wstring status;
        std::wstring button;
    };

    // Shows the dialog; `play` acts as the user once the window is up. Without a play the
    // user waits for the final text and presses "Close".
    seen_t run(net::dialog_layer3_simple_t& dialog, std::function<void(window_t&)> play = {})
    {
        seen_t seen;
        env.on_modal([&](window_t& w) {
            if (play) {
                play(w);
            } else {
                EXPECT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.label_at(0).text();
                seen.button = w.button_at(0).text();
                w.button_at(0).click();
            }
            EXPECT_TRUE(wait([&] { return w.is_ended(); }));
            seen.status = w.label_at(0).text();
        });
        seen.result = dialog.show_modal();
        return seen;
    }

    // The dialog's connection timer runs out.
    static void expire_connect_timer(window_t& w)
    {
        auto timers = w.widgets_of(widget_kind_e::timer_e);
        ASSERT_EQ(timers.size(), 1u);
        auto* timer = dynamic_cast<gui::headless::fake_timer_t*>(timers.back());
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval_, 4096);
        timer->tick();
    }
};

} // namespace layer3_test
