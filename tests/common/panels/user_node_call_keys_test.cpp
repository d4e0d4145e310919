// A unit visited by the connection pass takes call keys on the panels linked to it or to its
// tree ancestors, through the step the panels layer installs; not under an IP user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "panels/install.hpp"
#include "restore.hpp"
#include "walks_fixture.hpp"

namespace {

using plant::vertex_handle_t;

struct unit_keys_case_t {
    const char* name;
    const wchar_t* parent_key;
    std::vector<std::wstring> owners;
};

} // namespace

TEST(user_node_call_keys, a_unit_takes_a_key_on_every_panel_linked_above_it_unless_under_an_ip_user)
{
    const unit_keys_case_t cases[] = {
        {"under a users group", L"users", {L"Flat", L"-", L"Flat"}},
        {"under an ip user", L"user-ip", {L"-", L"-", L"-"}},
    };
    test::restore_t services(plant::node_services());
    plant::install_panels();
    for (const unit_keys_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        test::test_document_t document;
        test::doc_builder_t build(document);
        walks_test::tree_pads_t<test::doc_builder_t> tree(build);
        test::test_type_t plate_type(L"plate_plim_a", doc::system_kind_plim), parent_type(c.parent_key, 0),
            unit_type(L"user_marlo", 0);
        std::vector<vertex_handle_t> keys;
        // Two panels with two keys each; the first linked to the group, the second to the unit.
        std::vector<vertex_handle_t> panels;
        for (const wchar_t* name : {L"First", L"Second"}) {
            const vertex_handle_t panel = build.device(name, &plate_type);
            build.pad(panel, plant::user_group_e);
            const vertex_handle_t module = build.node(L"Module", nullptr);
            build.attach(module, build.pad(panel, plant::module_buttons_e));
            walks_test::add_call_keys(document.plant_, module, {1, 1}, keys);
            panels.push_back(panel);
        }
        const vertex_handle_t group = build.node(L"Group", &parent_type);
        const vertex_handle_t unit = tree.hang(
            document.plant_.add_vertex(boost::make_shared<plant::node_user_marlo_t>(L"Flat", &unit_type)), group);
        build.attach(group, document.plant_.find_pad(panels[0], plant::user_group_e));
        build.attach(unit, document.plant_.find_pad(panels[1], plant::user_group_e));

        dynamic_cast<plant::node_named_t&>(document.plant_.data(unit)).on_inserted(document, unit);
        document.end_transaction(document, true, true);
        EXPECT_EQ(walks_test::key_owners(document.plant_, keys), c.owners);
    }
}
