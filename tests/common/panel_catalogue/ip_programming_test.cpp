// The programming run of the IP panels of the test plant, through the panel's `program` as the
// engine calls it: the refusals before anything is sent, the two pools (as the pool sender
// packs them for the fake helper), "std-prog", "ac-merge", "sftp-send" and a panel whose
// features could not be read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/user_entries.hpp"
#include "ip_plant_fixture.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/ip_programming.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

namespace ip_programming_test {

namespace fs = std::filesystem;
using plant::vertex_handle_t;
using ids_t = std::vector<std::uint16_t>;

// Ids the stand-in hooks add.
constexpr std::uint16_t aux_header = 0x4040, aux_entry = 41;
constexpr std::uint16_t io_open_a = 0x403B, io_open_b = 0x403A, io_module = 38;
constexpr std::uint16_t rules_header = 0x403C, rule = 60;

// Keeps every pool sent and every packet, and lets the real sender pack and send them.
class ip_pool_log_t : public net::prog_pool_sender_t {
public:
    void send(net::prog_pool_t& pool, net::programming_helper_t& helper, std::uint32_t max_packet_bytes,
              net::prog_feedback_t* feedback) override
    {
        pools.push_back(pool.values_);
        limits.push_back(max_packet_bytes);
        real.send(pool, helper, max_packet_bytes, feedback);
    }
    bool exchange(net::prog_pool_t& pool, net::programming_helper_t& helper, net::packet_t& packet,
                  std::uint32_t timeout_ms) override
    {
        packet_sizes.push_back(packet.size());
        return real.exchange(pool, helper, packet, timeout_ms);
    }

    std::vector<std::vector<net::prog_value_t>> pools;
    std::vector<std::uint32_t> limits;
    std::vector<std::size_t> packet_sizes;
    net::details::pool_sender_t real;
};

// The fake helper, acknowledging every packet, optionally a real device's helper; it counts
// the calls posted to the GUI thread.
class ip_run_helper_t : public test::fake_helper_t {
public:
    ip_run_helper_t(doc::document_t* document, bool physical) : fake_helper_t(document), physical_(physical)
    {
        otherwise = test::bytes_t{};
    }
    bool is_physical() const override { return physical_; }
    void post_to_gui(std::function<void()> call) override { ++posted; }
    int posted = 0;

private:
    bool physical_;
};

ids_t ids_of(const std::vector<net::prog_value_t>& values)
{
    ids_t ids;
    for (const auto& value : values)
        ids.push_back(value.id());
    return ids;
}

std::size_t count_of(const std::vector<net::prog_value_t>& values, std::uint16_t id)
{
    const ids_t ids = ids_of(values);
    return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
}

bool holds_run(const std::vector<net::prog_value_t>& values, const std::vector<net::prog_value_t>& run)
{
    const auto same = [](const net::prog_value_t& a, const net::prog_value_t& b) {
        return a.id() == b.id() && std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    return !run.empty() && std::search(values.begin(), values.end(), run.begin(), run.end(), same) != values.end();
}

struct ip_programming : ::testing::Test, ip_plant_test::ip_plant_fixture_t {
    ip_programming()
    {
        net::set_prog_pool_sender(&log);
        plant::plate_info_t::set_address_hook([this](const doc::document_t&, vertex_handle_t) {
            ++feature_reads;
            return std::string();
        });
    }
    ~ip_programming() override
    {
        net::set_prog_pool_sender(previous_sender);
        plant::plate_info_t::set_address_hook(previous_address_hook);
    }

    // Runs the panel's programming as the engine does; the error text, empty when it answered
    // true.
    std::string run(vertex_handle_t panel_vertex, ip_run_helper_t& helper)
    {
        try {
            EXPECT_TRUE(panel(panel_vertex).program(helper, panel_vertex));
        } catch (const std::exception& error) {
            return error.what();
        }
        return std::string();
    }
    std::size_t pool_packets() const { return log.packet_sizes.size(); }

    net::prog_pool_sender_t* previous_sender = net::get_prog_pool_sender();
    plant::plate_info_t::address_hook_t previous_address_hook = plant::plate_info_t::set_address_hook(nullptr);
    ip_pool_log_t log;
    int feature_reads = 0;

    test::restore_t<bool> sftp_send{opt::sftp_send.value, false};
    test::restore_t<bool> std_prog{opt::std_prog.value, false};
    test::restore_t<bool> ac_merge{opt::ac_merge.value, false};
    lz::scoped_entry<plant::pool_contributor_t> aux_hook{plant::pool_contributors(), plant::pool_contributor::aux_table,
                                                         [](const plant::pool_request_t& request) {
                                                             request.pool->push_back(net::prog_value_t(aux_header));
                                                             request.pool->push_back(net::make_prog_value_u8(aux_entry, 5));
                                                         }};
    lz::scoped_entry<plant::pool_contributor_t> io_hook{plant::pool_contributors(), plant::pool_contributor::io_modules,
                                                        [](const plant::pool_request_t& request) {
                                                            request.pool->push_back(net::prog_value_t(io_open_a));
                                                            request.pool->push_back(net::prog_value_t(io_open_b));
                                                            request.pool->push_back(net::make_prog_value_u8(io_module, 1));
                                                        }};
    lz::scoped_entry<plant::pool_contributor_t> rules_hook{plant::pool_contributors(), plant::pool_contributor::event_rules,
                                                           [](const plant::pool_request_t& request) {
                                                               request.pool->push_back(net::prog_value_t(rules_header));
                                                               request.pool->push_back(net::make_prog_value_u32(rule, 0x00010203));
                                                           }};
};

struct ip_refusal_case_t {
    const char* name;
    std::function<void(ip_plant_test::ip_plant_fixture_t&)> arrange;
    std::string error;
};

struct ip_refusals : ip_programming, ::testing::WithParamInterface<ip_refusal_case_t> {};

TEST_P(ip_refusals, end_the_run_before_anything_is_sent_or_read)
{
    GetParam().arrange(*this);
    ip_run_helper_t helper(&document, true);
    const std::string error = run(kelvane, helper);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_TRUE(log.pools.empty());
    EXPECT_TRUE(helper.sent.empty());
    EXPECT_EQ(helper.posted, 0);
    EXPECT_EQ(feature_reads, 0);
}

INSTANTIATE_TEST_SUITE_P(
    ip_programming, ip_refusals,
    ::testing::Values(
        ip_refusal_case_t{"master_without_serverless",
                          [](ip_plant_test::ip_plant_fixture_t& fx) {
                              auto info = fx.kelvane_info();
                              info.serverless = false;
                              fx.set_features(fx.kelvane, info);
                          },
                          "Plate does not support serverless functionality: plate not up to date."},
        ip_refusal_case_t{"master_with_a_monitor_master_and_no_video_conference",
                          [](ip_plant_test::ip_plant_fixture_t& fx) {
                              auto info = fx.kelvane_info();
                              info.videoconf = false;
                              fx.set_features(fx.kelvane, info);
                              fx.add_kestro_master();
                          },
                          "Plate does not support kestro devices: plate not up to date."},
        ip_refusal_case_t{"a_path_for_an_address",
                          [](ip_plant_test::ip_plant_fixture_t& fx) { fx.panel(fx.kelvane).ip_ = L"../../x"; },
                          "Entrance"},
        ip_refusal_case_t{"an_incomplete_address",
                          [](ip_plant_test::ip_plant_fixture_t& fx) { fx.panel(fx.kelvane).ip_ = L"1.2.3"; },
                          "Entrance"},
        ip_refusal_case_t{"short_numbers_without_the_multiple_short_number_feature",
                          [](ip_plant_test::ip_plant_fixture_t& fx) {
                              auto info = fx.kelvane_info();
                              info.multishortnumber = false;
                              fx.set_features(fx.kelvane, info);
                              fx.panel(fx.kelvane).shortcode_size_ = 3;
                          },
                          "Cannot program short code: plate not up to date."},
        ip_refusal_case_t{"a_key_function_without_the_alphanumeric_codes_feature",
                          [](ip_plant_test::ip_plant_fixture_t& fx) {
                              auto info = fx.kelvane_info();
                              info.alphanumericcodes = false;
                              fx.set_features(fx.kelvane, info);
                              std::vector<plant::pad_plate_key_t*> keys;
                              plant::collect_linked_key_pads(fx.graph(), fx.kelvane, keys);
                              const auto key = std::find_if(keys.begin(), keys.end(),
                                                            [](plant::pad_plate_key_t* k) { return k != nullptr; });
                              ASSERT_NE(key, keys.end());
                              (*key)->key_button_func_ = 1;
                          },
                          "Cannot program buttons configuration: plate not up to date."},
        ip_refusal_case_t{"the_masters_call_server_file_refused",
                          [](ip_plant_test::ip_plant_fixture_t&) {
                              plant::catalogue_services().write_server_database = nullptr;
                          },
                          "Call-server database not available"}),
    [](const ::testing::TestParamInfo<ip_refusal_case_t>& info) { return std::string(info.param.name); });

TEST_F(ip_programming, a_non_master_needs_neither_serverless_nor_video_conference)
{
    add_kestro_master();
    auto info = ip_av_info();
    info.serverless = false;
    info.videoconf = false;
    set_features(ip_av, info);
    ip_run_helper_t helper(&document, false);
    EXPECT_EQ(run(ip_av, helper), "");
    EXPECT_EQ(log.pools.size(), 2u);
}

TEST_F(ip_programming, the_first_pool_carries_the_aux_broadcast_the_aux_table_and_the_door_notification)
{
    panel(ip_av).aux_broadcast_ = true;
    panel(ip_av).notify_ = 0x1234;
    ip_run_helper_t helper(&document, false);
    ASSERT_EQ(run(ip_av, helper), "");
    ASSERT_GE(log.pools.size(), 1u);
    const auto& first = log.pools[0];
    EXPECT_EQ(ids_of(first), (ids_t{plant::ip_aux_broadcast_id, aux_header, aux_entry, plant::ip_door_notify_id}));
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(first[0].begin(), first[0].end()), std::vector<std::uint8_t>{1});
    EXPECT_EQ(std::vector<std::uint8_t>(first[3].begin(), first[3].end()), std::vector<std::uint8_t>{0x34});
    EXPECT_NE(std::find(helper.statuses.begin(), helper.statuses.end(), L"Side gate: 100%"), helper.statuses.end());
}

TEST_F(ip_programming, the_standard_pool_of_each_kind_of_panel)
{
    struct case_t {
        const char* what;
        vertex_handle_t panel;
        bool ac_merge;
        std::size_t rules, io_modules;
        bool merged, whole_plant_users;
    };
    const std::vector<case_t> cases = {
        {"serverless master", kelvane, false, 2, 2, true, true},
        {"serverless master with ac-merge", kelvane, true, 2, 2, false, true},
        {"other panel", ip_av, false, 2, 1, false, false},
    };
    net::prog_pool_t root_users;
    plant::collect_marlo_user_entries(root_users, graph(), root);
    ASSERT_EQ(count_of(root_users.values_, 36), 4u) << "the four users of the plant";
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        log = ip_pool_log_t();
        test::restore_t<bool> merge_option(opt::ac_merge.value, c.ac_merge);
        ip_run_helper_t helper(&document, false);
        ASSERT_EQ(run(c.panel, helper), "");
        ASSERT_EQ(log.pools.size(), 2u);
        const auto& standard = log.pools[1];
        ASSERT_GE(standard.size(), 4u);
        EXPECT_EQ(ids_of(std::vector<net::prog_value_t>(standard.begin(), standard.begin() + 4)),
                  (ids_t{plant::ip_standard_open_id, plant::ip_standard_begin_id, rules_header, rule}));
        EXPECT_EQ(count_of(standard, rules_header), c.rules);
        EXPECT_EQ(count_of(standard, io_open_a), c.io_modules);
        EXPECT_EQ(holds_run(standard, root_users.values_), c.whole_plant_users);
        // The merge reads the device's user list: requests outside the pools.
        EXPECT_EQ(helper.sent.size() > pool_packets(), c.merged)
            << helper.sent.size() << " sends, " << pool_packets() << " pool packets";
        for (std::uint32_t limit : log.limits)
            EXPECT_EQ(limit, 1024u);
        for (std::size_t size : log.packet_sizes)
            EXPECT_LE(size, 1024u);
    }
}

TEST_F(ip_programming, std_prog_sends_only_the_first_pool)
{
    test::restore_t<bool> option(opt::std_prog.value, true);
    ip_run_helper_t helper(&document, false);
    ASSERT_EQ(run(kelvane, helper), "");
    ASSERT_EQ(log.pools.size(), 1u);
    EXPECT_EQ(ids_of(log.pools[0]).front(), plant::ip_aux_broadcast_id);
}

TEST_F(ip_programming, sftp_send_sends_both_pools_keeps_the_files_and_connects_nowhere)
{
    char name[] = "/tmp/ip_programming_XXXXXX";
    const fs::path scratch = ::mkdtemp(name);
    std::optional<std::string> saved;
    if (const char* value = std::getenv("XDG_STATE_HOME"))
        saved = value;
    ::setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
    test::restore_t<bool> option(opt::sftp_send.value, true);

    ip_run_helper_t helper(&document, true);
    const std::string error = run(kelvane, helper);
    const fs::path common = to_utf8(vfs::get_common_config_folder());
    if (saved)
        ::setenv("XDG_STATE_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");

    EXPECT_EQ(error, "");
    EXPECT_EQ(log.pools.size(), 2u);
    EXPECT_EQ(feature_reads, 0) << "the features come from the document's cache";
    EXPECT_EQ(helper.posted, 0) << "no upload, so no upload warnings";
    for (const char* file : {"Sipconf.sql", "Plant.sql", "LPCconf.json", "ZEFRAconf.sql", "ServerPlant.sql",
                             "System.sql", "LocalEventRules.sql"}) {
        struct stat info {};
        EXPECT_EQ(::stat((common / ("127.0.0.1" + std::string(file))).c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

TEST_F(ip_programming, unreadable_features_skip_the_standard_pool_but_not_the_upload)
{
    forget_features(ip_av);
    ip_run_helper_t helper(&document, true);
    const std::string error = run(ip_av, helper);
    EXPECT_EQ(feature_reads, 1) << "the features were asked for";
    ASSERT_EQ(log.pools.size(), 1u) << "no standard programming";
    EXPECT_EQ(helper.posted, 0) << "call mode counts as there: no parallel-calls warning";
    EXPECT_NE(error, "") << "the upload was tried (and has no device to reach)";
}

} // namespace ip_programming_test
