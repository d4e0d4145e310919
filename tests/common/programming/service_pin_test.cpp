// The service-pin collection against the device emulator behind a pseudo-terminal: what a
// device announces, what is stored (one undo step), what is refused and how the wait ends.
#include "programming/service_pin.hpp"

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_log.hpp"
#include "packet_bytes.hpp"
#include "programming/device_services.hpp"
#include "programming/program_commands.hpp"
#include "shell/encryption.hpp"
#include "support/restore.hpp"
#include "link/pty_names.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace {

using test::bytes_t;
using test::packet_of;
using vertex_t = plant::vertex_handle_t;

// Device types with the identifier rules the collection asks.
class pin_type_t : public test::test_type_t {
public:
    pin_type_t(std::wstring key, std::uint32_t kind, int product_code, std::function<bool(const std::wstring&)> accepts)
        : test::test_type_t(std::move(key), kind), product_code_(product_code), accepts_(std::move(accepts))
    {
    }
    int get_product_code() const override { return product_code_; }
    bool is_valid_identifier(const std::wstring& text, const doc::document_t*) const override { return accepts_(text); }

private:
    int product_code_;
    std::function<bool(const std::wstring&)> accepts_;
};

pin_type_t* pin_tarn_type()
{
    static pin_type_t type(L"pin-tarn", doc::system_kind_tarn, -1,
                           [](const std::wstring& text) { return doc::is_valid_identifier_for_code(text, L"12"); });
    return &type;
}
pin_type_t* pin_plim_type()
{
    static pin_type_t type(L"pin-plim", doc::system_kind_plim, 24,
                           [](const std::wstring& text) { return doc::is_hex_digits(text, 6); });
    return &type;
}
// A badge: codes of 4 to 16 characters, checked in clear.
pin_type_t* pin_badge_type()
{
    static pin_type_t type(L"pin-badge",
                           doc::system_kind_independent | doc::system_kind_user | doc::system_kind_code_carrier, 254,
                           [](const std::wstring& text) {
                               const std::size_t size = vfs::decrypt_text(text).size();
                               return size >= 4 && size <= 16;
                           });
    return &type;
}
// The family whose name "Invalid id detected:" gives for identifiers AB...
pin_type_t* pin_ab_family_type()
{
    static pin_type_t type(L"pin-ab", doc::system_kind_tarn, 0xAB, [](const std::wstring&) { return false; });
    return &type;
}
doc::device_type_info_t* pin_make_ab_family() { return pin_ab_family_type(); }
const doc::device_type_registrar_t pin_register_ab(L"pin-ab", &pin_make_ab_family);

class pin_document_t : public test::test_document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        if (!refusal.empty())
            throw std::runtime_error(refusal);
        if (!stack)
            stack = net::make_device_protocol(from_utf8(port));
        return stack;
    }

    std::string port;
    std::string refusal;
    std::shared_ptr<net::protocol_t> stack;
};

const std::wstring pin_waiting = L"Connection to plant done, waiting device identifier...";

struct service_pin_fixture : ::testing::Test {
    service_pin_fixture()
    {
        document.port = emulator.open_pty();
        env.set_modal_timeout(std::chrono::seconds(30));
        emulator.add_responder([this](const net::packet_t& request, std::vector<net::packet_t>&) {
            if (request.size() < 2 || request[0] != 0 || request[1] != net::details::protocol_idcollect_t::request_kind)
                return false;
            std::lock_guard lock(mutex);
            collection_requests.push_back(test::bytes_of(request));
            return true;
        });
    }
    ~service_pin_fixture() override
    {
        document.stack.reset();
        emulator.stop();
    }

    vertex_t add(plant::vertex_data_t* data)
    {
        return document.plant_.add_vertex(boost::shared_ptr<plant::vertex_data_t>(data));
    }
    vertex_t add_device(pin_type_t* type, const std::wstring& identifier = L"")
    {
        return add(new plant::node_physical_t(L"Device 1", type, identifier));
    }
    vertex_t add_badge(const std::wstring& manual = L"")
    {
        auto* badge = new plant::node_badge_user_t(L"Badge 1", pin_badge_type(), L"");
        if (!manual.empty())
            badge->exchange_manual_code(vfs::encrypt_text(manual));
        return add(badge);
    }
    plant::vertex_data_t& data(vertex_t v) const { return document.plant_.data(v); }
    plant::node_badge_user_t& badge(vertex_t v) const { return dynamic_cast<plant::node_badge_user_t&>(data(v)); }

    void send(const bytes_t& payload) { emulator.send(packet_of(payload)); }

    // Waits, in the dialog's modal run, until its status reads `text`.
    bool wait_status(gui::headless::window_t& dialog, const std::wstring& text)
    {
        const bool seen = env.pump_until([&] { return dialog.label_at(1).text() == text; }, std::chrono::seconds(20));
        if (!seen)
            ADD_FAILURE() << "status: " << to_utf8(dialog.label_at(1).text());
        return seen;
    }

    // Collects for the vertex; `user` plays the installer once the dialog waits for an
    // announcement. Returns what collect_service_pin returns.
    bool collect(vertex_t v, std::function<void(gui::headless::window_t&)> user)
    {
        env.on_modal([this, user](gui::headless::window_t& dialog) {
            if (wait_status(dialog, pin_waiting))
                user(dialog);
        });
        return net::collect_service_pin(document, document.plant_.get_vertex_id(v));
    }

    std::mutex mutex;
    std::vector<bytes_t> collection_requests;
    emu::emulator_t emulator;
    gui::headless::environment_t env;
    pin_document_t document;
};

TEST_F(service_pin_fixture, announcements_are_stored_by_kind_as_one_undo_step)
{
    enum class field_e { identifier, rfid, manual, ircode };
    struct row_t {
        const char* name;
        std::function<vertex_t()> make;
        // Sent first, each answered by this status; then `frames`, which end the wait.
        std::vector<std::pair<bytes_t, std::wstring>> refused;
        std::vector<bytes_t> frames;
        field_e field;
        std::wstring stored;
    };
    const row_t rows[] = {
        {"Tarn identifier", [&] { return add_device(pin_tarn_type()); }, {}, {{2, 0x67, 0x12, 0x34, 0x56, 0x78}},
         field_e::identifier, L"12345678"},
        {"Tarn identifier after one of another family",
         [&] { return add_device(pin_tarn_type()); },
         {{{2, 0x67, 0xAB, 0x00, 0x00, 0x01}, L"Invalid id detected: AB000001 (pin-ab)"},
          {{2, 0x67, 0xEE, 0x00, 0x00, 0x01}, L"Invalid id detected: EE000001"}},
         {{2, 0x67, 0x12, 0x00, 0x00, 0x09}}, field_e::identifier, L"12000009"},
        {"Plim identifier in hexadecimal", [&] { return add_device(pin_plim_type()); }, {},
         {{0, 0x21, 0x34, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00, 0x01}}, field_e::identifier, L"4C1234"},
        {"Plim: decimal refused by a six-digit type, another family, then one that fits",
         [&] { return add_device(pin_plim_type()); },
         {{{0, 0x21, 0x34, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00, 0x0E}, L"Invalid id detected: 4985396"},
          {{0, 0x21, 0x34, 0x12, 0x4C, 0x00, 0x06, 0x19, 0x00, 0x00, 0x00, 0x01},
           L"Invalid family id detected: 19 instead of 18"}},
         {{0, 0x21, 0x35, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00, 0x02}}, field_e::identifier, L"4C1235"},
        {"badge code in three parts", [&] { return add_badge(); }, {},
         {{2, 0xFF, 0x34, 0x12, 0x7F, 0x21}, {2, 0xFF, 0x78, 0x56, 0x7F, 0x23}, {2, 0xFF, 0xBC, 0x9A, 0x7F, 0x22}},
         field_e::rfid, L"123456789ABC"},
        {"24-bit code", [&] { return add_badge(); }, {}, {{2, 0xFF, 0x56, 0x34, 0x7D, 0x12}}, field_e::rfid, L"123456"},
        {"keypad code record", [&] { return add_badge(); }, {}, {{1, 2, 1, 0, 5, '4', '7', '1', '1', 0}},
         field_e::manual, L"4711"},
        {"infrared code record after a code the type refuses",
         [&] { return add_badge(); },
         {{{1, 2, 1, 1, 1, 0xAB}, L"Invalid id detected:"}},
         {{1, 2, 1, 1, 2, 0xAB, 0xCD}}, field_e::ircode, L"ABCD"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const vertex_t v = row.make();
        const std::size_t steps = document.get_undo_list().size();
        const bool stored = collect(v, [&](gui::headless::window_t& dialog) {
            for (const auto& [frame, status] : row.refused) {
                send(frame);
                if (!wait_status(dialog, status))
                    return;
            }
            for (const auto& frame : row.frames)
                send(frame);
        });
        EXPECT_TRUE(stored);
        auto field = [&] {
            switch (row.field) {
            case field_e::identifier:
                return data(v).get_identifier();
            case field_e::rfid:
                return badge(v).get_rfid();
            case field_e::manual:
                return badge(v).get_manual_code();
            case field_e::ircode:
                break;
            }
            return badge(v).get_ircode();
        };
        EXPECT_EQ(field(), row.stored);
        if (row.field != field_e::identifier) {
            // Codes are held as cipher text only.
            EXPECT_EQ(badge(v).rfid_ + badge(v).manual_ + badge(v).ircode_, vfs::encrypt_text(row.stored));
        } else {
            EXPECT_TRUE(dynamic_cast<plant::node_physical_t&>(data(v)).edited_) << "flagged for programming";
        }
        EXPECT_EQ(document.get_undo_list().size(), steps + 1);
        EXPECT_FALSE(document.has_open_transaction());
        document.undo(document);
        EXPECT_EQ(field(), L"");
    }
    // The identifier collection was asked of the device that identified itself.
    std::lock_guard lock(mutex);
    EXPECT_EQ(collection_requests, (std::vector<bytes_t>(2, bytes_t{0, 0x20, 0x78, 0x56, 0x34, 0x12})));
}

TEST_F(service_pin_fixture, a_plim_device_is_collected_from_the_emulators_service_pin)
{
    // The installer presses the service pin with the emulator's own command: a press without
    // the device's family is refused with the family its identifier names, one with it is
    // stored.
    const vertex_t v = add_device(pin_plim_type());
    std::string answers;
    std::vector<std::string> refusals;
    EXPECT_TRUE(collect(v, [&](gui::headless::window_t& dialog) {
        // The press announces the identifier once the emulator has read the program's request
        // to collect one (the status is shown once the request is sent, not once it arrived).
        if (!env.pump_until([&] { return emulator.stats().collections > 0; }, std::chrono::seconds(20)))
            ADD_FAILURE() << "the emulator never read the request to collect";
        answers += emulator.command("service-pin 2 4C1236");
        if (!wait_status(dialog, L"Invalid family id detected: 4C instead of 18"))
            return;
        // The identifier in the 0x form is no code a device sends: the emulator says so
        // rather than send what the program could not take.
        refusals.push_back(emulator.command("service-pin 2 0x4c1235 family 24"));
        refusals.push_back(emulator.command("service-pin 2 4c12g5 family 24"));
        answers += " " + emulator.command("service-pin 2 4c1235 family 24");
    }));
    EXPECT_EQ(answers, "ok ok");
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "error: service-pin: write the code as the device sends it, its hex digits without \"0x\" "
                            "(\"4c1235\", not \"0x4c1235\")",
                            "error: service-pin: a press with a family is a Plim device's, its code is its identifier: "
                            "1 to 8 hex digits (\"4c12g5\" is not)"}));
    EXPECT_EQ(data(v).get_identifier(), L"4C1235");
    EXPECT_EQ(document.get_undo_list().size(), 1u);
}

TEST_F(service_pin_fixture, a_value_already_held_is_reported_and_nothing_is_stored)
{
    const vertex_t holder = add_badge(L"4711");
    const vertex_t target = add_badge();
    const bytes_t keypad_4711 = {1, 2, 1, 0, 4, '4', '7', '1', '1'};
    EXPECT_FALSE(collect(target, [&](gui::headless::window_t&) { send(keypad_4711); }));
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages()[0].text, L"Duplicate value: 4711");
    EXPECT_EQ(badge(target).get_identifier(), L"");
    EXPECT_TRUE(document.get_undo_list().empty());

    // The holder itself: the value it has is reported too.
    env.clear_messages();
    EXPECT_FALSE(collect(holder, [&](gui::headless::window_t&) { send(keypad_4711); }));
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages()[0].text, L"Duplicate value: 4711");
    EXPECT_TRUE(document.get_undo_list().empty());
}

TEST_F(service_pin_fixture, after_the_identification_only_the_user_ends_the_wait)
{
    const vertex_t v = add_device(pin_tarn_type());
    bool timer_left = true;
    std::wstring waiting_for;
    EXPECT_FALSE(collect(v, [&](gui::headless::window_t& dialog) {
        waiting_for = dialog.label_at(0).text();
        timer_left = !dialog.widgets_of(gui::headless::widget_kind_e::timer_e).empty();
        // Announcements the device does not send for this node change nothing.
        send({0, 0x21, 0x34, 0x12, 0x4C, 0x00, 0x06, 0x18, 0x00, 0x00, 0x00, 0x01});
        send({2, 0xFF, 0x34, 0x12, 0x7F, 0x22});
        env.pump_until([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(dialog.label_at(1).text(), pin_waiting);
        EXPECT_EQ(dialog.button_at(0).text(), L"Cancel");
        dialog.button(L"Cancel").click();
    }));
    EXPECT_EQ(waiting_for, L"Waiting service pin for Device 1");
    EXPECT_FALSE(timer_left) << "no time-out once the device identified itself";
    EXPECT_EQ(data(v).get_identifier(), L"");
    EXPECT_TRUE(document.get_undo_list().empty());
}

TEST_F(service_pin_fixture, a_link_that_fails_or_stays_silent_shows_why_and_offers_close)
{
    struct row_t {
        const char* name;
        std::string refusal; // the document's connect throws this
        std::wstring status;
    } rows[] = {
        {"silent device", "", L"Cannot connect to plant - Device 1: no device on /dev/pts/N identified itself within 4096 ms"},
        {"no port", "Cannot open COM port. ttyX: gone", L"Cannot connect to plant - Device 1: Cannot open COM port. ttyX: gone"},
    };
    ASSERT_EQ(emulator.command("silent on"), "ok");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        document.refusal = row.refusal;
        const vertex_t v = add_device(pin_tarn_type());
        std::wstring status, button;
        env.on_modal([&](gui::headless::window_t& dialog) {
            const auto timers = [&] { return dialog.widgets_of(gui::headless::widget_kind_e::timer_e); };
            if (row.refusal.empty()) {
                ASSERT_TRUE(env.pump_until([&] { return !timers().empty(); }));
                EXPECT_EQ(dynamic_cast<gui::headless::fake_timer_t&>(*timers()[0]).interval_, 4096);
                dynamic_cast<gui::headless::fake_timer_t&>(*timers()[0]).tick();
            }
            env.pump_until([&] { return dialog.button_at(0).text() == L"Close"; });
            status = dialog.label_at(1).text();
            button = dialog.button_at(0).text();
            dialog.button_at(0).click();
        });
        EXPECT_FALSE(net::collect_service_pin(document, document.plant_.get_vertex_id(v)));
        EXPECT_EQ(test_support::with_pty_masked(status), row.status);
        EXPECT_EQ(button, L"Close");
        EXPECT_TRUE(document.get_undo_list().empty());
    }
}

TEST_F(service_pin_fixture, trace_lines_name_identifiers_and_the_link_trace_masks_codes)
{
    const auto path = std::filesystem::temp_directory_path() / ("service_pin_" + std::to_string(::getpid()) + ".txt");
    const bool was_enabled = is_trace_enabled();
    set_debug_file(path.string());
    set_trace_enabled(true);
    auto finder = net::install_programming_secret_finder();
    const std::uint64_t before = net::trace_log().last_sequence();

    const vertex_t device = add_device(pin_tarn_type());
    EXPECT_TRUE(collect(device, [&](gui::headless::window_t&) { send({2, 0x67, 0x12, 0x34, 0x56, 0x78}); }));
    const vertex_t user = add_badge();
    EXPECT_TRUE(collect(user, [&](gui::headless::window_t&) {
        send({2, 0xFF, 0x21, 0x43, 0x7F, 0x21});
        send({2, 0xFF, 0x65, 0x87, 0x7F, 0x22});
    }));
    EXPECT_EQ(badge(user).get_rfid(), L"43218765");
    set_trace_enabled(was_enabled);
    set_debug_file("");

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::filesystem::remove(path);
    EXPECT_NE(text.str().find("Received Tarn id 12345678\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("12345678", text.str().find("12345678") + 1), std::string::npos);
    EXPECT_EQ(text.str().find("4321"), std::string::npos) << "no code in the trace lines";
    EXPECT_EQ(text.str().find("8765"), std::string::npos);

    // The code's bytes were never stored in the link's trace.
    int code_records = 0;
    for (const auto& record : net::trace_log().records_after(before)) {
        if (record.direction != net::trace_direction_t::received || record.bytes.size() != 6 || record.bytes[1] != 0xFF)
            continue;
        ++code_records;
        EXPECT_EQ(record.bytes[2], 0);
        EXPECT_EQ(record.bytes[3], 0);
    }
    EXPECT_EQ(code_records, 2);
}

TEST(service_pin, the_confirmation_names_the_device_and_an_identifier_but_never_a_code)
{
    EXPECT_EQ(net::collected_value_text(L"Block Zefra", net::value_kind_identifier, L"020001"),
              L"Block Zefra: identifier 020001 collected");
    EXPECT_EQ(net::collected_value_text(L"Flat 1", net::value_kind_keypad, L"4711"), L"Flat 1: keypad code collected");
    EXPECT_EQ(net::collected_value_text(L"Flat 1", net::value_kind_infrared, L"4711"),
              L"Flat 1: infrared code collected");
    EXPECT_EQ(net::collected_value_text(L"Flat 1", net::value_kind_badge, L"43218765"), L"Flat 1: badge code collected");
}

TEST(service_pin, collected_values_are_checked_by_kind_in_upper_case)
{
    test::test_document_t document;
    auto add = [&](plant::vertex_data_t* data) {
        return document.plant_.add_vertex(boost::shared_ptr<plant::vertex_data_t>(data));
    };
    auto* holder = new plant::node_badge_user_t(L"A", pin_badge_type(), L"");
    holder->exchange_manual_code(vfs::encrypt_text(L"1234"));
    holder->exchange_ircode(vfs::encrypt_text(L"ab12"));
    holder->set_identifier(vfs::encrypt_text(L"CAFE01"));
    const vertex_t held = add(holder);
    add(new plant::node_physical_t(L"D", pin_tarn_type(), L"12ab34cd"));
    const vertex_t empty = add(new plant::node_badge_user_t(L"B", pin_badge_type(), L""));

    struct row_t {
        const char* name;
        std::wstring clear;
        int kind;
        std::wstring message;
    } rows[] = {
        {"keypad code", L"1234", 0, L"Duplicate value: 1234"},
        {"infrared code, other case", L"AB12", 1, L"Duplicate value: AB12"},
        {"badge code", L"cafe01", 2, L"Duplicate value: cafe01"},
        {"a keypad code is not an infrared code", L"1234", 1, L""},
        {"an infrared code is not a badge code", L"AB12", 2, L""},
        {"identifier, other case", L"12AB34CD", 64, L"Duplicate value: 12AB34CD"},
        {"a code is not an identifier", L"1234", 64, L""},
        {"an identifier is not a code", L"12AB34CD", 2, L""},
        {"a new identifier", L"12AB34CE", 64, L""},
        {"an empty code", L"", 0, L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::wstring value = row.kind == 64 ? row.clear : vfs::encrypt_text(row.clear);
        EXPECT_EQ(net::check_collected_value(document.plant_, empty, value, row.kind), row.message);
        // The holder's own value counts as well.
        EXPECT_EQ(net::check_collected_value(document.plant_, held, value, row.kind), row.message);
    }
}

TEST(service_pin, keypad_codes_take_their_tarn_form)
{
    struct row_t {
        std::wstring code;
        std::uint32_t word;
    } rows[] = {
        {L"1230", 0x123A}, {L"0000", 0xAAAA}, {L"1234", 0x1234}, {L"0", 0xA}, {L"9087", 0x9A87}, {L"", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(net::encode_tarn_code(row.code), row.word) << to_utf8(row.code);
}

TEST(service_pin, the_device_services_bind_collect_id)
{
    test::restore_t saved(net::run_services());
    net::run_services().collect_service_pin = nullptr;
    net::install_device_services();
    EXPECT_TRUE(net::run_services().collect_service_pin);
}

} // namespace
