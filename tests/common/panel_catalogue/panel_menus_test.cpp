// The device menus of panels, keypads and RFID reader modules, and "Make master".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/node_services.hpp"
#include "devtypes/node_gsm.hpp"
#include "support/restore.hpp"
#include "labels_fixture.hpp"
#include "panel_catalogue/labels.hpp"
#include "types_fixture.hpp"
#include "base/text.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "shell/printing.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/program_commands.hpp"

namespace {

using labels_test::panel_plant_t;
using plant::vertex_handle_t;

const doc::device_type_ref_t ossel_table[] = {{L"block_ossel", 0, false}, {nullptr, 0, false}};

// The node menus as the program composes them: the base entries of the programming commands,
// then the catalogue's.
class panel_menus_test : public testing::Test {
protected:
    void SetUp() override
    {
        plant::node_menus().clear();
        plant::install_panel_menus();
        plant::install_panel_menus(); // a second start-up adds nothing
        plant::node_menus().add<plant::node_named_t>(&net::append_node_menu_entries);
        root = p.build.node(L"Plant", p.type(L"devroot"));
    }

    void offer_ossel() { p.document.table_ = ossel_table; }

    // Captions of the node's menu; `actions` gets one flag per entry (whether it acts).
    std::vector<std::wstring> menu(vertex_handle_t vertex, std::vector<bool>* actions = nullptr)
    {
        std::vector<plant::node_menu_item_t> items;
        dynamic_cast<plant::node_t&>(p.plant().data(vertex)).fill_context_menu(p.document, items, vertex);
        std::vector<std::wstring> captions;
        for (const plant::node_menu_item_t& item : items) {
            captions.push_back(item.caption);
            if (actions)
                actions->push_back(static_cast<bool>(item.action));
        }
        return captions;
    }
    template <class Node>
    vertex_handle_t panel(const std::wstring& key, const std::wstring& name = L"Panel")
    {
        return p.hang(p.add<Node>(key, name, L""), root, plant::plimplate_e);
    }
    vertex_handle_t keypad_below(vertex_handle_t parent, const std::wstring& key = L"keyboard", int model = 3)
    {
        return p.keypad(L"Keys", model, parent, key);
    }

    panel_plant_t p;
    vertex_handle_t root = nullptr;

private:
    test::restore_t<lz::class_registry_t<plant::menu_entries_t>> saved_menus_{plant::node_menus()};
};

using captions_t = std::vector<std::wstring>;

TEST_F(panel_menus_test, panel_entries_follow_their_modules_family_and_plant)
{
    const vertex_handle_t vrel = panel<plant::node_plate_vrel_t>(L"plate_vrel_a");
    EXPECT_EQ(menu(vrel), (captions_t{L"Collect ID", L"Set date/time"})) << "no key module: no labels";
    keypad_below(vrel, L"module-hrn2", 8);
    EXPECT_EQ(menu(vrel), (captions_t{L"Collect ID", L"Print labels", L"Set date/time"}));

    const vertex_handle_t tarn = panel<plant::node_plate_tarn_t>(L"plate_tarn_a");
    const vertex_handle_t plim = panel<plant::node_plate_plim_t>(L"plate_plim_a");
    EXPECT_EQ(menu(tarn), (captions_t{L"Collect ID"}));
    EXPECT_EQ(menu(plim), (captions_t{L"Collect ID"}));
    offer_ossel();
    EXPECT_EQ(menu(tarn), (captions_t{L"Collect ID"})) << "a Tarn panel takes no SIP call";
    EXPECT_EQ(menu(plim), (captions_t{L"Collect ID", L"SIP Call..."}));
    EXPECT_EQ(menu(vrel), (captions_t{L"Collect ID", L"Print labels", L"SIP Call...", L"Set date/time"}));
}

TEST_F(panel_menus_test, ip_panel_entries_by_type)
{
    struct case_t {
        const wchar_t* key;
        captions_t plain;  // without "block_ossel"
        captions_t ossel;  // where the document offers it
    };
    const case_t cases[] = {
        {L"plate_ip_a", {L"Collect ID", L"Print labels", L"Console", L"Make master"},
         {L"Collect ID", L"Print labels", L"SIP Call...", L"Console"}},
        {L"plate_ip_av", {L"Collect ID", L"Print labels", L"Take the capsa", L"Console", L"Make master"},
         {L"Collect ID", L"Print labels", L"SIP Call...", L"Take the capsa", L"Console"}},
        {L"plate-modip-a", {L"Collect ID", L"Print labels", L"Console", L"Make master"},
         {L"Collect ID", L"Print labels", L"SIP Call...", L"Console"}},
        {L"plate-modip-av", {L"Collect ID", L"Print labels", L"Take the capsa", L"Console", L"Make master"},
         {L"Collect ID", L"Print labels", L"SIP Call...", L"Take the capsa", L"Console"}},
        // Kelvane: keypads below it print no labels, and it has no "Collect ID".
        {L"plate-kelvane", {L"Take the capsa", L"Console", L"Make master"},
         {L"SIP Call...", L"Take the capsa", L"Console"}},
    };
    std::vector<std::pair<const case_t*, vertex_handle_t>> panels;
    for (const case_t& c : cases) {
        const vertex_handle_t vertex = c.key == std::wstring(L"plate-kelvane")
                                           ? panel<plant::node_plate_kelvane_t>(c.key)
                                           : panel<plant::node_plate_ip_t>(c.key);
        keypad_below(vertex);
        panels.push_back({&c, vertex});
    }
    for (const auto& [c, vertex] : panels) {
        std::vector<bool> actions;
        EXPECT_EQ(menu(vertex, &actions), c->plain) << c->key;
        EXPECT_TRUE(actions.back()) << c->key << ": Make master acts";
    }
    offer_ossel();
    for (const auto& [c, vertex] : panels)
        EXPECT_EQ(menu(vertex), c->ossel) << c->key;
}

TEST_F(panel_menus_test, an_identified_plim_panel_in_an_ossel_plant)
{
    p.type(L"plate_plim_a", 1u << doc::kind_plim_e);
    const vertex_handle_t plim =
        p.hang(p.add<plant::node_plate_plim_t>(L"plate_plim_a", L"Gate", L"0A0B0C"), root, plant::plimplate_e);
    keypad_below(plim);
    offer_ossel();
    std::vector<bool> actions;
    EXPECT_EQ(menu(plim, &actions), (captions_t{L"Collect ID", L"Program device", L"Firmware version",
                                                L"Print labels", L"SIP Call..."}));
    EXPECT_TRUE(actions[3]) << "labels print";
    EXPECT_FALSE(actions[4]) << "the call-server client is not part of the program";
}

TEST_F(panel_menus_test, keypad_and_reader_entries)
{
    const vertex_handle_t plim = panel<plant::node_plate_plim_t>(L"plate_plim_a");
    const vertex_handle_t gsm = p.hang(p.add<plant::node_physical_t>(L"plate-gsm", L"GSM", L""), root,
                                       plant::plimplate_e);
    const vertex_handle_t zefra = p.hang(p.add<plant::node_physical_t>(L"plate-modzefra-av", L"Z", L""),
                                         root, plant::plimplate_e);
    const vertex_handle_t modular_tarn =
        p.hang(p.add<plant::node_physical_t>(L"plate-modra-av", L"T", L""), root, plant::plimplate_e);

    struct case_t {
        const char* name;
        vertex_handle_t parent;
        const wchar_t* key;
        int model;
        captions_t entries;
    };
    const case_t keypads[] = {
        {"keyboard", plim, L"keyboard", 3, {L"Print labels"}},
        {"virtual keyboard 11", plim, L"keyboard", 11, {}},
        {"keyboard model 12", plim, L"keyboard", 12, {}},
        {"keyboard model 13", plim, L"keyboard", 13, {}},
        {"hrn2 whatever its model", plim, L"module-hrn2", 12, {L"Print labels"}},
        {"glm4", plim, L"module-glm4", 7, {L"Print labels"}},
        {"below a GSM panel", gsm, L"keyboard", 3, {L"Print labels", L"Firmware version"}},
        {"below a modular Zefra panel", zefra, L"plate-mod-ch", 10, {L"Print labels", L"Firmware version"}},
    };
    for (const case_t& c : keypads)
        EXPECT_EQ(menu(keypad_below(c.parent, c.key, c.model)), c.entries) << c.name;
    // A chained module finds the modular panel above the module it hangs on.
    const vertex_handle_t chained = keypad_below(keypad_below(gsm), L"keyboard", 3);
    EXPECT_EQ(menu(chained), (captions_t{L"Print labels", L"Firmware version"}));

    struct reader_case_t {
        const char* name;
        vertex_handle_t parent;
        const wchar_t* key;
        captions_t entries;
        std::vector<bool> acts;
    };
    // Below a modular Zefra or GSM panel the version reading is the modular one (not part of
    // the program: no action); elsewhere the Tarn reading. "Firmware update" acts once the
    // firmware layer's hook is there.
    test::restore_t update(plant::node_firmware_update(), [](doc::document_t&, vertex_handle_t) {});
    const reader_case_t readers[] = {
        {"rfid below modular Zefra", zefra, L"plate-mod-rfid", {L"Firmware version", L"Firmware update"}, {false, true}},
        {"rfid below modular Tarn", modular_tarn, L"plate-mod-rfid", {L"Firmware version", L"Firmware update"},
         {true, true}},
        {"dy below GSM", gsm, L"plate-mod-dy", {L"Firmware version", L"Firmware update"}, {false, true}},
        {"na", modular_tarn, L"plate-mod-na", {L"Firmware version"}, {true}},
        {"rfid_reader", plim, L"rfid_reader", {}, {}},
    };
    for (const reader_case_t& c : readers) {
        const vertex_handle_t reader =
            p.hang(p.add<plant::node_rfid_reader_t>(c.key, L"Reader"), c.parent, plant::plimaccessories_e);
        std::vector<bool> actions;
        EXPECT_EQ(menu(reader, &actions), c.entries) << c.name;
        EXPECT_EQ(actions, c.acts) << c.name;
    }
}

TEST_F(panel_menus_test, print_labels_of_a_panel_takes_every_keypad_of_a_keypad_its_own)
{
    const vertex_handle_t plim = panel<plant::node_plate_plim_t>(L"plate_plim_a", L"Gate");
    const vertex_handle_t first = p.keypad(L"Keys 1", 3, plim);
    const vertex_handle_t second = p.keypad(L"Keys 2", 1, first);
    const std::string path = testing::TempDir() + "menu_labels.txt";
    prn::set_print_driver(std::make_shared<prn::file_print_driver_t>(from_utf8(path)));
    struct case_t {
        vertex_handle_t vertex;
        std::vector<std::string> blocks;
    };
    const case_t cases[] = {{plim, {"\"Gate Keys 1\"", "\"Gate Keys 2\""}}, {first, {"\"Gate Keys 1\""}},
                            {second, {"\"Gate Keys 2\""}}};
    for (const case_t& c : cases) {
        std::vector<plant::node_menu_item_t> items;
        dynamic_cast<plant::node_t&>(p.plant().data(c.vertex)).fill_context_menu(p.document, items, c.vertex);
        const auto entry = std::find_if(items.begin(), items.end(),
                                        [](const plant::node_menu_item_t& item) { return item.caption == L"Print labels"; });
        ASSERT_NE(entry, items.end());
        EXPECT_EQ(entry->image, L"printer.png");
        entry->action();
        std::ifstream in(path);
        std::vector<std::string> blocks;
        for (std::string line; std::getline(in, line);)
            if (line.find("\"Gate Keys") != std::string::npos)
                blocks.push_back(line.substr(line.find('"')));
        EXPECT_EQ(blocks, c.blocks);
    }
    prn::set_print_driver(nullptr);
    std::filesystem::remove(path);
}

TEST(panel_menus_registered, built_panels_offer_labels_for_their_built_in_keypad_only)
{
    types_test::plant_builder_t build;
    doc::node_init_t init;
    init.name = L"Gate";
    const vertex_handle_t plim = doc::registered_device_type(L"plate_plim_a").create_node(build.document, init);
    init.name = L"Hall";
    const vertex_handle_t vrel = doc::registered_device_type(L"plate_vrel_a").create_node(build.document, init);
    const auto captions = [&](vertex_handle_t vertex) {
        std::vector<plant::node_menu_item_t> items;
        dynamic_cast<plant::node_t&>(build.graph().data(vertex)).fill_context_menu(build.document, items, vertex);
        std::vector<std::wstring> out;
        for (const plant::node_menu_item_t& item : items)
            out.push_back(item.caption);
        return out;
    };
    const std::vector<std::wstring> of_plim = captions(plim);
    EXPECT_NE(std::find(of_plim.begin(), of_plim.end(), L"Print labels"), of_plim.end());
    const std::vector<std::wstring> of_vrel = captions(vrel);
    EXPECT_EQ(std::find(of_vrel.begin(), of_vrel.end(), L"Print labels"), of_vrel.end()) << "no built-in keypad";
    ASSERT_FALSE(of_vrel.empty());
    EXPECT_EQ(of_vrel.back(), L"Set date/time");

    // The built-in keypad (model 0: 4 rows of 2 single keys) gives one block of eight labels.
    const auto document = prn::make_label_document(build.graph(), build.graph().get_vertex_id(plim), true);
    ASSERT_EQ(document->blocks().size(), 1u);
    EXPECT_EQ(document->blocks()[0].title_.rfind(L"Gate ", 0), 0u);
    EXPECT_EQ(document->blocks()[0].labels_.size(), 8u);
    EXPECT_EQ(document->blocks()[0].size(), prn::mm_point_t(55.4, 4 * 13.0 + 19));
}

// ---- Make master ---------------------------------------------------------------------------------

class make_master_test : public panel_menus_test {
protected:
    void SetUp() override
    {
        panel_menus_test::SetUp();
        first = ip_panel(L"First", 1);
        second = ip_panel(L"Second", 0);
        p.document.mark_saved();
    }
    vertex_handle_t ip_panel(const std::wstring& name, std::uint32_t master)
    {
        const vertex_handle_t vertex = panel<plant::node_plate_ip_t>(L"plate_ip_a", name);
        ip(vertex).master_ = master;
        return vertex;
    }
    plant::node_plate_ip_t& ip(vertex_handle_t vertex)
    {
        return dynamic_cast<plant::node_plate_ip_t&>(p.plant().data(vertex));
    }
    std::vector<std::uint32_t> masters() { return {ip(first).master_, ip(second).master_}; }

    vertex_handle_t first = nullptr;
    vertex_handle_t second = nullptr;
};

TEST_F(make_master_test, the_master_stays_and_no_step_is_added)
{
    plant::node_plate_ip_t::make_master(p.document, p.id(first));
    EXPECT_EQ(masters(), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_TRUE(p.document.get_undo_list().empty());
    EXPECT_FALSE(p.document.has_open_transaction());
}

TEST_F(make_master_test, another_panel_takes_the_flag_in_one_undo_step)
{
    plant::node_plate_ip_t::make_master(p.document, p.id(second));
    EXPECT_EQ(masters(), (std::vector<std::uint32_t>{0, 1}));
    ASSERT_EQ(p.document.get_undo_list().size(), 1u);
    EXPECT_FALSE(p.document.has_open_transaction());
    p.document.undo(p.document);
    EXPECT_EQ(masters(), (std::vector<std::uint32_t>{1, 0}));
    p.document.redo(p.document);
    EXPECT_EQ(masters(), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(make_master_test, the_menu_entry_acts_on_its_panel_and_an_unlinked_master_does_not_count)
{
    // A master that is not linked to the plant root is no master: only the chosen panel
    // changes.
    const vertex_handle_t loose = p.add<plant::node_plate_ip_t>(L"plate_ip_a", L"Loose", L"");
    ip(loose).master_ = 1;
    ip(first).master_ = 0;
    std::vector<plant::node_menu_item_t> items;
    ip(second).fill_context_menu(p.document, items, second);
    ASSERT_FALSE(items.empty());
    ASSERT_EQ(items.back().caption, L"Make master");
    items.back().action();
    EXPECT_EQ(masters(), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(ip(loose).master_, 1u);
    EXPECT_EQ(p.document.get_undo_list().size(), 1u);
}

} // namespace
