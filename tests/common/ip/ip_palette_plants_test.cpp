// One plant of each IP kind built only through the devices view's palette ("Add" of the
// palette entry on a selected node, as a user adds devices; without the catalogue's wizards
// each drop creates one node): saved, read back and saved again to the same bytes, and equal
// to its golden file.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/dragndrop.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_types.hpp"
#include "support/record_round_trip.hpp"
#include "views/device_commands.hpp"
#include "views/devices_view.hpp"

using namespace ip_test;

namespace {

struct ip_palette_plants : ip_fixture_t {};

// A headless devices view on the document and the user's "Add" from its palette.
struct palette_user_t {
    explicit palette_user_t(doc::document_t& document)
        : document(document), frame(gui::headless::window_kind_e::frame_e), notebook(frame.make_notebook(nullptr)),
          view(doc::view_tree_t::create(document, notebook.get()))
    {
    }
    // The first palette entry of the type.
    gui::tree_item_t* entry(const std::wstring& key)
    {
        gui::tree_item_t* found = nullptr;
        std::function<void(gui::tree_item_t*)> walk = [&](gui::tree_item_t* item) {
            for (gui::tree_item_t* child : view->palette()->get_children(item)) {
                doc::dragndrop_handler_t* handler = doc::view_tree_t::palette_handler(child);
                if (!found && handler && handler->get_device_type() &&
                    handler->get_device_type()->get_type_key() == key)
                    found = child;
                walk(child);
            }
        };
        walk(nullptr);
        return found;
    }
    // Adds a node of the type under the parent as the palette's "Add" does; its vertex.
    vertex_handle_t add(const std::wstring& key, vertex_handle_t parent)
    {
        gui::tree_item_t* palette_item = entry(key);
        EXPECT_TRUE(palette_item) << to_utf8(key);
        gui::tree_item_t* target = view->wrapper().reveal_item(parent);
        EXPECT_TRUE(target) << to_utf8(key);
        if (!palette_item || !target)
            return nullptr;
        std::set<vertex_handle_t> before;
        plant::for_each_vertex(document.plant_, [&](vertex_handle_t v) { before.insert(v); });
        view->add_from_palette(target, palette_item);
        vertex_handle_t made = nullptr;
        plant::for_each_vertex(document.plant_, [&](vertex_handle_t v) {
            if (!made && !before.count(v) && plant::get_type_key(document.plant_, v) == key)
                made = v;
        });
        EXPECT_TRUE(made) << to_utf8(key);
        return made;
    }

    doc::document_t& document;
    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
    std::shared_ptr<doc::view_tree_t> view;
};

// The devices (named nodes with a type) in plant order, with their names and own pads. (A
// plant read back may hold more pads on its root: the load's upgrade adds them.)
std::vector<std::tuple<std::wstring, std::wstring, std::vector<std::pair<int, std::uint32_t>>>> devices(
    const plant::plant_t& plant)
{
    std::vector<std::tuple<std::wstring, std::wstring, std::vector<std::pair<int, std::uint32_t>>>> out;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        const std::wstring key = plant::get_type_key(plant, v);
        if (!key.empty() && key != L"devroot")
            out.emplace_back(plant::get_node_name(plant, v), key, own_pads(plant, v));
    });
    return out;
}

void same_nodes(const plant::plant_t& a, const plant::plant_t& b) { EXPECT_EQ(devices(a), devices(b)); }

TEST_F(ip_palette_plants, a_plant_of_each_kind_made_through_the_palette_matches_its_golden_file)
{
    struct kind_t {
        doc::document_t* (*factory)(bool);
        const char* file;
        std::function<void(palette_user_t&, vertex_handle_t)> build;
        std::size_t nodes;
    };
    const kind_t kinds[] = {
        {doc::make_document_wan, "ip_multi_server.quor-zefra",
         [](palette_user_t& u, vertex_handle_t root) {
             const vertex_handle_t server = u.add(L"server_sip", root);
             const vertex_handle_t area = u.add(L"area", server);
             u.add(L"porter_sip", area);
             u.add(L"porter_group", area);
             u.add(L"sip_gw_pabx", area);
             const vertex_handle_t block = u.add(L"block-ip", server);
             const vertex_handle_t sub = u.add(L"sub-ip", block);
             const vertex_handle_t unit = u.add(L"user-ip", sub);
             for (const wchar_t* key : {L"receiver-ip", L"generic-sip", L"generic-ios", L"alias-generic-and"})
                 u.add(key, unit);
             const vertex_handle_t master = u.add(L"kestro_7_ip_master", sub);
             const vertex_handle_t kestro = u.add(L"user-kestro", master);
             const vertex_handle_t eth = u.add(L"user-kestro-eth", kestro);
             u.add(L"user-kestro-wifi", kestro);
             u.add(L"quib-ip", eth);
             u.add(L"kestro_7_ip_slave", eth);
             u.add(L"brakka-loc", block);
             u.add(L"block_ossel", server);
         },
         20},
        {doc::make_document_plate_serverless, "ip_serverless.quor-zefra",
         [](palette_user_t& u, vertex_handle_t root) {
             u.add(L"area", root);
             const vertex_handle_t block = u.add(L"block-ip", root);
             const vertex_handle_t sub = u.add(L"sub-ip", block);
             const vertex_handle_t unit = u.add(L"user-ip", sub);
             u.add(L"generic-sip", unit);
             u.add(L"wenli_ip", unit);
             u.add(L"voskel_ip_wifi_master", sub);
         },
         7},
        {doc::make_document_ossel, "ip_lan.quor-zefra",
         [](palette_user_t& u, vertex_handle_t root) {
             u.add(L"area", root);
             u.add(L"block_ossel", root);
         },
         2},
        {doc::make_document_ossel_kit, "ip_kit.quor-zefra",
         [](palette_user_t& u, vertex_handle_t root) { u.add(L"block_ossel", root); }, 1},
    };
    for (const kind_t& kind : kinds) {
        SCOPED_TRACE(kind.file);
        std::unique_ptr<doc::document_t> document(kind.factory(false));
        document->set_new_document(true);
        {
            palette_user_t user(*document);
            kind.build(user, plant::find_root_node(document->plant_));
        }
        std::size_t nodes = 0;
        plant::for_each_vertex(document->plant_, [&](vertex_handle_t v) {
            if (!plant::get_type_key(document->plant_, v).empty() &&
                std::find(doc::ip_type_keys().begin(), doc::ip_type_keys().end(),
                          plant::get_type_key(document->plant_, v)) != doc::ip_type_keys().end())
                ++nodes;
        });
        EXPECT_EQ(nodes, kind.nodes);
        test::expect_golden_plant_file(env, temp, *document, kind.file, same_nodes);
    }
    EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
}

// A Zefra/Kit plant's IP unit goes under its Ossel: before there is one, a drop names the Ossel
// (which the plant can take), leaving the plant as it was; a Sub-block, which hangs on a Plim
// block below the Ossel, names the way there from a kind that can be added; with the Ossel, the
// unit goes under it, and a drop elsewhere names the Ossel as its place.
TEST_F(ip_palette_plants, a_refused_drop_in_a_kit_plant_names_a_device_that_can_be_added)
{
    std::unique_ptr<doc::document_t> document(doc::make_document_ossel_kit(false));
    document->set_new_document(true);
    palette_user_t user(*document);
    const vertex_handle_t root = plant::find_root_node(document->plant_);
    doc::dragndrop_handler_t* unit = doc::view_tree_t::palette_handler(user.entry(L"user-ip"));
    doc::dragndrop_handler_t* sub_block = doc::view_tree_t::palette_handler(user.entry(L"users"));
    ASSERT_TRUE(unit && sub_block);

    const std::size_t vertices = document->plant_.num_vertices();
    const std::size_t steps = document->get_undo_list().size();
    EXPECT_EQ(doc::drop_refusal_text(*document, *unit, root),
              L"IP unit cannot be placed under Zefra/Kit plant. No device in this plant takes it yet: add a "
              L"device that takes it first (Ossel), then place it under that.");
    EXPECT_EQ(doc::drop_refusal_text(*document, *sub_block, root),
              L"Sub-block cannot be placed under Zefra/Kit plant. No device in this plant takes it yet: add Ossel "
              L"first, then Block Zefra under it, then place it under that.");
    EXPECT_EQ(document->plant_.num_vertices(), vertices);
    EXPECT_EQ(document->get_undo_list().size(), steps);

    const vertex_handle_t ossel = user.add(L"block_ossel", root);
    ASSERT_TRUE(ossel);
    EXPECT_EQ(doc::drop_refusal_text(*document, *unit, ossel), L"");
    EXPECT_NE(unit->accepts(ossel), 0);
    EXPECT_EQ(doc::drop_refusal_text(*document, *unit, root),
              L"IP unit cannot be placed under Zefra/Kit plant. Place it under: Ossel.");
    // Never the device pointed at: the Sub-block under the Ossel names the Plim block it hangs on.
    EXPECT_EQ(doc::drop_refusal_text(*document, *sub_block, ossel),
              L"Sub-block cannot be placed under Ossel. No device in this plant takes it yet: add a device that "
              L"takes it first (Block Zefra), then place it under that.");
    EXPECT_TRUE(user.add(L"user-ip", ossel));
    EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
}

} // namespace
