// The four IP documents: their plant types, default roots, file filter and records (saved,
// reloaded and saved to the same bytes), the multi-server replacement after a load, and the
// device chooser on the tool bar.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/address_ranges.hpp"
#include "core/document_file.hpp"
#include "core/document_upgrade.hpp"
#include "core/graph_queries.hpp"
#include "core/plant_types.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_operations.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"
#include "support/restore.hpp"

using namespace ip_test;
using pads_t = std::vector<std::pair<int, std::uint32_t>>;

namespace {

struct ip_documents : ip_fixture_t {};

std::unique_ptr<doc::document_t> make(doc::document_factory_t factory)
{
    return std::unique_ptr<doc::document_t>(factory(false));
}

vertex_handle_t root_of(doc::document_t& document) { return plant::find_root_node(document.plant_); }

TEST_F(ip_documents, plant_types_take_their_places_with_their_records)
{
    const struct {
        int place;
        doc::document_factory_t factory;
        const wchar_t* title;
        const wchar_t* subtitle;
        const wchar_t* picture;
    } cases[] = {
        {doc::place_ossel_e, doc::make_document_ossel, L"Zefra/LAN plant", L"Ossel/LAN", L"ossel.png"},
        {doc::place_ossel_kit_e, doc::make_document_ossel_kit, L"Zefra/Kit plant", L"Ossel/Kit", L"ossel.png"},
        {doc::place_wan_e, doc::make_document_wan, L"Zefra Multi server", L"Ossel/SRV", L"server.png"},
        {doc::place_plate_serverless_e, doc::make_document_plate_serverless, L"Plate IP serverless",
         L"Serverless plate", L"plateip.png"},
    };
    const auto& types = doc::document_types();
    ASSERT_EQ(types.size(), 9u);
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.title));
        const doc::document_type_t& type = types[c.place - 1];
        EXPECT_EQ(type.factory, c.factory);
        EXPECT_EQ(std::wstring(type.title), c.title);
        EXPECT_EQ(std::wstring(type.subtitle), c.subtitle);
        EXPECT_EQ(std::wstring(type.picture), c.picture);
        EXPECT_EQ(std::wstring(type.icon), L"icon_1zefra");
        EXPECT_EQ(std::wstring(type.extension), L".quor-zefra");
        std::unique_ptr<doc::document_t> document = make(c.factory);
        EXPECT_EQ(document->get_system_title(), c.title);
        // Every kind offers the LAN plant's entry in the file dialogs.
        EXPECT_EQ(document->get_file_filter().rfind(L"Zefra/LAN plant files (*.quor-zefra)|*.quor-zefra|", 0), 0u);
        EXPECT_TRUE(doc::is_ip_document(*document));
        EXPECT_EQ(plant::is_kit_document(*document), c.factory == doc::make_document_ossel_kit);
        EXPECT_EQ(doc::document_offers_block_ossel(*document), c.factory != doc::make_document_plate_serverless);
    }
    // Without a restore service "Reload from" says that it cannot run; with one, the document it
    // read, whatever its class, in the mode of the kind.
    {
        test::restore_t without(doc::ip_document_services().restore_plant, nullptr);
        EXPECT_THROW(delete doc::make_document_wan(true), doc::document_exception_t);
    }
    std::vector<int> modes;
    test::restore_t restore(doc::ip_document_services().restore_plant, [&modes](int mode) -> doc::document_t* {
        modes.push_back(mode);
        return mode == 1 ? doc::make_document_ossel_kit(false) : nullptr;
    });
    EXPECT_EQ(doc::make_document_ossel(true), nullptr);
    EXPECT_EQ(doc::make_document_ossel_kit(true), nullptr);
    EXPECT_EQ(doc::make_document_plate_serverless(true), nullptr);
    std::unique_ptr<doc::document_t> reloaded(doc::make_document_wan(true));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(typeid(*reloaded), typeid(doc::document_ossel_kit_t));
    EXPECT_EQ(modes, (std::vector<int>{0, 0, 2, 1}));
    EXPECT_EQ(doc::find_device_plant_type(L"Zefra/Kit")->factory, doc::make_document_ossel_kit);
}

TEST_F(ip_documents, default_roots_hold_the_pads_of_their_kind)
{
    const pads_t common = {{plant::cvgroup_e, 16}, {plant::fastel_transl_e, 1}};
    const struct {
        doc::document_factory_t factory;
        pads_t own;
    } cases[] = {
        {doc::make_document_ossel, {{plant::ipplant_e, 207}, {plant::block_ip_e, 16}, {plant::plateip_e, 64}}},
        {doc::make_document_ossel_kit, {{plant::ipplant_e, 1}}},
        {doc::make_document_wan, {{plant::server_sip_e, 16}}},
        {doc::make_document_plate_serverless, {{plant::ipplant_e, 20}, {plant::block_ip_e, 4}, {plant::plateip_e, 64}}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<doc::document_t> document = make(c.factory);
        SCOPED_TRACE(to_utf8(document->get_system_title()));
        const vertex_handle_t root = root_of(*document);
        ASSERT_TRUE(root);
        pads_t expected = c.own;
        expected.insert(expected.end(), common.begin(), common.end());
        pads_t plain, addresses;
        for (const auto& pad : own_pads(document->plant_, root))
            (pad.first < 0 ? addresses : plain).push_back(pad);
        EXPECT_EQ(plain, expected);
        // The address pads are those the upgrade's "devroot" set-up asks for: it finds nothing to
        // correct (and the first category holds three pads where no Ossel block is offered).
        ASSERT_FALSE(addresses.empty());
        doc::upgrade_rule_t rule{};
        ASSERT_TRUE(doc::find_upgrade_rule(L"devroot", rule));
        EXPECT_FALSE(doc::clean_allocators(*document, root, rule.address));
        const auto first_category = std::count(addresses.begin(), addresses.end(), std::pair<int, std::uint32_t>{-1, 16});
        EXPECT_EQ(first_category, doc::document_offers_block_ossel(*document) ? 1 : 0);
        const auto& root_node = dynamic_cast<const plant::node_named_t&>(document->plant_.data(root));
        EXPECT_EQ(root_node.get_name(), document->get_system_title());
        EXPECT_EQ(root_node.get_type_name(), L"devroot");
        for (int category : {plant::user_group_e, plant::user_visible_e, plant::selfact_e, plant::badge_reader_e})
            EXPECT_TRUE(root_node.attach_categories().test(category)) << category;
        EXPECT_TRUE(document->get_undo_list().empty());
        EXPECT_FALSE(document->get_open_transaction());
    }
}

// A plant with a call server (an addressable node of type "server_sip" at the first
// address of the call servers' category) hung below the root on its own pad.
vertex_handle_t add_server(doc::document_t& document)
{
    plant::plant_t& plant = document.plant_;
    const vertex_handle_t root = root_of(document);
    if (!plant.find_pad(root, plant::server_sip_e))
        plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::server_sip_e, 8));
    auto server = boost::make_shared<plant::node_addressable_t>();
    server->name_ = L"Server";
    server->type_name_ = L"server_sip";
    server->set_address(plant::addresses::get_category_start(10));
    return hang(plant, root, plant::server_sip_e, server);
}

TEST_F(ip_documents, records_save_reload_and_save_to_the_same_bytes)
{
    for (auto factory : {doc::make_document_ossel, doc::make_document_ossel_kit, doc::make_document_wan,
                         doc::make_document_plate_serverless}) {
        for (const char* file : {"plant.quor-zefra", "plant.txt"}) {
            std::unique_ptr<doc::document_t> document = make(factory);
            SCOPED_TRACE(to_utf8(document->get_system_title()) + " " + file);
            const test::record_round_trip_t trip = test::record_round_trip(*document, temp.path(file));
            ASSERT_TRUE(trip.again) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
            EXPECT_EQ(trip.first, trip.second);
            EXPECT_EQ(typeid(*trip.again), typeid(*document));
            EXPECT_EQ(trip.again->get_system_title(), document->get_system_title());
        }
    }
    std::unique_ptr<doc::document_t> kit = make(doc::make_document_ossel_kit);
    const std::string path = temp.path("kit.quor-zefra");
    doc::save_document_file(*kit, from_utf8(path));
    const std::string xml = test::read_bytes(path);
    test::expect_record(xml, "document_ossel_kit_t", "0", {"document_ossel_t"});
    const test::record_span_t kit_record = test::record_object(xml, "document_ossel_kit_t");
    const test::record_span_t base = test::record_element(xml, "document_ossel_t", kit_record.body, kit_record.end);
    EXPECT_EQ(test::record_children(xml, base), (std::vector<std::string>{"software_version", "document_t"}));
    EXPECT_TRUE(env.messages().empty());
}

TEST_F(ip_documents, a_lan_plant_whose_server_takes_the_root_pads_comes_back_multi_server)
{
    std::unique_ptr<doc::document_t> lan = make(doc::make_document_ossel);
    const vertex_handle_t server = add_server(*lan);
    (void)server;
    const std::string path = temp.path("lan.quor-zefra");
    doc::save_document_file(*lan, from_utf8(path));

    std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
    ASSERT_TRUE(loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
    ASSERT_EQ(typeid(*loaded), typeid(doc::document_wan_t));
    EXPECT_EQ(loaded->file_, from_utf8(path));
    EXPECT_TRUE(loaded->get_undo_list().empty());
    EXPECT_EQ(loaded->get_saved_version(), L"N/A");
    // The server owns the IP pads now; the root no longer does.
    vertex_handle_t loaded_server = nullptr;
    plant::for_each_vertex(loaded->plant_, [&](vertex_handle_t v) {
        if (plant::get_type_key(loaded->plant_, v) == L"server_sip")
            loaded_server = v;
    });
    ASSERT_TRUE(loaded_server);
    EXPECT_TRUE(loaded->plant_.find_pad(loaded_server, plant::ipplant_e));
    EXPECT_TRUE(loaded->plant_.find_pad(loaded_server, plant::block_ip_e));
    EXPECT_FALSE(loaded->plant_.find_pad(root_of(*loaded), plant::ipplant_e));

    // Saved and loaded again it stays a multi-server plant, with no further change.
    doc::save_document_file(*loaded, from_utf8(path));
    std::unique_ptr<doc::document_t> again = doc::open_document_file(from_utf8(path));
    ASSERT_TRUE(again);
    EXPECT_EQ(typeid(*again), typeid(doc::document_wan_t));
    EXPECT_EQ(again->get_system_title(), L"Zefra Multi server");
}

TEST_F(ip_documents, a_server_outside_its_address_category_fails_the_load)
{
    std::unique_ptr<doc::document_t> lan = make(doc::make_document_ossel);
    const vertex_handle_t server = add_server(*lan);
    dynamic_cast<plant::node_addressable_t&>(lan->plant_.data(server)).set_address(0x000100);
    const std::string path = temp.path("broken.quor-zefra");
    doc::save_document_file(*lan, from_utf8(path));
    EXPECT_FALSE(doc::open_document_file(from_utf8(path)));
    ASSERT_FALSE(env.messages().empty());
    EXPECT_NE(env.messages().back().text.find(L"Internal address structure corrupted."), std::wstring::npos);
}

TEST_F(ip_documents, the_root_server_pad_is_resized_only_where_the_ossel_block_is_offered)
{
    for (auto factory : {doc::make_document_wan, doc::make_document_plate_serverless}) {
        std::unique_ptr<doc::document_t> document = make(factory);
        const bool offers = doc::document_offers_block_ossel(*document);
        plant::plant_t& plant = document->plant_;
        if (!plant.find_pad(root_of(*document), plant::server_sip_e))
            plant::add_own_pad(plant, root_of(*document), boost::make_shared<plant::pad_t>(plant::server_sip_e, 16));
        const std::string path = temp.path("pads.quor-zefra");
        doc::save_document_file(*document, from_utf8(path));
        std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
        ASSERT_TRUE(loaded);
        const vertex_handle_t pad = loaded->plant_.find_pad(root_of(*loaded), plant::server_sip_e);
        ASSERT_TRUE(pad);
        EXPECT_EQ(loaded->plant_.data(pad).degree(), offers ? 8u : 16u) << to_utf8(document->get_system_title());
    }
}

TEST_F(ip_documents, the_chooser_lists_connectable_devices_with_an_identifier_and_none_last)
{
    gui::headless::window_t frame(gui::headless::window_kind_e::frame_e);
    std::unique_ptr<gui::tool_bar_t> bar(frame.make_tool_bar());
    auto& tools = dynamic_cast<gui::headless::fake_tool_bar_t&>(*bar);

    std::unique_ptr<doc::document_t> owned = make(doc::make_document_ossel);
    auto& document = dynamic_cast<doc::document_ossel_t&>(*owned);
    plant::plant_t& plant = document.plant_;
    auto device = [&](const std::wstring& name, const std::wstring& key, const std::wstring& id, bool linked) {
        auto node = boost::make_shared<plant::node_physical_t>();
        node->name_ = name;
        node->type_name_ = key;
        node->identifier_ = id;
        return linked ? hang(plant, root_of(document), plant::ipplant_e, node) : plant.add_vertex(node);
    };
    const vertex_handle_t b = device(L"Block B", L"block_plim", L"0A0001", true);
    device(L"No id", L"plate_ip_a", L"", true);
    device(L"Loose", L"plate_ip_a", L"00000002", false);
    device(L"Server", L"server_sip", L"10.0.0.1", true);
    const vertex_handle_t a = device(L"Panel A", L"plate_ip_a", L"00000003", true);

    document.create_views(nullptr, nullptr, nullptr, bar.get());
    ASSERT_TRUE(document.device_chooser());
    auto& chooser = gui::headless::fake_of(document.device_chooser());
    EXPECT_EQ(chooser.entry_texts(), (std::vector<std::wstring>{L"Block B", L"Panel A", L"<None>"}));
    ASSERT_EQ(tools.tools_.size(), 2u);
    EXPECT_EQ(tools.tools_[0].label, L"Connected on:  ");
    EXPECT_GE(tools.realized_, 1);
    EXPECT_EQ(document.selected_device(), nullptr);

    // The user's pick reaches the copy the workers read; an unchanged refresh keeps it.
    ASSERT_TRUE(chooser.pick(L"Panel A"));
    EXPECT_EQ(document.selected_device(), a);
    // An unchanged refresh leaves the widget alone (a marker put into the fake survives).
    chooser.entries_[0].text = L"marker";
    document.refresh_all_views();
    EXPECT_EQ(chooser.entries_[0].text, L"marker");
    chooser.entries_[0].text = L"Block B";
    EXPECT_EQ(chooser.get_selected_data(), a);
    EXPECT_EQ(document.selected_device(), a);

    // A new identifier changes the list, the selection follows its vertex.
    dynamic_cast<plant::node_physical_t&>(plant.data(plant::find_vertex_by_name(plant, L"No id"))).identifier_ = L"00000004";
    document.refresh_all_views();
    EXPECT_EQ(chooser.entry_texts(), (std::vector<std::wstring>{L"Block B", L"No id", L"Panel A", L"<None>"}));
    EXPECT_EQ(chooser.get_selected_data(), a);
    EXPECT_EQ(document.selected_device(), a);

    // The selected device cut off: nothing selected.
    for (auto [it, end] = plant.incident_edges(a); it != end; ++it)
        if (plant.edge_color(*it) == plant::attach_color_e) {
            plant.remove_edge(*it);
            break;
        }
    document.refresh_all_views();
    EXPECT_EQ(chooser.entry_texts(), (std::vector<std::wstring>{L"Block B", L"No id", L"<None>"}));
    EXPECT_EQ(chooser.get_selected_data(), nullptr);
    EXPECT_EQ(document.selected_device(), nullptr);
    (void)b;

    // The document takes its label and chooser off the bar when it goes.
    owned.reset();
    EXPECT_TRUE(tools.tools_.empty());
}

} // namespace
