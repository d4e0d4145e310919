// A Zefra/Kit plant's users hang under its Ossel: a new Ossel of a kit plant owns the places of
// the users its palette draws there, each user type goes there through its drop (its wizard, then
// the allocation), the IP unit keeps at most 4 receivers below the gateway, the plant at most 3
// mobile apps (the 4th refused with that reason), and all of it is saved and opened again. A kit
// plant saved before its Ossel held users gets the places when it is opened, every device kept.
#include <filesystem>

#include "common/core/file_test_util.hpp"
#include "common/ip_catalogue/ip_wizard_fixture.hpp"
#include "core/document_file.hpp"
#include "core/document_upgrade.hpp"
#include "support/source_dir.hpp"

namespace ip_wizard_test {
namespace {

using test::temp_folder_t;

// The user places of a kit gateway: category and capacity.
std::vector<std::pair<int, std::uint32_t>> user_places(const plant::plant_t& plant, vertex_handle_t ossel)
{
    std::vector<std::pair<int, std::uint32_t>> places;
    for (const doc::pad_rule_t* rule = doc::kit_ossel_user_pads(); rule->category != plant::none_e; ++rule)
        if (const vertex_handle_t pad = plant.find_pad(ossel, rule->category))
            places.emplace_back(rule->category, plant.data(pad).degree());
    return places;
}

std::vector<std::pair<int, std::uint32_t>> all_user_places()
{
    std::vector<std::pair<int, std::uint32_t>> places;
    for (const doc::pad_rule_t* rule = doc::kit_ossel_user_pads(); rule->category != plant::none_e; ++rule)
        places.emplace_back(rule->category, rule->capacity);
    return places;
}

// The devices (named nodes with a type) with their parents, in plant order.
names_t devices_with_parents(const plant::plant_t& plant)
{
    names_t out;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        const std::wstring key = plant::get_type_key(plant, v);
        if (key.empty() || key == L"devroot")
            return;
        const vertex_handle_t parent = plant::find_parent_node(plant, v, plant::tree_categories());
        out.push_back(key + L" " + plant::get_node_name(plant, v) + L" < " +
                      (parent ? plant::get_node_name(plant, parent) : std::wstring(L"-")));
    });
    return out;
}

struct kit_plant : ip_wizard_fixture_t {
    temp_folder_t temp;

    kit_plant()
    {
        open(kind_e::kit);
        document->set_new_document(true);
    }

    vertex_handle_t add_ossel()
    {
        EXPECT_TRUE(drop(doc::typeinfo::block_ossel, root(), then_ok([](window_t& w) {
                             w.edit_after(L"Description:").type(L"Kit gateway");
                             w.combo_at(0).pick(L"1");
                         })));
        const vertex_list_t gateways = children_of_type(root(), doc::typeinfo::block_ossel);
        return gateways.size() == 1 ? gateways[0] : nullptr;
    }

    // One node of the key dropped on the target, its page (if any) taken as it comes; the new
    // child of the target.
    vertex_handle_t drop_one(const std::wstring& key, vertex_handle_t target)
    {
        const vertex_list_t before = children_of_type(target, key);
        env.on_modal([](window_t& w) {
            if (w.widgets_of(gui::headless::widget_kind_e::combo_e).size() > 0)
                w.combo_at(0).pick(L"1");
            w.button(L"Ok").click();
        });
        settle();
        EXPECT_NE(handler(key)->accepts(target), 0) << to_utf8(key) << " " << to_utf8(refusal(key, target));
        EXPECT_TRUE(drop(key, target)) << to_utf8(key);
        const vertex_list_t after = children_of_type(target, key);
        EXPECT_EQ(after.size(), before.size() + 1) << to_utf8(key);
        return after.size() == before.size() + 1 ? after.back() : nullptr;
    }

    std::wstring refusal(const std::wstring& key, vertex_handle_t target)
    {
        return doc::drop_refusal_text(*document, *handler(key), target);
    }

    std::unique_ptr<doc::document_t> save_and_open(const std::string& name)
    {
        doc::save_document_file(*document, temp.wpath(name));
        return doc::open_document_file(temp.wpath(name));
    }
};

TEST_F(kit_plant, a_new_ossel_owns_the_user_places_only_in_a_kit_plant)
{
    const vertex_handle_t ossel = add_ossel();
    ASSERT_TRUE(ossel);
    EXPECT_EQ(user_places(graph(), ossel), all_user_places());
    // A LAN plant's Ossel holds no users.
    open(kind_e::lan);
    const vertex_handle_t lan = add_ossel();
    ASSERT_TRUE(lan);
    EXPECT_TRUE(user_places(graph(), lan).empty());
}

TEST_F(kit_plant, every_user_type_goes_under_the_ossel_and_the_plant_opens_again_with_them)
{
    const vertex_handle_t ossel = add_ossel();
    ASSERT_TRUE(ossel);
    // Every type the kit palette draws under its Ossel, as its drop makes it.
    const vertex_handle_t unit = drop_one(doc::typeinfo::user_ip, ossel);
    const vertex_handle_t kestro = drop_one(doc::typeinfo::user_kestro, ossel);
    const vertex_handle_t eth = drop_one(doc::typeinfo::user_kestro_eth, ossel);
    const vertex_handle_t wifi = drop_one(doc::typeinfo::user_kestro_wifi, ossel);
    const vertex_handle_t name = drop_one(doc::typeinfo::pilka_multi_user, ossel);
    ASSERT_TRUE(unit && kestro && eth && wifi && name);

    // The IP unit below the gateway takes 4 receivers: 3 mobile apps and an alias; a fifth
    // receiver is refused because its places are all taken.
    EXPECT_EQ(graph().data(graph().find_pad(unit, plant::receiver_ip_e)).degree(), 4u);
    // The unit's page may come with receivers of its own (what its wizard proposes after the
    // plants an earlier test of the process made): the plant's mobile apps are counted, not
    // assumed, and the unit keeps the name its type gives.
    auto& unit_node = dynamic_cast<plant::node_named_t&>(graph().data(unit));
    if (unit_node.name_.empty())
        unit_node.name_ = L"IP unit";
    std::size_t apps = 0;
    plant::for_each_vertex(graph(), [&](vertex_handle_t v) {
        apps += plant::get_type_key(graph(), v) == doc::typeinfo::generic_ios ? 1 : 0;
    });
    ASSERT_LE(apps, 3u);
    for (std::size_t i = apps; i < 3; ++i)
        ASSERT_TRUE(drop_one(doc::typeinfo::generic_ios, unit));
    ASSERT_TRUE(drop_one(doc::typeinfo::alias_generic_sip, unit));
    EXPECT_EQ(children(unit).size(), 4u);
    EXPECT_EQ(handler(doc::typeinfo::alias_generic_sip)->accepts(unit), 0);
    EXPECT_EQ(refusal(doc::typeinfo::alias_generic_sip, unit),
              L"Alias IP cannot be placed under IP unit: its places for a Alias IP are all taken.");

    // A fourth mobile app, wherever it goes, is refused with the plant's limit.
    EXPECT_EQ(handler(doc::typeinfo::generic_ios)->accepts(wifi), 0);
    EXPECT_EQ(refusal(doc::typeinfo::generic_ios, wifi),
              L"Mobile App cannot be placed under Wifi side: a Zefra/Kit plant takes at most 3 of them.");
    const std::size_t steps = document->get_undo_list().size();
    const std::wstring before = saved();
    EXPECT_FALSE(drop(doc::typeinfo::generic_ios, wifi));
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(document->get_undo_list().size(), steps);
    // An alias goes on an IP unit only, and the one there is full.
    EXPECT_EQ(refusal(doc::typeinfo::alias_generic_sip, wifi),
              L"Alias IP cannot be placed under Wifi side. Its places under IP unit are all taken.");

    const names_t built = devices_with_parents(graph());
    std::unique_ptr<doc::document_t> opened = save_and_open("kit.quor-zefra");
    ASSERT_TRUE(opened) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
    EXPECT_EQ(typeid(*opened), typeid(*document));
    EXPECT_EQ(devices_with_parents(opened->plant_), built);
    const vertex_list_t gateways = plant::get_child_nodes(opened->plant_, plant::find_root_node(opened->plant_),
                                                          plant::tree_categories());
    ASSERT_EQ(gateways.size(), 1u);
    EXPECT_EQ(user_places(opened->plant_, gateways[0]), all_user_places());
    EXPECT_TRUE(messages().empty()) << to_utf8(messages().front());
}

// A kit plant the program saved before its Ossel held users: a gateway with a Plim block, a
// panel, a sub-block, a unit and an additional name.
TEST_F(kit_plant, a_kit_plant_saved_before_gets_the_user_places_and_keeps_every_device)
{
    const std::string stored = std::string(LZ_SOURCE_DIR) + "/tests/data/ip/kit_saved_before_users.quor-zefra";
    std::unique_ptr<doc::document_t> old = doc::open_document_file(from_utf8(stored));
    ASSERT_TRUE(old) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
    EXPECT_EQ(typeid(*old), typeid(*document));
    EXPECT_EQ(devices_with_parents(old->plant_),
              (names_t{L"block_ossel Kit gateway < Zefra/Kit plant", L"block_plim Block A < Kit gateway",
                       L"plate_plim_a Gate < Block A", L"keyboard Module < Gate", L"users Stair 1 < Block A", L"user_marlo Flat 1 < Stair 1",
                       L"pilka_multi_user Second name < Flat 1"}));
    const vertex_list_t gateways =
        plant::get_child_nodes(old->plant_, plant::find_root_node(old->plant_), plant::tree_categories());
    ASSERT_EQ(gateways.size(), 1u);
    EXPECT_EQ(user_places(old->plant_, gateways[0]), all_user_places());

    // The upgraded plant takes users under its gateway, and saved and opened again it is the same.
    document = std::move(old);
    register_handlers();
    const vertex_handle_t ossel = gateways[0];
    ASSERT_TRUE(drop_one(doc::typeinfo::user_ip, ossel));
    const names_t built = devices_with_parents(graph());
    std::unique_ptr<doc::document_t> opened = save_and_open("kit_again.quor-zefra");
    ASSERT_TRUE(opened);
    EXPECT_EQ(devices_with_parents(opened->plant_), built);
    EXPECT_EQ(user_places(opened->plant_, plant::get_child_nodes(opened->plant_, plant::find_root_node(opened->plant_),
                                                                 plant::tree_categories())[0]),
              all_user_places());
}

} // namespace
} // namespace ip_wizard_test
