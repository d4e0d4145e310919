// Setting a device's CAN identifier against the device emulator: the request inside its
// application-programming frame, the answers and what reaches the plant.
#include "programming/can_id.hpp"

#include "common/programming/layer3_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace layer3_test;

// A Plim device whose CAN identifier is 8 hexadecimal digits.
class can_type_t : public test::test_type_t {
public:
    can_type_t() : test::test_type_t(L"can-module", doc::system_kind_plim) {}
    bool is_valid_identifier(const std::wstring& text, const doc::document_t*) const override
    {
        return doc::is_hex_digits(text, 8);
    }
    std::wstring get_identifier_hint(const std::wstring&, const doc::document_t*) const override
    {
        return L"Eight hexadecimal digits.";
    }
};

struct can_id : ::testing::Test, l3_fixture_t {
    can_type_t type;

    // The device at "4C1234" answers the CAN request with `answer` (nothing: no reply).
    void device_answers(std::optional<bytes_t> answer)
    {
        emulator.clear_responders();
        requests = std::make_shared<emu::layer3_journal_t>();
        answer_addresses({{0x4C1234, 0x4C1234, 8, 0x00010105}});
        answer_requests([answer](const bytes_t& request) -> std::optional<bytes_t> {
            if (request.size() > 6 && request[0] == 0x0E)
                return answer;
            return std::nullopt;
        });
    }
    std::wstring identifier(plant::vertex_handle_t v) const { return document.plant_.data(v).get_identifier(); }
};

TEST_F(can_id, the_request_travels_in_an_application_programming_data_frame)
{
    const net::packet_t request = net::dialog_set_can_id_t::make_request(L"00AB12CD");
    EXPECT_EQ(test::hex_of(bytes_t(request.begin(), request.end())), "04 00 04 cd 12 ab 00");

    device_answers(bytes_t{0x0E, 0x00, 0x00, 0x00, 0x00, 0x00});
    const auto v = device(type, L"4C1234");
    env.on_modal([&](window_t& w) {
        w.edit_at(0).type(L"00AB12CD");
        w.button(L"Start").click();
        ASSERT_TRUE(wait([&] { return w.button_at(1).text() == L"Close"; })) << w.label_at(1).text();
        w.button_at(1).click();
    });
    EXPECT_EQ(net::set_can_id(document, v), net::layer3_result::can_id_set);
    std::vector<std::string> seen;
    for (const auto& frame : requests->seen())
        seen.push_back(test::hex_of(frame));
    EXPECT_EQ(seen, (std::vector<std::string>{"0d 00 00 00 00 00", "0e 00 07 00 00 00 04 00 04 cd 12 ab 00"}));
}

TEST_F(can_id, only_an_identifier_the_device_took_reaches_the_plant)
{
    struct row_t {
        const char* name;
        std::optional<bytes_t> answer;
        std::string connect_error;
        bool silent;        // the device never identifies itself
        bool press_cancel;  // the user presses "Cancel" before the end
        int result;
        std::wstring status;
    };
    const row_t rows[] = {
        {"an empty reply", bytes_t{0x0E, 0x00, 0x00, 0x00, 0x00, 0x00}, "", false, false,
         net::layer3_result::can_id_set, L"Id set to 00AB12CD. Now reset the device"},
        {"a reply with content", bytes_t{0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05}, "", false, false,
         net::layer3_result::ok, L"The device does not support this command."},
        {"no reply", std::nullopt, "", false, false, net::layer3_result::ok, L"Cannot contact node Module 7"},
        {"a link that cannot be opened", std::nullopt, "Cannot open COM port. /dev/can-none: gone", false, false,
         net::layer3_result::connect_error,
         L"Cannot connect to plant - Module 7 4C1234: Cannot open COM port. /dev/can-none: gone"},
        {"Cancel while connecting", std::nullopt, "", true, true, net::layer3_result::cancelled,
         L"Operation aborted by user"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        device_answers(row.answer);
        document.failure = row.connect_error;
        ASSERT_EQ(emulator.command(row.silent ? "silent on" : "silent off"), "ok");
        const auto v = device(type, L"4C1234", L"Module 7");
        const std::size_t steps = document.get_undo_list().size();
        std::wstring status, title;
        env.on_modal([&](window_t& w) {
            title = w.label_at(0).text();
            w.edit_at(0).type(L"00AB12CD");
            w.button(L"Start").click();
            if (row.press_cancel) {
                EXPECT_EQ(w.button_at(1).text(), L"Cancel");
                w.button_at(1).click();
            }
            // The final text, once shown (the window may be ending already).
            wait([&] {
                return w.label_at(1).text() == row.status && (row.press_cancel || w.button_at(1).text() == L"Close");
            });
            status = w.label_at(1).text();
            if (!row.press_cancel) {
                EXPECT_EQ(w.button_at(1).text(), L"Close");
                w.button_at(1).click();
            }
        });
        EXPECT_EQ(net::set_can_id(document, v), row.result);
        EXPECT_EQ(title, L"Setting CAN ID for 4C1234 (Module 7)");
        EXPECT_EQ(status, row.status);
        if (row.result == net::layer3_result::can_id_set) {
            EXPECT_EQ(identifier(v), L"00AB12CD");
            EXPECT_EQ(document.get_undo_list().size(), steps + 1);
            EXPECT_FALSE(document.has_open_transaction());
            document.undo(document);
        } else {
            EXPECT_EQ(document.get_undo_list().size(), steps);
        }
        EXPECT_EQ(identifier(v), L"4C1234");
    }
}

TEST_F(can_id, an_identifier_the_type_refuses_keeps_the_dialog_editable)
{
    device_answers(bytes_t{0x0E, 0x00, 0x00, 0x00, 0x00, 0x00});
    const auto v = device(type, L"4C1234");
    env.on_modal([&](window_t& w) {
        EXPECT_EQ(w.label_at(1).text(), L"Insert new value");
        w.edit_at(0).type(L"AB12");
        w.button(L"Start").click();
        EXPECT_EQ(w.label_at(1).text(), L"Invalid ID. Eight hexadecimal digits.");
        EXPECT_TRUE(w.edit_at(0).is_visible());
        EXPECT_TRUE(w.button(L"Start").is_visible());
        EXPECT_TRUE(w.button(L"Cancel").is_visible());
        EXPECT_TRUE(requests->seen().empty()) << "nothing sent";

        // A good one then starts: the edit and "Start" go, the label carries the status.
        w.edit_at(0).type(L"0000BEEF");
        w.button(L"Start").click();
        EXPECT_FALSE(w.edit_at(0).is_visible());
        EXPECT_FALSE(w.button(L"Start").is_visible());
        ASSERT_TRUE(wait([&] { return w.button_at(1).text() == L"Close"; }));
        EXPECT_EQ(w.label_at(1).text(), L"Id set to 0000BEEF. Now reset the device");
        w.button_at(1).click();
    });
    EXPECT_EQ(net::set_can_id(document, v), net::layer3_result::can_id_set);
    EXPECT_EQ(identifier(v), L"0000BEEF");
}

TEST_F(can_id, a_vertex_without_a_physical_node_shows_nothing)
{
    const auto pad = document.plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::category_t(1), 1));
    EXPECT_EQ(net::set_can_id(document, pad), 0);
    EXPECT_EQ(net::set_can_id(document, nullptr), 0);
    EXPECT_EQ(env.pending_scripts(), 0u);
    EXPECT_TRUE(env.windows().empty());
}

} // namespace
