// The discovery window as a user works with it: a search over the device emulator brings the
// devices in as detached nodes (one undo step, a ding each, none twice), a planned panel's
// identifier box then offers what was found, a found badge dropped onto a badge of the plant
// gives it its codes, the device menu offers the single-device services, and the window
// follows the document's views.
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/transaction.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/user_nodes.hpp"
#include "discovery/discovery_dialog.hpp"
#include "discovery/install.hpp"
#include "discovery_fixture.hpp"
#include "gui/headless_factory.hpp"
#include "programming/clear_password_frames.hpp"
#include "shell/encryption.hpp"
#include "shell/main_window.hpp"
#include "shell/process.hpp"
#include "views/devices_view.hpp"
#include "support/keyed_type.hpp"
#include "support/window_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

// The audio Vrel panel as the panel catalogue, which this program does not link, registers it:
// its graphics install from the discovery window.
constexpr wchar_t vrel_panel_key[] = L"plate_vrel_a";
const doc::device_type_registrar_t register_vrel_panel(vrel_panel_key, &test::keyed_type<vrel_panel_key>,
                                                       {doc::capability_e::vrel_panel});

using discovery_test::emulated_plant_t;
using gui::headless::window_t;
using pairs_t = std::vector<std::pair<std::wstring, std::wstring>>;

// Lines "  text" of the items under the tree's top item.
std::vector<std::wstring> discovery_tree_lines(gui::tree_t* tree)
{
    std::vector<std::wstring> out;
    auto& fake = gui::headless::fake_of(tree);
    if (fake.root())
        for (const auto& item : fake.root()->children())
            out.push_back(L"  " + item->text_);
    return out;
}

gui::tree_item_t* discovery_item(gui::tree_t* tree, const std::wstring& text)
{
    gui::tree_item_t* item = gui::headless::fake_of(tree).find(text);
    EXPECT_NE(item, nullptr) << "no item " << std::string(text.begin(), text.end());
    return item;
}

// (id, name) of every vertex, in plant order.
std::vector<std::pair<std::uint32_t, std::wstring>> every_vertex(const plant::plant_t& plant)
{
    std::vector<std::pair<std::uint32_t, std::wstring>> out;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) { out.emplace_back(plant.get_vertex_id(v), plant.data(v).get_name()); });
    return out;
}

struct discovery_window : ::testing::Test {
    discovery_window()
        : saved_services(plant::discovery_services()),
          saved_commands(gui::main_window_commands()),
          saved_view_services(doc::devices_view_services())
    {
        plant::install_discovery();
        EXPECT_TRUE(plant::discovery_services().found_sound);
        EXPECT_TRUE(plant::discovery_services().set_can_id);
        EXPECT_TRUE(plant::discovery_services().clear_password);
        EXPECT_TRUE(plant::discovery_services().factory_default);
        plant::discovery_services().found_sound = [this] { ++dings; };
    }
    ~discovery_window() override
    {
        plant::discovery_services() = saved_services;
        gui::main_window_commands() = saved_commands;
        doc::devices_view_services() = saved_view_services;
    }

    bool wait(const std::function<bool()>& done) { return env.pump_until(done, std::chrono::seconds(20)); }

    // Plays the searching window: waits for `rows` devices, then presses "Stop".
    void stop_after(std::size_t rows)
    {
        env.on_modal([this, rows](window_t& w) {
            auto& list = w.list_at(0);
            ASSERT_TRUE(wait([&] { return !list.get_item_text(static_cast<int>(rows) - 1, 1).empty(); })) << w.describe();
            EXPECT_TRUE(w.button(L"Stop").click());
        });
    }

    plant::discovery_services_t saved_services;
    gui::window_commands_t saved_commands;
    doc::devices_view_services_t saved_view_services;
    int dings = 0;
    gui::headless::environment_t env;
};

TEST_F(discovery_window, search_brings_found_devices_in_once_then_they_are_used_in_the_plant)
{
    emulated_plant_t fx;
    auto& document = fx.document;
    const plant::vertex_handle_t planned = document.add_linked(L"plate_plim_a", L"Panel 1", L"");
    const plant::vertex_handle_t alice = document.add_linked(L"badge", L"Alice", L"");
    gui::discovery_dialog_t dialog(document);

    pairs_t found, after_second;
    std::vector<std::wstring> tree_before, tree_after, offered;
    std::wstring alice_rfid;
    bool alice_manual_empty = false, drop_refused_on_panel = false;
    env.on_modal([&](window_t& w) {
        tree_before = discovery_tree_lines(dialog.tree());
        stop_after(5);
        EXPECT_TRUE(w.button(L"Search").click());
        found = discovery_test::describe(document.plant_, plant::detached_devices(document.plant_));
        tree_after = discovery_tree_lines(dialog.tree());

        // A second search finds the same devices: nothing new.
        stop_after(5);
        EXPECT_TRUE(w.button(L"Search").click());
        after_second = discovery_test::describe(document.plant_, plant::detached_devices(document.plant_));

        // The planned panel's identifier box offers the panels found.
        window_t page(gui::headless::window_kind_e::panel_e);
        gui::combo_t* box = page.make_combo(false);
        plant::fill_widget_from_node(box, document, dynamic_cast<plant::node_physical_t&>(document.plant_.data(planned)),
                                     planned);
        offered = gui::headless::fake_of(box).entry_texts();
        delete box;

        // The found badge dropped onto Alice gives her its code; not onto a panel.
        auto& tree = gui::headless::fake_of(dialog.tree());
        gui::tree_item_t* found_badge = discovery_item(dialog.tree(), L"Model badge");
        ASSERT_TRUE(tree.begin_drag(found_badge));
        drop_refused_on_panel = !tree.drag_over(discovery_item(dialog.tree(), L"Panel 1"));
        EXPECT_TRUE(tree.drag_over(discovery_item(dialog.tree(), L"Alice")));
        EXPECT_TRUE(tree.drop(discovery_item(dialog.tree(), L"Alice")));
        tree.end_drag(nullptr);
        const auto& badge = dynamic_cast<plant::node_badge_user_t&>(document.plant_.data(alice));
        alice_rfid = badge.get_rfid();
        alice_manual_empty = badge.manual_.empty();
        EXPECT_NE(badge.rfid_, L"123456789ABC") << "kept as cipher text";
        EXPECT_TRUE(w.button(L"Close").click());
    });
    EXPECT_EQ(dialog.show(), 0);

    EXPECT_EQ(tree_before, (std::vector<std::wstring>{L"  Panel 1", L"  Alice"}));
    const pairs_t expected{{L"block_plim", discovery_test::block_identifier},
                           {L"plate_plim_a", L"4C1234"},
                           {L"plate_plim_a", L"4C5678"},
                           {L"drassa", L"A4000042"},
                           {L"badge", L"123456789ABC"}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(tree_after, (std::vector<std::wstring>{L"  Panel 1", L"  Alice", L"  Model block_plim",
                                                     L"  Model plate_plim_a", L"  Model plate_plim_a", L"  Model drassa",
                                                     L"  Model badge"}));
    EXPECT_EQ(after_second, expected);
    EXPECT_EQ(dings, 5) << "one per device inserted, none on the second search";
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"4C1234", L"4C5678"}));
    EXPECT_TRUE(drop_refused_on_panel);
    EXPECT_EQ(alice_rfid, L"123456789ABC");
    EXPECT_TRUE(alice_manual_empty) << "a found badge brings its RFID alone";

    // The window closed: the found devices left the plant, the codes placed on Alice stayed.
    EXPECT_TRUE(plant::detached_devices(document.plant_).empty());
    EXPECT_EQ(dynamic_cast<plant::node_badge_user_t&>(document.plant_.data(alice)).get_rfid(), L"123456789ABC");
    EXPECT_TRUE(document.get_views().empty()) << "the window left the document's views";
    // The history stays whole: one undo brings the found devices back as they were when the
    // window closed, the next takes the drop back, the next the first search's five devices.
    document.undo(document);
    EXPECT_EQ(plant::detached_devices(document.plant_).size(), 5u);
    document.undo(document);
    EXPECT_EQ(dynamic_cast<plant::node_badge_user_t&>(document.plant_.data(alice)).get_rfid(), L"");
    document.undo(document);
    EXPECT_TRUE(plant::detached_devices(document.plant_).empty());
}

TEST_F(discovery_window, what_a_search_found_leaves_the_plant_with_the_window)
{
    emulated_plant_t fx;
    auto& document = fx.document;
    document.add_linked(L"plate_plim_a", L"Panel 1", L"");
    const std::uint32_t next_id = document.plant_.get_next_id();
    const auto before = every_vertex(document.plant_);
    ASSERT_TRUE(document.is_saved());

    // Two searches (the second finds nothing new), then the window closes.
    std::size_t found_while_open = 0;
    bool modified_while_open = false;
    gui::discovery_dialog_t dialog(document);
    env.on_modal([&](window_t& w) {
        stop_after(5);
        EXPECT_TRUE(w.button(L"Search").click());
        stop_after(5);
        EXPECT_TRUE(w.button(L"Search").click());
        found_while_open = plant::detached_devices(document.plant_).size();
        modified_while_open = !document.is_saved();
        EXPECT_TRUE(w.button(L"Close").click());
    });
    EXPECT_EQ(dialog.show(), 0);
    EXPECT_EQ(found_while_open, 5u);
    EXPECT_TRUE(modified_while_open);

    // As before the window: the same vertices, the id counter, no step to undo, saved.
    EXPECT_EQ(every_vertex(document.plant_), before);
    EXPECT_EQ(document.plant_.get_next_id(), next_id);
    EXPECT_FALSE(document.can_undo());
    EXPECT_FALSE(document.can_redo());
    EXPECT_TRUE(document.is_saved());
    EXPECT_EQ(dings, 5);
}

TEST_F(discovery_window, a_cancelled_search_creates_nothing)
{
    emulated_plant_t fx;
    env.on_modal([this](window_t& w) {
        ASSERT_TRUE(wait([&] { return !w.list_at(0).get_item_text(2, 1).empty(); }));
        EXPECT_TRUE(w.button(L"Cancel").click());
    });
    EXPECT_TRUE(plant::search_devices(fx.document).empty());
    EXPECT_TRUE(plant::detached_devices(fx.document.plant_).empty());
    EXPECT_FALSE(fx.document.can_undo());
    EXPECT_EQ(dings, 0);
}

TEST(discovery_badge_drop, only_a_found_badge_onto_a_badge_of_the_plant)
{
    discovery_test::emulated_document_t document;
    const plant::vertex_handle_t alice = document.add_linked(L"badge", L"Alice", L"");
    const plant::vertex_handle_t bob = document.add_linked(L"badge", L"Bob", L"\t11223344");
    const plant::vertex_handle_t panel = document.add_linked(L"plate_plim_a", L"Panel 1", L"");
    const plant::vertex_handle_t found = document.plant_.add_vertex(
        boost::make_shared<plant::node_badge_user_t>(L"Found", discovery_test::type_of(L"badge"), L"\t55667788"));
    const plant::vertex_handle_t found_panel = document.plant_.add_vertex(
        boost::make_shared<plant::node_physical_t>(L"Found panel", discovery_test::type_of(L"plate_plim_a"), L"4C1234"));
    const struct {
        const char* name;
        plant::vertex_handle_t source, target;
        bool drops;
    } cases[] = {
        {"found_badge_onto_plant_badge", found, alice, true},
        {"found_badge_onto_a_panel", found, panel, false},
        {"plant_badge_onto_plant_badge", bob, alice, false},
        {"found_panel_onto_plant_badge", found_panel, alice, false},
        {"onto_itself", found, found, false},
        {"nothing_dragged", nullptr, alice, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plant::can_drop_found_badge(document.plant_, c.source, c.target), c.drops);
    }
    EXPECT_FALSE(plant::drop_found_badge(document, bob, alice));
    EXPECT_EQ(dynamic_cast<plant::node_badge_user_t&>(document.plant_.data(alice)).get_rfid(), L"");
    EXPECT_TRUE(plant::drop_found_badge(document, found, alice));
    EXPECT_EQ(dynamic_cast<plant::node_badge_user_t&>(document.plant_.data(alice)).get_rfid(), L"55667788");
}

TEST_F(discovery_window, device_menu_offers_the_services_for_devices_only)
{
    emulated_plant_t fx;
    auto& document = fx.document;
    const plant::vertex_handle_t panel = document.add_linked(L"plate_plim_a", L"Panel 1", L"4C1234");
    std::vector<std::pair<std::wstring, plant::vertex_handle_t>> calls;
    auto record = [&calls](const wchar_t* name) {
        return [&calls, name](doc::document_t&, plant::vertex_handle_t v) { calls.emplace_back(name, v); };
    };
    auto& services = plant::discovery_services();
    services.set_can_id = record(L"can");
    services.clear_password = record(L"clear");
    services.factory_default = record(L"default");

    const auto entries = plant::discovery_menu(document, panel);
    std::vector<std::wstring> labels;
    for (const auto& e : entries)
        labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Set CAN ID", L"Clear password", L"Factory default",
                                                 L"Firmware version", L"Device recovery", L"Take the capsa"}));
    for (const auto& e : entries)
        if (e.action)
            e.action();
    EXPECT_EQ(calls, (std::vector<std::pair<std::wstring, plant::vertex_handle_t>>{
                         {L"can", panel}, {L"clear", panel}, {L"default", panel}}));
    EXPECT_TRUE(plant::discovery_menu(document, document.root).empty()) << "the plant root is no device";
    EXPECT_TRUE(plant::discovery_menu(document, nullptr).empty());

    // A Vrel panel offers its graphics too.
    constexpr wchar_t vrel_key[] = L"plate_vrel_a";
    static test::test_type_t vrel_type(vrel_key, doc::system_kind_plim);
    const plant::vertex_handle_t vrel =
        document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"Vrel", &vrel_type, L"4D0001"));
    bool graphics = false;
    for (const auto& e : plant::discovery_menu(document, vrel))
        graphics = graphics || (e.label == L"Install Graphics" && e.icon == L"vrelskin.png");
    EXPECT_TRUE(graphics);
}

TEST_F(discovery_window, clear_password_runs_on_a_found_device)
{
    emulated_plant_t fx({discovery_test::search_devices, "clear-password on"});
    stop_after(5);
    const std::vector<plant::vertex_handle_t> found = plant::search_devices(fx.document);
    ASSERT_EQ(found.size(), 5u);
    const plant::vertex_handle_t block = found.front(); // the device at the end of the link
    const auto entries = plant::discovery_menu(fx.document, block);
    const auto clear = std::find_if(entries.begin(), entries.end(),
                                    [](const doc::menu_entry_t& e) { return e.label == L"Clear password"; });
    ASSERT_NE(clear, entries.end());

    const std::uint16_t code = net::unlock::unlock_code(discovery_test::block_address);
    std::wstring status;
    env.set_modal_timeout(std::chrono::seconds(30));
    env.on_modal([code](window_t& w) {
        w.edit_at(0).type(format_number(code, 16, 4));
        w.button(L"Ok").click();
    });
    env.on_modal([&](window_t& w) {
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"Close" && w.label_at(0).text().find(L"Password") == 0; }))
            << w.describe();
        status = w.label_at(0).text();
        w.button_at(0).click();
    });
    clear->action();
    EXPECT_EQ(status, L"Password cleared, wait a minute until device terminates reboot");
    EXPECT_NE(fx.emulator.command("stats").find("passwords-cleared 1"), std::string::npos) << fx.emulator.command("stats");
}

TEST_F(discovery_window, the_main_window_entry_opens_it_and_the_devices_view_closes_it)
{
    auto document = std::make_shared<discovery_test::emulated_document_t>();
    ASSERT_TRUE(test::window_command_registered(gui::window_command::discovery));
    std::size_t views_while_open = 0;
    bool open_known = false;
    env.on_modal([&](window_t& w) {
        views_while_open = document->get_views().size();
        open_known = gui::discovery_dialog_t::open_for(*document) != nullptr;
        EXPECT_EQ(w.title(), L"Device discovery");
        // The devices view going away closes the window.
        doc::devices_view_services().close_discovery(*document);
    });
    test::run_window_command(gui::window_command::discovery, document);
    EXPECT_EQ(views_while_open, 1u);
    EXPECT_TRUE(open_known);
    EXPECT_TRUE(document->get_views().empty());
    EXPECT_EQ(gui::discovery_dialog_t::open_for(*document), nullptr);
    EXPECT_EQ(env.timeouts(), 0) << "closed by the devices view, not by the test's time-out";
    test::run_window_command(gui::window_command::discovery, nullptr); // nothing without a document
}

} // namespace
