// The factory-default dialog against the device emulator: the commands the device receives
// on either route, and what the dialog reports.
#include "common/programming/layer3_fixture.hpp"
#include "core/node_services.hpp"
#include "programming/factory_default.hpp"
#include "programming/factory_default_dialog.hpp"

#include <gtest/gtest.h>

namespace {

using namespace layer3_test;

struct factory_default_dialog : ::testing::Test, l3_fixture_t {
    factory_default_dialog() : previous(plant::node_services().session_sequence) { net::install_factory_default(); }
    ~factory_default_dialog() override { plant::node_services().session_sequence = previous; }

    // The device: records every request of its route (selector 1 behind the address word, or
    // the Tarn-bus selector 2) and answers command 19 unless silent.
    void device_takes_commands(bool answers)
    {
        auto journal = requests;
        auto answer = [answers](const bytes_t& request) -> std::optional<bytes_t> {
            if (answers && request == bytes_t{0x13, 0, 0, 0, 0, 0})
                return bytes_t{};
            return std::nullopt;
        };
        answer_requests(answer);
        emulator.add_responder([journal, answer](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            if (request.size() < 1 || request.data()[0] != 0x02)
                return false;
            const bytes_t body(request.data() + 1, request.data() + request.size());
            journal->note(body);
            if (answer(body))
                replies.push_back(emu::layer3_packet({0x02}));
            return true;
        });
    }

    std::function<bool(plant::node_physical_t&, net::programming_helper_t&)> previous;
};

TEST_F(factory_default_dialog, the_device_receives_the_default_commands_and_the_dialog_reports)
{
    struct row_t {
        const char* name;
        doc::device_type_info_t* type;
        bool answers;
        std::vector<std::string> commands;
        std::wstring status;
        std::vector<std::uint64_t> timeouts;
    };
    const row_t rows[] = {
        {"a Plim device", &plim_type, true, {"0d 00 00 00 00 00", "13 00 00 00 00 00", "0f 00 00 00 00 00"},
         L"Default done.", {}},
        {"a Plim device silent after 19", &plim_type, false, {"0d 00 00 00 00 00", "13 00 00 00 00 00"},
         L"No reply", {10240}},
        {"a Tarn-bus device on the direct route", &tarn_type, true,
         {"0d 00 00 00 00 00", "13 00 00 00 00 00", "0f 00 00 00 00 00"}, L"Default done.", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        emulator.clear_responders();
        requests = std::make_shared<emu::layer3_journal_t>();
        answer_addresses({{0x4C1234, 0x4C1234, 8, 0x00010105}});
        device_takes_commands(row.answers);
        l3_clock_t row_clock;
        auto vertex = device(*row.type, L"4C1234");
        net::dialog_factory_default_t dialog(document, nullptr, node(vertex), vertex);
        dialog.set_clock(row_clock);
        std::wstring first_text;
        const auto seen = run(dialog, [&](window_t& w) {
            first_text = w.label_at(0).text();
            ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.label_at(0).text();
            w.button_at(0).click();
        });
        EXPECT_EQ(first_text, L"Restoring factory default...");
        EXPECT_EQ(seen.status.substr(0, row.status.size()), row.status) << seen.status;
        EXPECT_EQ(seen.result, net::layer3_result::ok);
        // The last command may still be on its way through the link.
        wait([&] { return requests->seen().size() >= row.commands.size(); });
        std::vector<std::string> commands;
        for (const auto& request : requests->seen())
            commands.push_back(test::hex_of(request));
        EXPECT_EQ(commands, row.commands);
        EXPECT_EQ(row_clock.timeouts(), row.timeouts);
    }
}

TEST_F(factory_default_dialog, a_vertex_without_a_device_shows_nothing)
{
    auto vertex = document.plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Folder", &plim_type));
    EXPECT_EQ(net::restore_factory_default(document, vertex), -1);
    EXPECT_EQ(net::restore_factory_default(document, nullptr), -1);
    EXPECT_EQ(env.pending_scripts(), 0u);
    EXPECT_TRUE(env.windows().empty());
}

} // namespace
