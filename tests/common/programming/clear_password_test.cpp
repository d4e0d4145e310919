// Clearing a device's password against the device emulator over a pseudo-terminal: the access
// lock (direct connection, unlock code), the frames and their timing, the entry's prompt, and
// the trace's masking of the code.
#include "programming/clear_password.hpp"

#include "common/core/doc_fixture.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "programming/clear_password_frames.hpp"
#include "programming/fake_helper.hpp"
#include "shell/encryption.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace clear_password_test {

using gui::headless::widget_kind_e;
using gui::headless::window_t;

std::wstring clear_password_hex(std::uint32_t value)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (int shift = 12; shift >= 0; shift -= 4)
        text += digits[(value >> shift) & 0xF];
    return text;
}

class clear_password_document_t : public test::test_document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        ++connects;
        return net::make_device_protocol(std::wstring(port.begin(), port.end()));
    }
    std::string port;
    int connects = 0;
};

// What the emulated device received.
struct clear_password_arrivals_t {
    std::mutex mutex;
    std::vector<std::string> payloads;

    std::vector<std::string> after_identification()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& hex : payloads)
            if (hex != "00 01")
                out.push_back(hex);
        return out;
    }
};

// A clock whose pauses take no time and are noted in the process trace, between the packets
// the link's tracer writes there, so the order of sends and pauses can be read back.
class clear_password_clock_t : public test::virtual_clock_t {
public:
    void sleep_ms(std::uint32_t ms) override
    {
        net::trace_log().append(net::make_trace_note("clear-password test pause " + std::to_string(ms)));
        test::virtual_clock_t::sleep_ms(ms);
    }
};

// The sends (first byte and size) and pauses the trace holds after `after`.
std::vector<std::string> clear_password_sends_and_pauses(std::uint64_t after)
{
    std::vector<std::string> events;
    for (const auto& record : net::trace_log().records_after(after)) {
        if (record.direction == net::trace_direction_t::note && record.note.rfind("clear-password test pause ", 0) == 0)
            events.push_back(record.note.substr(20));
        else if (record.direction == net::trace_direction_t::sent && !record.bytes.empty() &&
                 !(record.bytes.size() == 2 && record.bytes[0] == 0x00))
            events.push_back("sent " + test::hex_of({record.bytes[0]}) + "/" + std::to_string(record.bytes.size()));
    }
    return events;
}

struct clear_password_fixture_t {
    clear_password_fixture_t(std::uint32_t device, const std::wstring& node_identifier, bool tarn)
    {
        emulator.command("id " + std::to_string(device));
        emulator.command("clear-password on");
        emulator.add_responder([this](const net::packet_t& request, std::vector<net::packet_t>&) {
            std::lock_guard lock(arrivals.mutex);
            arrivals.payloads.push_back(test::hex_of(test::bytes_of(request)));
            return false;
        });
        document.port = emulator.open_pty();
        vertex = build.device(L"Door", tarn ? &tarn_type : &plim_type, node_identifier);
        env.set_modal_timeout(std::chrono::seconds(30));
    }

    plant::node_physical_t* node() { return dynamic_cast<plant::node_physical_t*>(&document.plant_.data(vertex)); }

    // Shows the dialog for the typed code; the user waits for "Close" and presses it.
    int run(const std::wstring& typed, bool tick_timer = false)
    {
        net::dialog_clear_pass_t dialog(document, nullptr, vfs::encrypt_text(typed), node(), vertex);
        dialog.set_clock(clock);
        env.on_modal([&](window_t& w) { play(w, tick_timer); });
        return dialog.show_modal();
    }

    void play(window_t& w, bool tick_timer)
    {
        if (tick_timer) {
            ASSERT_TRUE(env.pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty(); }));
            dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
        }
        // The time-out's text is posted while the button turns at once.
        ASSERT_TRUE(env.pump_until(
            [&] { return w.button_at(0).text() == L"Close" && w.label_at(0).text() != L"Connecting to Door"; },
            std::chrono::seconds(20)));
        status = w.label_at(0).text();
        w.button_at(0).click();
    }

    std::string stats() { return emulator.command("stats"); }
    // Waits (20 s at most) until the emulator's stats line holds `text`: the frames sent with
    // pauses that take no time reach the device after the dialog has ended.
    bool wait_stats(const std::string& text)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (stats().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    gui::headless::environment_t env;
    clear_password_arrivals_t arrivals;
    emu::emulator_t emulator; // goes before the arrivals its responder writes
    clear_password_document_t document;
    test::doc_builder_t build{document};
    test::test_type_t plim_type{L"plate-plim", doc::system_kind_plim};
    test::test_type_t tarn_type{L"plate-tarn", doc::system_kind_tarn};
    plant::vertex_handle_t vertex = nullptr;
    std::wstring status;
    clear_password_clock_t clock;
};

const wchar_t cleared_text[] = L"Password cleared, wait a minute until device terminates reboot";
const wchar_t not_direct_text[] = L"To clear the password you need\nto be directly connected to the device";

struct clearing_case_t {
    const char* name;
    friend void PrintTo(const clearing_case_t& c, std::ostream* os) { *os << c.name; }
    std::uint32_t device;            // the identifier the emulated device answers
    const wchar_t* node_identifier;  // the target node's
    bool tarn;                       // the node's family
    std::wstring typed;              // the unlock code the user types
    const wchar_t* status;
    std::vector<std::string> frames; // what the device received after the identification
    const char* counted;             // the emulator's "passwords-cleared <n> passwords-refused <n>"
};

class clearing : public ::testing::TestWithParam<clearing_case_t> {};

TEST_P(clearing, checks_the_lock_then_sends_the_frame_between_two_pauses)
{
    const auto& c = GetParam();
    clear_password_fixture_t f(c.device, c.node_identifier, c.tarn);
    const auto before = net::trace_log().last_sequence();
    EXPECT_EQ(f.run(c.typed), 0);
    EXPECT_EQ(f.status, c.status);
    EXPECT_TRUE(f.wait_stats(c.counted)) << f.stats();
    EXPECT_EQ(f.arrivals.after_identification(), c.frames);
    if (c.frames.size() == 2)
        EXPECT_EQ(clear_password_sends_and_pauses(before),
                  (std::vector<std::string>{"sent 03/1", "pause 50", "sent " + c.frames[1].substr(0, 2) + "/" +
                                                std::to_string((c.frames[1].size() + 1) / 3), "pause 50"}))
            << "the frame leaves 50 ms after the self-test's 03, the link 50 ms after the frame";
    else
        EXPECT_TRUE(clear_password_sends_and_pauses(before).empty());
}

INSTANTIATE_TEST_SUITE_P(
    table, clearing,
    ::testing::Values(
        clearing_case_t{"another_device_at_the_end_of_the_link", 0x004C1234, L"4C5678", false,
                        clear_password_hex(net::unlock::unlock_code(0x004C5678)), not_direct_text, {},
                        "passwords-cleared 0 passwords-refused 0"},
        clearing_case_t{"the_code_of_another_device", 0x004C1234, L"4C1234", false,
                        clear_password_hex(net::unlock::unlock_code(0x004C5678)), L"Wrong unlock code", {},
                        "passwords-cleared 0 passwords-refused 0"},
        clearing_case_t{"five_digits", 0x004C1234, L"4C1234", false, L"04FF1", L"Wrong unlock code", {},
                        "passwords-cleared 0 passwords-refused 0"},
        clearing_case_t{"not_a_number", 0x004C1234, L"4C1234", false, L"4FF1x", L"Wrong unlock code", {},
                        "passwords-cleared 0 passwords-refused 0"},
        clearing_case_t{"empty_node_identifier", 0x004C1234, L"", false, L"4FF1", not_direct_text, {},
                        "passwords-cleared 0 passwords-refused 0"},
        clearing_case_t{"the_right_code", 0x004C1234, L"4C1234", false, L"4FF1", cleared_text,
                        {"03", "0e 00 07 00 00 00 63 00 04 f1 4f 0e b0"},
                        "passwords-cleared 1 passwords-refused 0"},
        clearing_case_t{"a_part_of_the_identifier_in_lower_case", 0x004C1234, L"4c12", false, L" 4ff1 ", cleared_text,
                        {"03", "0e 00 07 00 00 00 63 00 04 f1 4f 0e b0"},
                        "passwords-cleared 1 passwords-refused 0"},
        clearing_case_t{"a_tarn_bus_device", 0x12345678, L"12345678", true, L"3A74", cleared_text,
                        {"03", "fd 3a 74"}, "passwords-cleared 1 passwords-refused 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A clearing dialog whose run() is held between making the service layer and storing it
// until the device has received something after its identification, or a second has passed:
// the device's answer comes first.
class held_clear_pass_t : public net::dialog_clear_pass_t {
public:
    held_clear_pass_t(clear_password_fixture_t& f, const std::wstring& typed)
        : dialog_clear_pass_t(f.document, nullptr, vfs::encrypt_text(typed), f.node(), f.vertex), f_(f)
    {
    }

    void on_service_layer_made() override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (f_.arrivals.after_identification().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frames_while_held = f_.arrivals.after_identification();
    }
    // GUI thread, once the worker is idle.
    bool holds_service_layer() const { return service_ != nullptr; }

    std::vector<std::string> frames_while_held;

private:
    clear_password_fixture_t& f_;
};

// The device identifies itself before run() has stored the service layer: the worker is reached
// only after run() has returned, so the clear comes after the layer is stored and its release
// of the layer is the last word.
TEST(clearing, a_device_that_answers_before_run_stores_the_service_layer_is_cleared_after_it)
{
    clear_password_fixture_t f(0x004C1234, L"4C1234", false);
    held_clear_pass_t dialog(f, L"4FF1");
    dialog.set_clock(f.clock);
    f.env.on_modal([&](window_t& w) { f.play(w, false); });
    EXPECT_EQ(dialog.show_modal(), 0);
    EXPECT_EQ(f.status, cleared_text);
    EXPECT_TRUE(dialog.frames_while_held.empty()) << "the worker cleared while run() was held";
    EXPECT_TRUE(f.wait_stats("passwords-cleared 1 passwords-refused 0")) << f.stats();
    EXPECT_FALSE(dialog.holds_service_layer()) << "stored after the worker had released it";
}

TEST(clearing, a_silent_device_ends_with_cannot_connect_and_sends_nothing)
{
    clear_password_fixture_t f(0x004C1234, L"4C1234", false);
    f.emulator.command("silent on");
    EXPECT_EQ(f.run(L"4FF1", true), net::layer3_result::connect_timeout);
    EXPECT_EQ(f.status.rfind(L"Cannot connect to plant", 0), 0u) << f.status;
    EXPECT_TRUE(f.arrivals.after_identification().empty());
}

TEST(clearing, the_unlock_code_is_one_number_per_identifier)
{
    struct row_t {
        std::uint32_t identifier;
        std::uint16_t code;
    } rows[] = {{0x004C1234, 0x4FF1}, {0x004C5678, 0x21CC}, {0x12345678, 0x3A74}, {0, 0x4C5A}, {0xFFFFFFFF, 0xABDD}};
    for (const auto& row : rows) {
        EXPECT_EQ(net::unlock::unlock_code(row.identifier), row.code) << std::hex << row.identifier;
        EXPECT_TRUE(net::dialog_clear_pass_t::unlock_code_matches(vfs::encrypt_text(clear_password_hex(row.code)),
                                                                  row.identifier));
    }
    EXPECT_FALSE(net::dialog_clear_pass_t::unlock_code_matches(vfs::encrypt_text(L""), 0));
}

TEST(clearing, frames_read_back_and_refuse_a_spoilt_complement)
{
    for (const bool tarn : {true, false}) {
        const auto frame = test::bytes_of(net::unlock::clear_password_frame(0x4FF1, tarn));
        EXPECT_EQ(net::unlock::clear_password_code(frame.data(), frame.size()), 0x4FF1);
    }
    auto spoilt = test::bytes_of(net::unlock::clear_password_frame(0x4FF1, false));
    spoilt.back() ^= 1;
    EXPECT_FALSE(net::unlock::clear_password_code(spoilt.data(), spoilt.size()));
    const test::bytes_t service{0x00, 0x02, 0x34};
    EXPECT_FALSE(net::unlock::clear_password_code(service.data(), service.size()));
}

struct device_side_case_t {
    const char* name;
    friend void PrintTo(const device_side_case_t& c, std::ostream* os) { *os << c.name; }
    test::bytes_t payload;
    bool taken;
    std::uint64_t cleared;
    std::uint64_t refused;
};

class clear_password_device_side : public ::testing::TestWithParam<device_side_case_t> {};

TEST_P(clear_password_device_side, the_emulated_device_checks_the_code_against_its_own)
{
    emu::clear_password_counters_t counters;
    std::string note;
    const auto& c = GetParam();
    EXPECT_EQ(emu::take_clear_password(test::packet_of(c.payload), 0x004C1234, counters, note), c.taken);
    EXPECT_EQ(counters.cleared, c.cleared);
    EXPECT_EQ(counters.refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    table, clear_password_device_side,
    ::testing::Values(
        device_side_case_t{"its_code", test::bytes_of(net::unlock::clear_password_frame(0x4FF1, false)), true, 1, 0},
        device_side_case_t{"its_code_tarn_form", test::bytes_of(net::unlock::clear_password_frame(0x4FF1, true)), true,
                           1, 0},
        device_side_case_t{"another_device_s_code", test::bytes_of(net::unlock::clear_password_frame(0x21CC, true)),
                           true, 0, 1},
        device_side_case_t{"spoilt_complement", {0x0E, 0, 7, 0, 0, 0, 0x63, 0, 4, 0xF1, 0x4F, 0x0E, 0xB1}, false, 0, 0},
        device_side_case_t{"identification", {0x00, 0x01}, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the entry ---------------------------------------------------------------------------------

TEST(clear_device_password, asks_the_code_then_clears_and_does_nothing_when_cancelled_or_not_a_device)
{
    clear_password_fixture_t f(0x004C1234, L"4C1234", false);
    std::wstring prompt;
    f.env.on_modal([&](window_t& w) {
        prompt = w.label_at(0).text();
        w.edit_at(0).type(L"4FF1");
        w.button(L"Ok").click();
    });
    f.env.on_modal([&](window_t& w) { f.play(w, false); });
    net::clear_device_password(f.document, f.vertex);
    EXPECT_EQ(prompt, L"Enter unlock code");
    EXPECT_EQ(f.status, cleared_text);
    EXPECT_EQ(f.document.connects, 1);

    f.env.on_modal([](window_t& w) { w.button(L"Cancel").click(); });
    net::clear_device_password(f.document, f.vertex);
    EXPECT_EQ(f.document.connects, 1) << "a cancelled prompt connects to nothing";

    const auto plain = f.build.node(L"Group", &f.plim_type);
    net::clear_device_password(f.document, plain);
    EXPECT_EQ(f.document.connects, 1);
}

// ---- the trace ---------------------------------------------------------------------------------

struct masking_case_t {
    const char* name;
    friend void PrintTo(const masking_case_t& c, std::ostream* os) { *os << c.name; }
    test::bytes_t bytes;
    net::trace_direction_t direction;
    std::string stored;
};

class clear_password_masking : public ::testing::TestWithParam<masking_case_t> {};

TEST_P(clear_password_masking, hides_the_code_of_sent_frames)
{
    net::trace_log_t log;
    auto finder = log.add_secret_finder(net::details::mark_clear_password_secret);
    log.append(net::make_trace_packet(GetParam().direction, 0, test::packet_of(GetParam().bytes)));
    EXPECT_EQ(test::hex_of(log.snapshot().at(0).bytes), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    table, clear_password_masking,
    ::testing::Values(
        masking_case_t{"tarn", {0xFD, 0x3A, 0x74}, net::trace_direction_t::sent, "fd 00 00"},
        masking_case_t{"plim",
                       {0x0E, 0, 7, 0, 0, 0, 0x63, 0, 4, 0xF1, 0x4F, 0x0E, 0xB0},
                       net::trace_direction_t::sent,
                       "0e 00 07 00 00 00 63 00 04 00 00 00 00"},
        masking_case_t{"another_item", {0x0E, 0, 7, 0, 0, 0, 0x64, 0, 4, 0xF1, 0x4F, 0x0E, 0xB0},
                       net::trace_direction_t::sent, "0e 00 07 00 00 00 64 00 04 f1 4f 0e b0"},
        masking_case_t{"received", {0xFD, 0x3A, 0x74}, net::trace_direction_t::received, "fd 3a 74"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(clearing, the_process_trace_never_holds_the_code)
{
    net::install_clear_password_masking();
    net::install_clear_password_masking();
    const auto before = net::trace_log().last_sequence();
    clear_password_fixture_t f(0x12345678, L"12345678", true);
    EXPECT_EQ(f.run(L"3A74"), 0);
    ASSERT_EQ(f.status, cleared_text);
    int frames = 0;
    for (const auto& record : net::trace_log().records_after(before))
        if (record.direction == net::trace_direction_t::sent && record.bytes.size() == 3 && record.bytes[0] == 0xFD) {
            ++frames;
            EXPECT_EQ(test::hex_of(record.bytes), "fd 00 00");
        }
    EXPECT_EQ(frames, 1);
}

} // namespace clear_password_test
