// Reading a new GSM plant from its bus: the device search and placement, then the rebuild
// window over the device emulator (the address of every physical node asked by its
// identifier, its settings read back through a stand-in device class), the one undo step,
// the devices not read, Cancel, a link without identification and a placement failure.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/core/doc_fixture.hpp"
#include "common/core/plant_compare.hpp"
#include "common/shell/main_window_fixture.hpp"
#include "core/device_type.hpp"
#include "core/document_gsm.hpp"
#include "core/nodes.hpp"
#include "core/plant_types.hpp"
#include "discovery/gsm_rebuild.hpp"
#include "discovery/install.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "programming/programming_helper_imp.hpp"

namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;
using bytes_t = std::vector<std::uint8_t>;

// The emulated block at the end of the link.
constexpr std::uint32_t rebuild_block_address = 0x020001;

// ---- stand-in device classes -----------------------------------------------------------------------

// A device that reads settings 0 and 1 back: request 52 k, answer 53 k v (the emulator's bus
// nodes answer so).
class rebuild_reader_node_t : public plant::node_physical_t {
public:
    using node_physical_t::node_physical_t;
    vertex_data_t* clone() const override { return new rebuild_reader_node_t(*this); }
    bool after_programming(net::programming_helper_t& helper, plant::vertex_handle_t) override
    {
        bytes_t read;
        for (std::uint8_t k = 0; k < 2; ++k) {
            net::packet_t request;
            request.push_back(emu::bus_read::request);
            request.push_back(k);
            helper.send(request);
            net::packet_istream_t reply = net::receive(helper, wait_ms.load());
            if (reply.remaining() != 3 || reply.read_u8() != emu::bus_read::answer || reply.read_u8() != k)
                throw std::runtime_error("unexpected answer");
            read.push_back(reply.read_u8());
        }
        settings = read;
        return true;
    }

    bytes_t settings;
    static inline std::atomic<std::uint32_t> wait_ms{1000};
};

// "block_plim" with a pad for the readers, hung on the plant's Plim-plant pad.
class rebuild_block_type_t : public test::test_type_t {
public:
    rebuild_block_type_t() : test::test_type_t(L"block_plim", doc::system_kind_plim, nullptr, L"Rebuild block") {}
    static doc::device_type_info_t* instance()
    {
        static rebuild_block_type_t type;
        return &type;
    }
    int get_product_code() const override { return 2; }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        auto node = boost::make_shared<plant::node_physical_t>(init.name, this, init.identifier);
        node->add_attach_category(plant::plimplant_e);
        const plant::vertex_handle_t vertex = document.add_vertex(node);
        const plant::vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplates_e, 16));
        document.add_edge(vertex, pad, 0, plant::own_pad_color_e);
        return vertex;
    }
};

class rebuild_reader_type_t : public test::test_type_t {
public:
    rebuild_reader_type_t()
        : test::test_type_t(L"rebuild_reader", doc::system_kind_plim, nullptr, L"Rebuild reader")
    {
    }
    static doc::device_type_info_t* instance()
    {
        static rebuild_reader_type_t type;
        return &type;
    }
    int get_product_code() const override { return 0x3C; }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        return document.add_vertex(make(init.name, init.identifier));
    }
    boost::shared_ptr<rebuild_reader_node_t> make(const std::wstring& name, const std::wstring& identifier)
    {
        auto node = boost::make_shared<rebuild_reader_node_t>(name, this, identifier);
        node->add_attach_category(plant::plimplates_e);
        return node;
    }
};

// The waits of the rebuild on the machine's clock, each noted with its length and whether it
// was answered.
class rebuild_clock_t : public net::details::programming_clock_t {
public:
    struct wait_t {
        std::uint64_t length_ms;
        bool answered;
    };

    std::uint64_t now_ms() override { return steady().now_ms(); }
    void sleep_ms(std::uint32_t ms) override { steady().sleep_ms(ms); }
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override
    {
        const std::uint64_t start = now_ms();
        const bool answered = steady().wait_until(lock, condition, deadline_ms, ready);
        std::lock_guard notes(mutex_);
        waits_.push_back({deadline_ms > start ? deadline_ms - start : 0, answered});
        return answered;
    }
    std::vector<wait_t> waits() const
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    // Lengths of the waits that ran out (rounded to 100 ms, the scheduler's slack).
    std::vector<std::uint64_t> timeouts() const
    {
        std::vector<std::uint64_t> out;
        for (const wait_t& w : waits())
            if (!w.answered)
                out.push_back((w.length_ms + 50) / 100 * 100);
        return out;
    }

private:
    static net::details::programming_clock_t& steady() { return net::details::steady_programming_clock(); }
    mutable std::mutex mutex_;
    std::vector<wait_t> waits_;
};

// ---- the fixture ---------------------------------------------------------------------------------

class gsm_rebuild_test : public shell_test::main_window_fixture {
protected:
    void SetUp() override
    {
        main_window_fixture::SetUp();
        env_->set_modal_timeout(std::chrono::seconds(30));
        auto& registry = doc::device_type_registry();
        saved_registry_ = registry;
        // Ahead of the search tests' stand-ins of the same key and product code.
        registry.insert(registry.begin(), doc::device_type_entry_t{L"block_plim", &rebuild_block_type_t::instance});
        registry.insert(registry.begin(), doc::device_type_entry_t{L"rebuild_reader", &rebuild_reader_type_t::instance});
        saved_services_ = doc::family_services();
        doc::family_services().configured_port = [this] { return std::wstring(port_.begin(), port_.end()); };
        doc::family_services().make_device_protocol = [](const std::wstring& port) {
            return net::make_device_protocol(port);
        };
        start();
        fresh_run();
    }

    void TearDown() override
    {
        document_.reset();
        emulator_.reset();
        doc::family_services() = saved_services_;
        doc::device_type_registry() = saved_registry_;
        main_window_fixture::TearDown();
    }

    // A new plant, bus and clock (the main window stays; its status text is cleared).
    void fresh_run()
    {
        document_.reset();
        emulator_.reset();
        emulator_ = std::make_unique<emu::emulator_t>();
        clock_ = std::make_unique<rebuild_clock_t>();
        {
            std::lock_guard lock(queries_mutex_);
            queries_.clear();
            reads_ = 0;
        }
        frame_->status_bar->texts.clear();
        rebuild_reader_node_t::wait_ms = 1000;
        // Notes the address queries and the settings reads that reach the bus.
        emulator_->add_responder([this](const net::packet_t& p, std::vector<net::packet_t>&) {
            std::lock_guard lock(queries_mutex_);
            if (p.size() == 13 && p[0] == 0x00 && p[5] == 0x10)
                queries_.push_back(p[6] | p[7] << 8 | p[8] << 16);
            if (p.size() == 13 && p[0] == 0x01 && p[5] == 0x0E && p[11] == emu::bus_read::request)
                ++reads_;
            return false;
        });
        EXPECT_EQ(emulator_->command("id " + std::to_string(rebuild_block_address)), "ok");
        document_.reset(static_cast<doc::document_gsm_t*>(doc::document_gsm_t::create(false)));
    }

    // The devices a search finds (the block first) and how the bus answers.
    void set_bus(const std::string& detected, const std::vector<std::string>& nodes)
    {
        ASSERT_EQ(emulator_->command("detect-devices " + detected), "ok");
        for (const std::string& node : nodes)
            ASSERT_EQ(emulator_->command(node), "ok") << node;
        port_ = emulator_->open_pty();
    }

    bool wait(const std::function<bool()>& done) { return env_->pump_until(done, std::chrono::seconds(20)); }

    // The search window: "Stop" once `count` devices are listed; then `after` (before the
    // rebuild window connects).
    void stop_search_at(int count, std::function<void()> after = {})
    {
        env_->on_modal([this, count, after](window_t& w) {
            ASSERT_TRUE(wait([&] { return !w.list_at(0).get_item_text(count - 1, 1).empty(); })) << w.describe();
            EXPECT_TRUE(w.button(L"Stop").click());
            if (after)
                after();
        });
    }

    // What the rebuild window showed.
    struct seen_t {
        std::vector<int> gauge;
        bool shown = false;
    };

    // The rebuild window: `play` acts as the user; without it the window is left to close by
    // itself.
    seen_t run_rebuild(std::function<void(window_t&)> play = {})
    {
        seen_t seen;
        env_->on_modal([&](window_t& w) {
            seen.shown = true;
            if (play)
                play(w);
            EXPECT_TRUE(wait([&] { return w.is_ended(); })) << w.describe();
            auto progress = w.widgets_of(widget_kind_e::progress_e);
            if (!progress.empty())
                seen.gauge = dynamic_cast<gui::headless::fake_progress_t*>(progress.front())->history_;
        });
        net::rebuild_gsm_plant(*document_, *clock_);
        env_->pump();
        return seen;
    }

    std::wstring status_message() const
    {
        auto pos = frame_->status_bar->texts.find(1);
        return pos == frame_->status_bar->texts.end() ? std::wstring() : pos->second;
    }
    std::vector<std::uint32_t> queries() const
    {
        std::lock_guard lock(queries_mutex_);
        return queries_;
    }
    int reads() const
    {
        std::lock_guard lock(queries_mutex_);
        return reads_;
    }

    plant::node_physical_t* node(const std::wstring& identifier) const
    {
        const plant::plant_t& plant = document_->plant_;
        plant::node_physical_t* found = nullptr;
        plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
            auto* physical = dynamic_cast<plant::node_physical_t*>(&plant.data(v));
            if (physical && physical->get_identifier() == identifier)
                found = physical;
        });
        return found;
    }
    // Identifier -> address and settings read, of every reader.
    std::map<std::wstring, std::pair<std::uint32_t, bytes_t>> readers() const
    {
        std::map<std::wstring, std::pair<std::uint32_t, bytes_t>> out;
        const plant::plant_t& plant = document_->plant_;
        plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
            if (auto* reader = dynamic_cast<rebuild_reader_node_t*>(&plant.data(v)))
                out[reader->get_identifier()] = {reader->get_address(), reader->settings};
        });
        return out;
    }

    std::unique_ptr<emu::emulator_t> emulator_;
    std::string port_;
    std::unique_ptr<doc::document_gsm_t> document_;
    std::unique_ptr<rebuild_clock_t> clock_;
    mutable std::mutex queries_mutex_;
    std::vector<std::uint32_t> queries_;
    int reads_ = 0;

private:
    std::vector<doc::device_type_entry_t> saved_registry_;
    doc::family_services_t saved_services_;
};

const char rebuild_detected[] = "plim:020001 plim:3C0011 plim:3C0022";
const char rebuild_block_node[] = "bus-node 020001 0x00100000";

// ---- the tests --------------------------------------------------------------------------------------

TEST_F(gsm_rebuild_test, every_device_answers_two_steps_a_node_then_the_window_closes_and_one_undo_takes_it_all)
{
    set_bus(rebuild_detected, {rebuild_block_node, "bus-node 3C0011 0x00110000 values 0A0B",
                               "bus-node 3C0022 0x00120000 values 0C0D"});
    const auto before = test::take_snapshot(document_->plant_);
    stop_search_at(3);
    const seen_t seen = run_rebuild();

    EXPECT_EQ(env_->timeouts(), 0) << "the window closed by itself";
    EXPECT_EQ(queries(), (std::vector<std::uint32_t>{0x020001, 0x3C0011, 0x3C0022}));
    const std::map<std::wstring, std::pair<std::uint32_t, bytes_t>> expected{
        {L"3C0011", {0x00110000, {0x0A, 0x0B}}}, {L"3C0022", {0x00120000, {0x0C, 0x0D}}}};
    EXPECT_EQ(readers(), expected);
    ASSERT_NE(node(L"020001"), nullptr);
    EXPECT_EQ(node(L"020001")->get_address(), 0x00100000u);
    // One gauge report after queueing and one after each of the six steps, the last with
    // nothing left.
    ASSERT_EQ(seen.gauge.size(), 7u);
    EXPECT_EQ(seen.gauge.back(), 0);
    EXPECT_LE(seen.gauge.front(), 5);
    EXPECT_EQ(status_message(), L"");
    EXPECT_FALSE(document_->has_open_transaction());

    ASSERT_EQ(document_->get_undo_list().size(), 1u);
    document_->undo(*document_);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(document_->plant_)));
}

TEST_F(gsm_rebuild_test, devices_that_do_not_answer_keep_their_address_or_settings)
{
    struct case_t {
        const char* name;
        std::vector<std::string> bus;
        bool node_without_identifier;
        std::vector<std::uint32_t> queries;
        std::map<std::wstring, std::pair<std::uint32_t, bytes_t>> readers;
        std::vector<std::uint64_t> timeouts;
        std::wstring status;
    };
    const case_t cases[] = {
        {"silent_to_the_address_query_is_read_at_its_old_address",
         {rebuild_block_node, "bus-node 3C0011 0x105 values 0A0B quiet-address", "bus-node 3C0022 0x00120000 values 0C0D"},
         false,
         {0x020001, 0x3C0011, 0x3C0022},
         {{L"3C0011", {0, {0x0A, 0x0B}}}, {L"3C0022", {0x00120000, {0x0C, 0x0D}}}},
         {500},
         L""},
        {"silent_to_its_reads_is_unchanged_and_named",
         {rebuild_block_node, "bus-node 3C0011 0x00110000 values 0A0B", "bus-node 3C0022 0x00120000 values 0C0D quiet-reads"},
         false,
         {0x020001, 0x3C0011, 0x3C0022},
         {{L"3C0011", {0x00110000, {0x0A, 0x0B}}}, {L"3C0022", {0x00120000, {}}}},
         {300},
         L"Devices not read: Rebuild reader"},
        {"a_node_without_identifier_is_asked_as_0",
         {rebuild_block_node, "bus-node 000000 0x00130000 values 0506", "bus-node 3C0011 0x00110000 values 0A0B",
          "bus-node 3C0022 0x00120000 values 0C0D"},
         true,
         {0, 0x020001, 0x3C0011, 0x3C0022},
         {{L"", {0x00130000, {0x05, 0x06}}}, {L"3C0011", {0x00110000, {0x0A, 0x0B}}}, {L"3C0022", {0x00120000, {0x0C, 0x0D}}}},
         {},
         L""},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_run();
        rebuild_reader_node_t::wait_ms = 300;
        if (c.node_without_identifier) {
            // A device of the plant before the search, not yet identified.
            auto* type = dynamic_cast<rebuild_reader_type_t*>(rebuild_reader_type_t::instance());
            document_->plant_.add_vertex(type->make(L"Unknown reader", L""));
        }
        set_bus(rebuild_detected, c.bus);
        stop_search_at(3);
        run_rebuild();
        EXPECT_EQ(queries(), c.queries);
        EXPECT_EQ(readers(), c.readers);
        EXPECT_EQ(clock_->timeouts(), c.timeouts);
        EXPECT_EQ(status_message(), c.status);
        EXPECT_EQ(document_->get_undo_list().size(), 1u);
    }
}

TEST_F(gsm_rebuild_test, cancel_during_a_read_ends_its_wait_drops_the_rest_and_commits_what_was_read)
{
    rebuild_reader_node_t::wait_ms = 60000;
    set_bus("plim:020001 plim:3C0011 plim:3C0022 plim:3C0033",
            {rebuild_block_node, "bus-node 3C0011 0x00110000 values 0A0B",
             "bus-node 3C0022 0x00120000 values 0C0D quiet-reads", "bus-node 3C0033 0x00130000 values 0E0F"});
    stop_search_at(4);
    run_rebuild([&](window_t& w) {
        // The third device's read is under way: its first request reached the bus.
        ASSERT_TRUE(wait([&] { return reads() == 3; }));
        EXPECT_EQ(w.button_at(0).text(), L"Cancel");
        EXPECT_TRUE(w.button_at(0).click());
    });
    EXPECT_TRUE(clock_->timeouts().empty()) << "Cancel ends the reply wait";
    EXPECT_EQ(queries(), (std::vector<std::uint32_t>{0x020001, 0x3C0011, 0x3C0022})) << "no step after the press";
    const std::map<std::wstring, std::pair<std::uint32_t, bytes_t>> expected{
        {L"3C0011", {0x00110000, {0x0A, 0x0B}}}, {L"3C0022", {0x00120000, {}}}, {L"3C0033", {0, {}}}};
    EXPECT_EQ(readers(), expected);
    EXPECT_EQ(status_message(), L"Devices not read: Rebuild reader");
    ASSERT_EQ(document_->get_undo_list().size(), 1u);
    EXPECT_FALSE(document_->has_open_transaction());
}

TEST_F(gsm_rebuild_test, no_identification_shows_cannot_connect_and_close_commits_the_placement)
{
    set_bus(rebuild_detected, {rebuild_block_node});
    const auto before = test::take_snapshot(document_->plant_);
    // The link falls silent once the search has ended.
    stop_search_at(3, [this] { EXPECT_EQ(emulator_->command("silent on"), "ok"); });
    std::wstring status;
    std::wstring button;
    run_rebuild([&](window_t& w) {
        auto timers = w.widgets_of(widget_kind_e::timer_e);
        ASSERT_EQ(timers.size(), 1u);
        auto* timer = dynamic_cast<gui::headless::fake_timer_t*>(timers.back());
        EXPECT_EQ(timer->interval_, net::rebuild::connect_timeout_ms);
        timer->tick();
        env_->pump();
        status = w.label_at(0).text();
        button = w.button_at(0).text();
        EXPECT_TRUE(w.button_at(0).click());
    });
    EXPECT_EQ(status.rfind(L"Cannot connect to plant", 0), 0u) << to_utf8(status);
    EXPECT_EQ(button, L"Close");
    EXPECT_TRUE(queries().empty());
    EXPECT_EQ(readers().size(), 2u);
    ASSERT_NE(node(L"020001"), nullptr);
    ASSERT_EQ(document_->get_undo_list().size(), 1u);
    EXPECT_FALSE(document_->has_open_transaction());
    document_->undo(*document_);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(document_->plant_)));
}

TEST_F(gsm_rebuild_test, a_placement_failure_commits_what_was_placed_then_says_why)
{
    // The plant's Plim-plant pad already holds a device: the block cannot be hung on it.
    plant::plant_t& plant = document_->plant_;
    const plant::vertex_handle_t root = plant.find_vertex(1);
    const plant::vertex_handle_t taken = plant.add_vertex(boost::make_shared<plant::node_physical_t>(
        L"Old block", rebuild_block_type_t::instance(), L"0A0000"));
    plant.add_edge(plant.find_pad(root, plant::plimplant_e), taken, 0, plant::attach_color_e);
    const auto before = test::take_snapshot(plant);
    const std::size_t vertices = plant.num_vertices();

    set_bus(rebuild_detected, {rebuild_block_node});
    stop_search_at(3);
    const seen_t seen = run_rebuild();
    EXPECT_FALSE(seen.shown) << "no rebuild window after a failed placement";
    EXPECT_EQ(status_message(), L"Cannot find plant TL08 device");
    EXPECT_GT(plant.num_vertices(), vertices) << "the devices made so far stay";
    ASSERT_EQ(document_->get_undo_list().size(), 1u);
    EXPECT_FALSE(document_->has_open_transaction());
    document_->undo(*document_);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(plant)));
}

TEST_F(gsm_rebuild_test, reading_a_gsm_plant_from_its_bus_goes_through_the_installed_service)
{
    plant::install_discovery();
    set_bus(rebuild_detected, {rebuild_block_node});
    bool searched = false;
    env_->on_modal([&](window_t& w) {
        searched = true;
        EXPECT_TRUE(w.button(L"Cancel").click());
    });
    const auto before = test::take_snapshot(document_->plant_);
    document_->reload_from_devices();
    EXPECT_TRUE(searched);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(document_->plant_)));
    EXPECT_TRUE(document_->get_undo_list().empty());
}

TEST(bus_nodes_emulator, command_lines_refused_or_taken)
{
    const std::pair<const char*, bool> lines[] = {
        {"bus-node 3C0011 0x00110000 values 0A0B quiet-reads quiet-address", true},
        {"bus-node 3C0011 4096", true},
        {"bus-nodes clear", true},
        {"bus-node 3C0011", false},
        {"bus-node 1234567 5", false},
        {"bus-node 3C0011 5 values 0", false},
        {"bus-node 3C0011 5 loud", false},
        {"bus-nodes", false},
    };
    emu::emulator_t emulator;
    for (const auto& [line, taken] : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(emulator.command(line) == "ok", taken) << emulator.command(line);
    }
}

} // namespace
