// An IP panel's programming with the I/O layer's own builders installed: its pools carry the
// I/O clear values (0x403A, then 0x403B) and the event-rule list, as the engine runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/panel_catalogue/ip_plant_fixture.hpp"
#include "io_types_fixture.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

namespace {

// Keeps the ids of every pool and lets the real sender pack them for the fake helper.
class pool_ids_t : public net::prog_pool_sender_t {
public:
    void send(net::prog_pool_t& pool, net::programming_helper_t& helper, std::uint32_t max_packet_bytes,
              net::prog_feedback_t* feedback) override
    {
        for (const auto& value : pool.values_)
            ids.push_back(value.id());
        real.send(pool, helper, max_packet_bytes, feedback);
    }
    bool exchange(net::prog_pool_t& pool, net::programming_helper_t& helper, net::packet_t& packet,
                  std::uint32_t timeout_ms) override
    {
        return real.exchange(pool, helper, packet, timeout_ms);
    }

    std::vector<std::uint16_t> ids;
    net::details::pool_sender_t real;
};

class physical_helper_t : public test::fake_helper_t {
public:
    using fake_helper_t::fake_helper_t;
    bool is_physical() const override { return true; }
    void post_to_gui(std::function<void()>) override {}
};

struct ip_panel_io_values : ::testing::Test, io_test::installed_t, ip_plant_test::ip_plant_fixture_t {
    ip_panel_io_values()
    {
        net::set_prog_pool_sender(&log);
        plant::plate_info_t::set_address_hook([](const doc::document_t&, plant::vertex_handle_t) { return std::string(); });
    }
    ~ip_panel_io_values() override
    {
        net::set_prog_pool_sender(previous_sender);
        plant::plate_info_t::set_address_hook(previous_address_hook);
    }
    std::ptrdiff_t first(std::uint16_t id) const
    {
        const auto at = std::find(log.ids.begin(), log.ids.end(), id);
        return at == log.ids.end() ? -1 : at - log.ids.begin();
    }

    net::prog_pool_sender_t* previous_sender = net::get_prog_pool_sender();
    plant::plate_info_t::address_hook_t previous_address_hook = plant::plate_info_t::set_address_hook(nullptr);
    pool_ids_t log;
    // Both pools are sent and the files kept; no connection is made.
    test::restore_t<bool> sftp_send{opt::sftp_send.value, true};
};

TEST_F(ip_panel_io_values, the_master_panel_sends_the_io_clear_values_in_order_and_the_event_rules)
{
    physical_helper_t helper(&document);
    helper.otherwise = test::bytes_t{};
    EXPECT_TRUE(panel(kelvane).program(helper, kelvane));
    ASSERT_GE(first(0x403A), 0) << "the I/O values of the plant's modules";
    ASSERT_GE(first(0x403B), 0);
    EXPECT_LT(first(0x403A), first(0x403B)) << "0x403A clears first";
    EXPECT_GE(first(0x403C), 0) << "the event-rule list";
    EXPECT_GE(first(0x4040), 0) << "the aux table";
}

} // namespace
