// The camera selector's programming and the factory default of a physical device: first
// against the scripted fake helper, then through the engine's pool sender and the real
// device stack to the device emulator behind a pseudo-terminal.
#include "common/core/plant_fixture.hpp"
#include "common/programming/run_fixture.hpp"
#include "core/document_plim.hpp"
#include "link/device_stacks.hpp"
#include "programming/programming_modes.hpp"
#include "programming/session.hpp"
#include "support/keyed_type.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "devtypes/user_entries.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "link/session_stack.hpp"
#include "programming/emulated_run.hpp"
#include "programming/factory_default.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/scaled_clock.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

using test::bytes_t;

constexpr wchar_t selector_test_ossel_key[] = L"block_ossel";
constexpr plant::category_t selector_test_tree_pad = plant::category_t(25);

class selector_test_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t ossel[] = {{L"block_ossel", 0, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t plim[] = {{L"block_plim", 0, false}, {nullptr, 0, false}};
        return offers_ossel ? ossel : plim;
    }
    bool offers_ossel = false;
};

// A selector "CS" at 1.2.8 inside an Ossel block at 0x000300, with three cameras on its
// input, the first also shown by the panel at 0x010100.
struct selector_programming : ::testing::Test {
    selector_programming() : previous_sender(net::install_prog_pool_sender())
    {
        auto& plant = document.plant_;
        auto block_node = boost::make_shared<plant::node_addressable_t>(L"Ossel", test::keyed_type<selector_test_ossel_key>());
        block_node->set_address(0x000300);
        block = plant.add_vertex(block_node);
        auto panel_node = boost::make_shared<plant::node_plate_t>(L"Door", nullptr, L"00A1B2");
        panel_node->set_address(0x010100);
        panel = plant.add_vertex(panel_node);
        const auto panel_cameras = pad(panel, plant::plimplate_camera_e);
        auto selector_node = boost::make_shared<plant::node_camera_selector_t>(L"CS", nullptr, L"a1b2c3");
        selector_node->set_address(0x010208);
        node = selector_node.get();
        selector = plant.add_vertex(selector_node);
        plant.add_edge(pad(block, selector_test_tree_pad), selector, 0, plant::attach_color_e);
        inputs = pad(selector, plant::plimcamera_in_e);
        for (std::uint32_t i = 0; i < 3; ++i)
            cameras.push_back(camera(L"Camera " + std::to_wstring(i + 1), 0x010208 + i));
        plant.add_edge(panel_cameras, cameras[0], 0, plant::side_link_color_e);
        panel_cameras_pad = panel_cameras;
    }
    ~selector_programming() override { net::set_prog_pool_sender(previous_sender); }

    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category)
    {
        auto p = document.plant_.add_vertex(boost::make_shared<plant::pad_t>(category, 64));
        document.plant_.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    plant::vertex_handle_t camera(const std::wstring& name, std::uint32_t address)
    {
        auto data = boost::make_shared<plant::node_camera_t>(name, nullptr);
        data->set_address(address);
        const auto v = document.plant_.add_vertex(data);
        document.plant_.add_edge(inputs, v, 0, plant::attach_color_e);
        return v;
    }
    // The packets the selector sends to a device that answers everything.
    std::vector<bytes_t> program()
    {
        test::fake_helper_t helper(&document);
        helper.otherwise = bytes_t{};
        EXPECT_TRUE(node->program(helper, selector));
        return helper.sent;
    }

    net::prog_pool_sender_t* previous_sender;
    selector_test_document_t document;
    plant::node_camera_selector_t* node = nullptr;
    plant::vertex_handle_t block = nullptr, panel = nullptr, selector = nullptr, inputs = nullptr,
                           panel_cameras_pad = nullptr;
    std::vector<plant::vertex_handle_t> cameras;
};

const bytes_t selector_test_name{0x02, 0x00, 0x03, 'C', 'S', 0x00};

bytes_t selector_test_table()
{
    bytes_t table{0x21, 0x00, 0x20, 0x00, 0x01, 0x01, 0x00, 0x08, 0x02, 0x01, 0x00};
    table.resize(table.size() + 24, 0x00);
    return table;
}

TEST_F(selector_programming, one_packet_of_name_and_table_with_the_ossel_block_where_offered)
{
    bytes_t expected = selector_test_name;
    const bytes_t table = selector_test_table();
    expected.insert(expected.end(), table.begin(), table.end());
    const auto plain = program();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].size(), 41u);
    EXPECT_EQ(plain[0], expected);
    EXPECT_EQ(program(), plain) << "built twice, the same bytes";

    document.offers_ossel = true;
    const auto ossel = program();
    ASSERT_EQ(ossel.size(), 1u);
    expected.insert(expected.end(), {0x0F, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00});
    EXPECT_EQ(ossel[0].size(), 48u);
    EXPECT_EQ(ossel[0], expected);
}

TEST_F(selector_programming, refusals_and_what_is_left_to_others)
{
    // Five pairs: the input error, nothing sent.
    for (std::uint32_t i = 1; i < 3; ++i)
        document.plant_.add_edge(panel_cameras_pad, cameras[i], 0, plant::side_link_color_e);
    const auto fourth = camera(L"Camera 4", 0x01020B);
    document.plant_.add_edge(panel_cameras_pad, fourth, 0, plant::side_link_color_e);
    const auto fifth = camera(L"Camera 5", 0x01020C);
    document.plant_.add_edge(panel_cameras_pad, fifth, 0, plant::side_link_color_e);
    {
        test::fake_helper_t helper(&document);
        helper.otherwise = bytes_t{};
        EXPECT_THROW(node->program(helper, selector), doc::document_exception_t);
        EXPECT_TRUE(helper.sent.empty());
    }
    // An identifier of 8 characters (a Tarn selector): success, nothing sent.
    node->set_identifier(L"b1234567");
    test::fake_helper_t helper(&document);
    EXPECT_TRUE(node->program(helper, selector));
    EXPECT_TRUE(helper.sent.empty());
}

TEST_F(selector_programming, the_name_is_cut_at_23_bytes_on_a_character_boundary)
{
    struct case_t {
        std::wstring name;
        std::string sent;
    };
    const case_t cases[] = {
        {L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVW"},
        // A 4-byte character at bytes 21 to 24 is dropped whole.
        {L"ABCDEFGHIJKLMNOPQRSTUV\U0001F600X", "ABCDEFGHIJKLMNOPQRSTUV"},
        {L"ABCDEFGHIJKLMNOPQRS\U0001F600X", "ABCDEFGHIJKLMNOPQRS\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        node->set_name(c.name);
        const auto sent = program();
        ASSERT_FALSE(sent.empty());
        const bytes_t& packet = sent[0]; // the name, and the table in a packet of its own
        ASSERT_GE(packet.size(), 3u);
        EXPECT_EQ(packet[2], c.sent.size() + 1);
        EXPECT_EQ(std::string(packet.begin() + 3, packet.begin() + 3 + packet[2]), c.sent + '\0');
    }
}

// ---- factory default ------------------------------------------------------------------------

struct factory_default_sequence : ::testing::Test {
    factory_default_sequence() : previous(plant::node_services().session_sequence) { net::install_factory_default(); }
    ~factory_default_sequence() override { plant::node_services().session_sequence = previous; }

    decltype(plant::node_services().session_sequence) previous;
    selector_test_document_t document;
    plant::node_physical_t device{L"Door", nullptr, L"00A1B2"};
};

TEST_F(factory_default_sequence, three_commands_with_their_pauses_and_the_reply_between)
{
    test::fake_helper_t helper(&document);
    helper.silence_next(); // 13
    helper.reply_next({0x01});
    EXPECT_EQ(net::factory_default_device(device, helper), L"Default done.");
    EXPECT_EQ(helper.log, (std::vector<std::string>{"0 send 0d 00 00 00 00 00", "0 wait 180",
                                                     "180 send 13 00 00 00 00 00", "180 wait 180",
                                                     "360 reply 10240 got", "360 send 0f 00 00 00 00 00",
                                                     "360 wait 180"}));

    test::fake_helper_t silent(&document);
    EXPECT_EQ(net::factory_default_device(device, silent), L"No reply");
    EXPECT_EQ(silent.sent.size(), 2u);
    EXPECT_THROW(device.run_session_sequence(silent), net::timeout_exception_t);
}

// ---- over the device emulator ------------------------------------------------------------------

struct over_the_emulator : selector_programming {
    over_the_emulator()
    {
        char folder_template[] = "/tmp/user_programming_test_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
        previous_sequence = plant::node_services().session_sequence;
        net::install_factory_default();
    }
    ~over_the_emulator() override
    {
        plant::node_services().session_sequence = previous_sequence;
        std::filesystem::remove_all(folder);
    }

    // Runs `call` with a helper on bus device 4 of an emulator set up by `lines`; the text of
    // a "No reply" that left it goes to `failure`.
    template <class Call>
    void run(const std::vector<std::string>& lines, Call call)
    {
        emu::emulator_t emulator;
        for (const auto& line : lines)
            ASSERT_EQ(emulator.command(line), "ok") << line;
        ASSERT_EQ(emulator.command("record-values " + values.string()), "ok");
        test::session_stack_t stack(emulator.open_pty());
        test::document_host_t host{document};
        // The program's reply time-outs on a clock 8 times faster: a silent device costs an
        // eighth of the real wait.
        test::scaled_clock_t clock(8);
        net::programming_helper_imp_t<test::document_host_t> helper(host, stack.device(4), clock);
        try {
            call(helper);
        } catch (const net::timeout_exception_t& e) {
            failure = e.what();
        }
        stats = emulator.stats();
    }
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("command ", 0) == 0)
                out.push_back(line);
        return out;
    }

    struct item_t {
        std::uint16_t id;
        bytes_t bytes;
        bool operator==(const item_t&) const = default;
    };

    std::filesystem::path folder, values;
    decltype(plant::node_services().session_sequence) previous_sequence;
    std::string failure;
    emu::emulator_t::stats_t stats;
};

TEST_F(over_the_emulator, the_selector_takes_its_golden_items_and_a_silent_one_gives_no_reply)
{
    run({"gateway", "welcome off"}, [&](auto& helper) { EXPECT_TRUE(node->program(helper, selector)); });
    EXPECT_EQ(failure, "");
    const bytes_t table = selector_test_table();
    EXPECT_EQ(test::recorded_items<item_t>(values, 4),
              (std::vector<item_t>{{2, {'C', 'S', 0x00}}, {33, bytes_t(table.begin() + 3, table.end())}}));

    run({"gateway", "welcome off", "device-silent 4"}, [&](auto& helper) { node->program(helper, selector); });
    EXPECT_EQ(failure, "No reply");
    EXPECT_EQ(stats.gateway.programming_frames, 2u) << "the packet and one repeat";
}

TEST_F(over_the_emulator, factory_default_is_done_or_ends_with_no_reply_after_two_commands)
{
    std::wstring report;
    run({"gateway", "welcome off", "factory-default on"},
        [&](auto& helper) { report = net::factory_default_device(*node, helper); });
    EXPECT_EQ(report, L"Default done.");
    EXPECT_EQ(commands(), (std::vector<std::string>{"command 4 13 0", "command 4 19 0", "command 4 15 0"}));

    run({"gateway", "welcome off", "factory-default silent"},
        [&](auto& helper) { report = net::factory_default_device(*node, helper); });
    EXPECT_EQ(report, L"No reply");
    EXPECT_EQ(commands(), (std::vector<std::string>{"command 4 13 0", "command 4 19 0"}));
    EXPECT_EQ(stats.gateway.factory_commands, 2u);
}

// "Program device" on a Plim selector as a run's session does it: welcome, address
// assignment, then the selector's own programming, against the emulator over a pty.
class selector_emulated_document_t : public doc::document_plim_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        return net::make_device_protocol(std::wstring(port.begin(), port.end()));
    }
    std::string port;
};

TEST(selector_program_device, a_session_delivers_the_items_and_a_silent_selector_fails_with_no_reply)
{
    struct restore_sender_t {
        net::prog_pool_sender_t* previous = net::install_prog_pool_sender();
        ~restore_sender_t() { net::set_prog_pool_sender(previous); }
    } restore_sender;
    char folder_template[] = "/tmp/selector_program_device_XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    struct remove_t {
        std::filesystem::path path;
        ~remove_t() { std::filesystem::remove_all(path); }
    } remove{folder};
    const std::filesystem::path values = folder / "values.txt";
    struct item_t {
        std::uint16_t id;
        bytes_t bytes;
        bool operator==(const item_t&) const = default;
    };

    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "answering");
        emu::emulator_t emulator;
        for (const std::string& line : std::vector<std::string>{"gateway", "id 1", "record-values " + values.string()})
            ASSERT_EQ(emulator.command(line), "ok") << line;
        if (silent) {
            ASSERT_EQ(emulator.command("device-silent 520"), "ok");
        }
        selector_emulated_document_t document;
        document.port = emulator.open_pty();
        auto& plant = document.plant_;
        const auto gateway = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Gateway", nullptr));
        auto node = boost::make_shared<plant::node_camera_selector_t>(L"CS", nullptr, L"a1b2c3");
        node->set_address(0x010208);
        node->edited_ = true;
        const auto selector = plant.add_vertex(node);

        run_test::host_t host;
        net::details::programming_default_t mode{net::details::programming_options_t{}};
        auto session = std::make_shared<net::details::session_imp_t>(host, document, mode);
        ASSERT_TRUE(session->start(gateway, {selector}, gateway));
        ASSERT_TRUE(host.wait_done(1));
        ASSERT_EQ(host.results.size(), 1u);
        EXPECT_EQ(host.results[0].ok, silent ? 0 : 1);
        const auto items = test::recorded_items<item_t>(values, 520);
        if (silent) {
            EXPECT_EQ(host.failures, std::vector<std::wstring>{L"CS a1b2c3 - No reply"});
            EXPECT_TRUE(items.empty());
            EXPECT_EQ(emulator.stats().gateway.programming_frames, 2u) << "the packet and one repeat";
        } else {
            EXPECT_EQ(host.failures, std::vector<std::wstring>{});
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(items[0], (item_t{2, {'C', 'S', 0x00}}));
            EXPECT_EQ(items[1], (item_t{33, bytes_t(32, 0x00)}));
        }
    }
}

} // namespace
