// The test call against the device emulator: the call commands on the Tarn bus, the
// receiver's reports, a plant that does not answer, and the closing commands however the
// dialog is closed.
#include "common/programming/calls_fixture.hpp"
#include "core/nodes.hpp"
#include "link/error_detail.hpp"
#include "programming/test_call.hpp"
#include "link/pty_names.hpp"

#include <gtest/gtest.h>

namespace {

using calls_test::bytes_t;
using calls_test::tarn_frame;
using gui::headless::window_t;

test::test_type_t& receiver_type()
{
    static test::test_type_t type{L"user_marlo", 4};
    return type;
}

// One test call: the emulated plant and a receiver "Flat 12" at a bus address.
struct call_rig_t {
    explicit call_rig_t(std::uint32_t address = 0x1234)
    {
        auto node = boost::make_shared<plant::node_addressable_t>(L"Flat 12", &receiver_type());
        node->address_ = address;
        vertex = fx.document.plant_.add_vertex(node);
    }
    plant::node_addressable_t& receiver()
    {
        return dynamic_cast<plant::node_addressable_t&>(fx.document.plant_.data(vertex));
    }
    // Runs the dialog; `play` acts as the user.
    int run(int call_mode, std::function<void(window_t&)> play)
    {
        fx.env.on_modal(std::move(play));
        net::dialog_emulate_call_t dialog(fx.document, nullptr, receiver(), vertex, call_mode);
        return dialog.show_modal();
    }
    static std::wstring status(window_t& w) { return w.label_at(1).text(); }
    // The call is up: its command came and the connection timer is gone.
    void wait_called(window_t& w)
    {
        ASSERT_TRUE(fx.wait_frames(1));
        ASSERT_TRUE(fx.wait([&] { return !calls_test::link_fixture_t::has_timer(w); }));
        EXPECT_EQ(status(w), L"Connection to plant done, can you hear ringing...");
    }
    void send_report(const bytes_t& report) { fx.emulator.send(test::packet_of(tarn_frame(report))); }

    calls_test::link_fixture_t fx;
    plant::vertex_handle_t vertex = nullptr;
};

TEST(test_call, the_call_progress_and_closing_commands_go_to_the_receivers_address)
{
    struct row_t {
        int call_mode;
        std::uint32_t address;
        bytes_t call;
    };
    const row_t rows[] = {
        {0, 0x1234, {0xFF, 0x12, 0x34, 0x01, 0x00}},
        {1, 0x1234, {0xFF, 0x12, 0x34, 0x02, 0x00}},
        // Only the low 16 bits of a larger address go.
        {0, 0x561234, {0xFF, 0x12, 0x34, 0x01, 0x00}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        call_rig_t rig(row.address);
        rig.fx.env.on_modal([&](window_t& w) {
            ASSERT_TRUE(rig.fx.wait_frames(1));
            EXPECT_EQ(w.label_at(0).text(), L"Trying to call Flat 12");
            ASSERT_TRUE(w.button(L"Test call progress").click());
            ASSERT_TRUE(rig.fx.wait_frames(2));
            EXPECT_FALSE(w.button(L"Test call progress").enabled());
            ASSERT_TRUE(w.button(L"Close").click());
            EXPECT_EQ(call_rig_t::status(w), L"Closing call");
            EXPECT_FALSE(w.button(L"Close").enabled());
            // The dialog ends by itself once the closing command went.
        });
        net::emulate_call(rig.fx.document, rig.receiver(), rig.vertex, row.call_mode);
        // The last command may still be on its way to the device.
        rig.fx.wait_frames(4);
        const auto got = rig.fx.received();
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].bytes, tarn_frame(row.call));
        EXPECT_EQ(got[1].bytes, tarn_frame({0xFF, 0x12, 0x34, 0x05, 0x00}));
        EXPECT_EQ(got[2].bytes, tarn_frame({0xFF, 0x12, 0x34, 0x07, 0x00}));
        EXPECT_EQ(got[3].bytes, tarn_frame({0xFF, 0x00, 0x00, 0x05, 0x00}));
        // The end of the test follows the close command after a pause of 500 ms (measured at
        // the device, where a late first arrival shortens the gap).
        EXPECT_GE(got[3].at - got[2].at, std::chrono::milliseconds(250));
    }
}

TEST(test_call, the_receivers_reports_show_and_a_call_forward_calls_its_target)
{
    struct row_t {
        bytes_t report;
        std::wstring status;
        bytes_t forwarded; // the call that follows, or none
    };
    const row_t rows[] = {
        {{0x00, 0x00, 0x00, 0x06}, L"Handset on hook", {}},
        {{0x00, 0x00, 0x00, 0x07}, L"Handset off hook", {}},
        {{0x00, 0x01, 0x23, 0x0E}, L"Call forward 0.1.35", {0xFF, 0x01, 0x23, 0x01, 0x00}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.report));
        call_rig_t rig;
        const int result = rig.run(0, [&](window_t& w) {
            rig.wait_called(w);
            // The progress button is off until a call forward turns it on again.
            ASSERT_TRUE(w.button(L"Test call progress").click());
            ASSERT_TRUE(rig.fx.wait_frames(2));
            rig.send_report(row.report);
            ASSERT_TRUE(rig.fx.wait([&] { return call_rig_t::status(w) == row.status; })) << call_rig_t::status(w);
            if (!row.forwarded.empty()) {
                ASSERT_TRUE(rig.fx.wait_frames(3));
                EXPECT_EQ(rig.fx.frames()[2], tarn_frame(row.forwarded));
                EXPECT_TRUE(rig.fx.wait([&] { return w.button(L"Test call progress").enabled(); }));
            } else {
                EXPECT_FALSE(w.button(L"Test call progress").enabled());
            }
            w.button(L"Close").click();
        });
        EXPECT_EQ(result, 0);
        rig.fx.wait_frames(row.forwarded.empty() ? 4u : 5u);
        EXPECT_EQ(rig.fx.frames().size(), row.forwarded.empty() ? 4u : 5u);
    }
}

TEST(test_call, a_report_of_another_code_calls_nobody)
{
    call_rig_t rig;
    const int result = rig.run(0, [&](window_t& w) {
        rig.wait_called(w);
        rig.send_report({0x00, 0x01, 0x23, 0x09});
        // A call forward after it: its call is the only one that follows.
        rig.send_report({0x00, 0x04, 0x56, 0x0E});
        ASSERT_TRUE(rig.fx.wait_frames(2));
        EXPECT_TRUE(rig.fx.wait([&] { return call_rig_t::status(w) == L"Call forward 0.4.86"; }));
        w.button(L"Close").click();
    });
    EXPECT_EQ(result, 0);
    rig.fx.wait_frames(4);
    const auto frames = rig.fx.frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1], tarn_frame({0xFF, 0x04, 0x56, 0x01, 0x00}));
}

TEST(test_call, without_an_answer_from_the_plant_nothing_is_ever_sent)
{
    struct row_t {
        const char* name;
        std::string link_failure; // the link cannot be opened
        std::wstring status;
    };
    const row_t rows[] = {
        {"silent plant", "", L"Cannot connect to plant - Flat 12: no device on /dev/pts/N identified itself within 4096 ms (port quiet)"},
        {"no link", "Cannot open COM port. /dev/ttyX: gone", L"Cannot connect to plant - Flat 12: Cannot open COM port. /dev/ttyX: gone"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        call_rig_t rig;
        ASSERT_EQ(rig.fx.emulator.command("silent on"), "ok");
        rig.fx.document.failure = row.link_failure;
        const int result = rig.run(0, [&](window_t& w) {
            if (row.link_failure.empty()) {
                net::set_error_detail("port quiet");
                ASSERT_TRUE(calls_test::link_fixture_t::tick_timer(w));
                EXPECT_FALSE(calls_test::link_fixture_t::has_timer(w));
                // A plant that wakes up after the time-out is not called.
                rig.fx.emulator.command("silent off");
                rig.fx.emulator.command("announce");
            } else {
                EXPECT_FALSE(calls_test::link_fixture_t::has_timer(w));
            }
            EXPECT_EQ(test_support::with_pty_masked(call_rig_t::status(w)), row.status);
            ASSERT_TRUE(w.button(L"Close").click());
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(rig.fx.frames().empty());
    }
}

TEST(test_call, closing_the_window_still_ends_the_call_on_the_bus)
{
    call_rig_t rig;
    const int result = rig.run(0, [&](window_t& w) {
        rig.wait_called(w);
        // The close box is refused until the closing commands have gone.
        EXPECT_FALSE(w.request_close());
        EXPECT_EQ(call_rig_t::status(w), L"Closing call");
        EXPECT_FALSE(w.request_close());
    });
    EXPECT_EQ(result, 0);
    rig.fx.wait_frames(3);
    EXPECT_EQ(rig.fx.frames(), (std::vector<bytes_t>{tarn_frame({0xFF, 0x12, 0x34, 0x01, 0x00}),
                                                     tarn_frame({0xFF, 0x12, 0x34, 0x07, 0x00}),
                                                     tarn_frame({0xFF, 0x00, 0x00, 0x05, 0x00})}));
}

} // namespace
