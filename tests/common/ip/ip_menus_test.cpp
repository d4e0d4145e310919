// The device menus of Ossel gateways and call servers: "Save backup" with a debug level, bound
// to the gateway's address of the moment, posted to the HTTP test server; "Console" on the
// call server.
#include "ip/ip_menus.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/document.hpp"
#include "core/root_node.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_plant_backup.hpp"
#include "ip_fixture.hpp"
#include "link/http_test_server.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

namespace ip_menus_test {

using plant::vertex_handle_t;

struct ip_menus : ip_test::ip_fixture_t {
    ip_menus() { test::use_as_gateway_http(server); }

    template <class Node>
    vertex_handle_t add(const std::wstring& key, const std::wstring& name)
    {
        auto node = boost::make_shared<Node>();
        node->type_name_ = key;
        node->name_ = name;
        node->identifier_ = L"300001";
        return ip_test::hang(document->plant_, plant::find_root_node(document->plant_), plant::ipplant_e, node);
    }
    std::vector<plant::node_menu_item_t> menu(vertex_handle_t vertex)
    {
        std::vector<plant::node_menu_item_t> items;
        dynamic_cast<plant::node_named_t&>(document->plant_.data(vertex)).fill_context_menu(*document, items, vertex);
        return items;
    }
    static std::vector<std::wstring> captions(const std::vector<plant::node_menu_item_t>& items)
    {
        std::vector<std::wstring> out;
        for (const auto& item : items)
            out.push_back(item.caption);
        return out;
    }

    test::http_test_server_t server;
    std::unique_ptr<doc::document_t> document{doc::make_document_ossel(false)};
    test::restore_t<int> level{opt::debug_level.value};
};

TEST_F(ip_menus, the_gateway_saves_its_backup_only_with_a_debug_level_to_the_address_it_had)
{
    const vertex_handle_t gateway = add<plant::node_ossel_t>(L"block_ossel", L"G1");
    auto& node = ip_test::node_at<plant::node_ossel_t>(*document, gateway);
    node.ip_ = L"127.0.0.1";

    opt::debug_level.value = 0;
    auto items = captions(menu(gateway));
    EXPECT_EQ(std::find(items.begin(), items.end(), L"Save backup"), items.end());

    opt::debug_level.value = 1;
    const auto entries = menu(gateway);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().caption, L"Save backup");
    EXPECT_EQ(entries.back().image, L"");
    ASSERT_TRUE(entries.back().action);
    // The address changed after the menu was built: the backup still goes to the first one.
    node.ip_ = L"10.255.255.1";
    entries.back().action();
    ASSERT_TRUE(server.has_file("plant.bak"));
    std::unique_ptr<doc::document_t> read = net::read_plant_backup_text(server.file("plant.bak"));
    EXPECT_EQ(typeid(*read), typeid(doc::document_ossel_t));
    EXPECT_TRUE(env.messages().empty());

    // A refused upload is said.
    server.set_mode(test::http_test_server_t::mode_e::not_found_e);
    node.ip_ = L"127.0.0.1";
    menu(gateway).back().action();
    ASSERT_EQ(env.messages().size(), 1u);
}

TEST_F(ip_menus, the_call_server_ends_with_the_console)
{
    const vertex_handle_t server_vertex = add<plant::node_server_t>(L"server_sip", L"S1");
    for (const int debug : {0, 1}) {
        opt::debug_level.value = debug;
        const auto entries = menu(server_vertex);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().caption, L"Console");
        EXPECT_EQ(entries.back().image, L"console.png");
        EXPECT_TRUE(entries.back().action);
        const auto names = captions(entries);
        EXPECT_EQ(std::count(names.begin(), names.end(), L"Save backup"), 0);
    }
    // Installing again adds nothing twice.
    plant::install_ip_menus();
    const auto names = captions(menu(server_vertex));
    EXPECT_EQ(std::count(names.begin(), names.end(), L"Console"), 1);
}

} // namespace ip_menus_test
