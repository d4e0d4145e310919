// The contributors to a panel's programming: a step runs those it takes in the order the
// catalogue declares, whatever the order in which the families registered them, and notes a
// missing one as left out at its place.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "builders_fixture.hpp"
#include "core/categories.hpp"
#include "devtypes/prog_value.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "programming/fake_helper.hpp"
#include "support/restore.hpp"

namespace pool_contributors_test {

using plant::pool_contributor_t;
using plant::pool_request_t;
using plant::pool_step_e;
using plant::vertex_handle_t;
namespace id = plant::pool_contributor;

struct pool_contributors_fixture : ::testing::Test {
    // A contributor that writes one value with that number, and records the panel it was asked for.
    pool_contributor_t writes(std::uint16_t value)
    {
        return [this, value](const pool_request_t& request) {
            asked.push_back(request.panel);
            request.pool->push_back(net::prog_value_t(value));
        };
    }
    std::vector<std::uint16_t> run(pool_step_e step, std::vector<std::wstring>* left_out = nullptr)
    {
        test::fake_helper_t helper(&fx.document);
        net::prog_pool_t pool;
        plant::contribute(step, helper, panel, pool);
        if (left_out)
            *left_out = helper.left_out;
        std::vector<std::uint16_t> ids;
        for (const net::prog_value_t& value : pool.values_)
            ids.push_back(value.id());
        return ids;
    }

    test::restore_t<plant::pool_contributors_t> saved{plant::pool_contributors()};
    builders_test::builders_fixture_t fx;
    vertex_handle_t panel = fx.document.add_vertex(boost::make_shared<plant::node_named_t>(L"Panel", nullptr));
    std::vector<vertex_handle_t> asked;
};

TEST_F(pool_contributors_fixture, a_step_runs_its_contributors_in_the_declared_order_not_the_registration_order)
{
    plant::pool_contributors().clear();
    // The input/output modules' family registers before the event rules'.
    plant::pool_contributors().add(id::io_modules, writes(2));
    plant::pool_contributors().add(id::aux_table, writes(9));
    plant::pool_contributors().add(id::event_rules, writes(1));
    EXPECT_EQ(run(pool_step_e::ip_plant_rules), (std::vector<std::uint16_t>{1, 2}));
    // Each of the other steps runs its own contributor only, for the panel programmed.
    EXPECT_EQ(run(pool_step_e::ip_panel_rules), (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(run(pool_step_e::plant_io_modules), (std::vector<std::uint16_t>{2}));
    EXPECT_EQ(run(pool_step_e::ip_first_pool), (std::vector<std::uint16_t>{9}));
    EXPECT_EQ(asked, std::vector<vertex_handle_t>(5, panel));
}

TEST_F(pool_contributors_fixture, a_contributor_no_family_registered_is_noted_as_left_out_in_its_place)
{
    plant::pool_contributors().clear();
    std::vector<std::wstring> left_out;
    EXPECT_TRUE(run(pool_step_e::ip_plant_rules, &left_out).empty());
    EXPECT_EQ(left_out, (std::vector<std::wstring>{L"Event rules", L"I/O modules"}));
    plant::pool_contributors().add(id::io_modules, writes(2));
    EXPECT_EQ(run(pool_step_e::ip_plant_rules, &left_out), (std::vector<std::uint16_t>{2}));
    EXPECT_EQ(left_out, (std::vector<std::wstring>{L"Event rules"}));
    // Access codes and display modules are noted only where the panel has them.
    EXPECT_TRUE(run(pool_step_e::access_codes, &left_out).empty());
    EXPECT_TRUE(run(pool_step_e::display_modules, &left_out).empty());
    EXPECT_TRUE(left_out.empty());
    fx.hang(panel, plant::code_input_e, boost::make_shared<plant::node_named_t>(L"Code", nullptr));
    fx.hang(panel, plant::module_dy_e, boost::make_shared<plant::node_named_t>(L"Display", nullptr));
    run(pool_step_e::access_codes, &left_out);
    EXPECT_EQ(left_out, (std::vector<std::wstring>{L"Access codes"}));
    run(pool_step_e::display_modules, &left_out);
    EXPECT_EQ(left_out, (std::vector<std::wstring>{L"Display modules"}));
}

} // namespace pool_contributors_test
