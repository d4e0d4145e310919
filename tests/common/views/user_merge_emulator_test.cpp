// The user merge against the device emulator playing an IP device behind its gateway: the
// merge runs on a worker thread as in a programming run, its dialog on this thread (the GUI
// thread here), and the write-back pool goes to the device, whose list is then read again.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdlib.h>
#include <thread>

#include <gtest/gtest.h>

#include "common/views/merge_fixture.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/session_stack.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_log.hpp"
#include "programming/emulated_run.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_helper_imp.hpp"
#include "views/user_merge.hpp"

namespace {

using merge_test::group_a_address;
using merge_test::group_b_address;
using plant::node_entry_t;

// The calls posted to the GUI thread, run by the test's thread.
class gui_queue_t {
public:
    void post(std::function<void()> call)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(std::move(call));
        }
        wake_.notify_all();
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
    }
    // Runs posted calls until stop(); false when that took longer than `bound`.
    bool run(std::chrono::seconds bound)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (!wake_.wait_until(lock, deadline, [this] { return stopped_ || !calls_.empty(); }))
                return false;
            if (calls_.empty())
                return true;
            auto call = std::move(calls_.front());
            calls_.pop_front();
            lock.unlock();
            call();
            call = nullptr;  // the call's captures go before the next wait
            lock.lock();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> calls_;
    bool stopped_ = false;
};

class emulated_helper_t : public net::programming_helper_imp_t<test::document_host_t> {
public:
    emulated_helper_t(test::document_host_t& host, std::shared_ptr<net::protocol_t> stack, gui_queue_t& gui)
        : programming_helper_imp_t(host, std::move(stack)), gui_(gui)
    {
    }
    void post_to_gui(std::function<void()> call) override
    {
        ++gui_calls;
        gui_.post(std::move(call));
    }
    void post_to_session(std::function<void()> call) override { session_calls.push_back(std::move(call)); }
    void log_line(const std::wstring& text) override { lines.push_back(text); }

    std::atomic<int> gui_calls{0};
    // Worker only while the merge runs; read by the test afterwards.
    std::vector<std::function<void()>> session_calls;
    std::vector<std::wstring> lines;

private:
    gui_queue_t& gui_;
};

struct merge_over_emulator : ::testing::Test {
    merge_over_emulator() : previous(net::install_prog_pool_sender())
    {
        ann = p.add_user(L"Ann", p.group_a, L"A1B2C3D4", L"9876");
        bob = p.add_user(L"Bob", p.group_a);
        cy = p.add_user(L"Cy", p.group_b, L"0C0FFEE0", L"2468");
        dee = p.add_user(L"Dee", p.group_b);
        limits.reply_timeout_ms = 500;
        EXPECT_EQ(emulator.command("gateway"), "ok");
        EXPECT_EQ(emulator.command("users-per-part 2"), "ok");
    }
    ~merge_over_emulator() override { net::set_prog_pool_sender(previous); }

    void device_user(std::uint32_t key, std::uint32_t group, const std::string& name, const std::string& rfid = "")
    {
        ASSERT_EQ(emulator.command("user " + std::to_string(key) + " " + std::to_string(group) + " " + name +
                                   (rfid.empty() ? "" : " " + rfid)),
                  "ok");
    }

    // The merge of a programming run on a worker, then the caller's write-back pool sent to the
    // device; this thread plays the GUI thread meanwhile.
    void run_merge()
    {
        std::thread worker([this] {
            merged = plant::merge_web_users(out, p.document.plant_, helper, L"Gateway 1", limits);
            net::prog_pool_t pool;
            plant::write_web_user_records(out, pool);
            written = pool.values_.size();
            try {
                if (!pool.values_.empty())
                    pool.send(helper, 240);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            gui.stop();
        });
        const bool finished = gui.run(std::chrono::seconds(30));
        worker.join();
        ASSERT_TRUE(finished) << "the merge did not end";
        EXPECT_EQ(failure, "");
    }

    // The device's list as a second read gives it, as "key name" texts in the device's order.
    std::vector<std::wstring> device_list()
    {
        std::vector<node_entry_t> entries;
        EXPECT_TRUE(plant::read_web_user_records(helper, entries, limits).complete());
        std::vector<std::wstring> out;
        for (const auto& e : entries)
            out.push_back(std::to_wstring(e.vertex_id_) + L" " + e.user_name_ + L" " + std::to_wstring(e.bus_address_));
        return out;
    }
    std::wstring line(plant::vertex_handle_t user, const std::wstring& name, std::uint32_t group)
    {
        return std::to_wstring(p.id(user)) + L" " + name + L" " + std::to_wstring(group);
    }

    net::prog_pool_sender_t* previous;
    gui::headless::environment_t env;
    merge_test::merge_plant_t p;
    plant::vertex_handle_t ann = nullptr, bob = nullptr, cy = nullptr, dee = nullptr;
    emu::emulator_t emulator;
    test::session_stack_t stack{emulator.open_pty()};
    test::document_host_t host{p.document};
    gui_queue_t gui;
    emulated_helper_t helper{host, stack.device(5), gui};
    plant::user_list_limits_t limits;
    plant::merge_output_t out;
    bool merged = false;
    std::size_t written = 0;
    std::string failure;
};

bool holds(const std::vector<std::uint8_t>& bytes, const std::string& text)
{
    const std::vector<std::uint8_t> needle(text.begin(), text.end());
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

TEST_F(merge_over_emulator, users_of_both_sides_are_merged_with_the_installers_choices)
{
    // The device: Ann in another group and name, Bob under another name, Dee as in the tool,
    // and Zed, whom the tool does not know. Cy is in the tool only.
    device_user(p.id(ann), group_b_address, "Anne", "A1B2C3D4");
    device_user(p.id(bob), group_a_address, "Bobby");
    device_user(p.id(dee), group_b_address, "Dee");
    device_user(900, group_a_address, "Zed", "5566778899AABBCC");
    auto finder = net::install_programming_secret_finder();
    const std::uint64_t traced_from = net::trace_log().last_sequence();
    std::vector<std::wstring> tool_rows;
    env.on_modal([&](gui::headless::window_t& w) {
        gui::headless::event_loop_t::instance().pump();
        for (const auto& row : w.list_at(0).rows_)
            tool_rows.push_back(row.cells[0]);
        w.button(L"<-").click();  // Ann: the device's version
        w.button(L"->").click();  // Bob: the tool's version
        w.button(L"Done").click();
    });

    run_merge();

    EXPECT_TRUE(merged);
    EXPECT_EQ(helper.gui_calls.load(), 1);
    EXPECT_EQ(tool_rows, (std::vector<std::wstring>{L"Ann", L"Bob"}));
    EXPECT_EQ(merge_test::names(out.to_add_), std::vector<std::wstring>{L"Cy"});
    EXPECT_EQ(merge_test::names(out.to_remove_), std::vector<std::wstring>{L"Zed"});
    EXPECT_EQ(merge_test::names(out.same_), std::vector<std::wstring>{L"Dee"});
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(device_list(), (std::vector<std::wstring>{line(ann, L"Anne", group_b_address), line(bob, L"Bob", group_a_address),
                                                        line(dee, L"Dee", group_b_address), line(cy, L"Cy", group_b_address)}));

    // The web version the installer took goes into the plant when the session runs its calls.
    EXPECT_EQ(p.name(ann), L"Ann");
    ASSERT_EQ(helper.session_calls.size(), 1u);
    helper.session_calls[0]();
    EXPECT_EQ(p.name(ann), L"Anne");
    EXPECT_EQ(p.group_of(ann), p.group_b);
    EXPECT_EQ(p.name(bob), L"Bob");

    // The codes crossed the link both ways; the trace holds the records but none of the codes.
    bool names_traced = false;
    for (const auto& record : net::trace_log().records_after(traced_from)) {
        names_traced = names_traced || holds(record.bytes, "Zed");
        for (const std::string& code : {std::string("\xA1\xB2\xC3\xD4"), std::string("2468"), std::string("\x0C\x0F\xFE\xE0"),
                                       std::string("\x55\x66\x77\x88")})
            EXPECT_FALSE(holds(record.bytes, code)) << "record " << record.sequence;
    }
    EXPECT_TRUE(names_traced);
}

TEST_F(merge_over_emulator, a_device_silent_mid_list_gives_incomplete_and_no_write_back)
{
    device_user(p.id(ann), group_b_address, "Anne");
    device_user(p.id(bob), group_a_address, "Bob");
    device_user(900, group_a_address, "Zed");
    device_user(901, group_a_address, "Yan");
    const std::vector<std::wstring> before = device_list();
    ASSERT_EQ(emulator.command("users-silent-after 2"), "ok");

    run_merge();

    EXPECT_FALSE(merged);
    EXPECT_FALSE(out.complete_);
    EXPECT_NE(out.message_.find(L"Gateway 1"), std::wstring::npos);
    EXPECT_NE(out.message_.find(L"incomplete"), std::wstring::npos);
    EXPECT_EQ(helper.lines, std::vector<std::wstring>{out.message_});
    EXPECT_EQ(helper.gui_calls.load(), 0);
    EXPECT_TRUE(helper.session_calls.empty());
    EXPECT_EQ(written, 0u);
    ASSERT_EQ(emulator.command("users-silent-after off"), "ok");
    EXPECT_EQ(device_list(), before);
    EXPECT_EQ(p.name(ann), L"Ann");
}

} // namespace
