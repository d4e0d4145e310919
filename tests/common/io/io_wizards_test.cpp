// The creation wizards of the I/O types, run as the devices view runs a drop (the type's
// handler, its wizard and the headless dialog, in one user action): the proposals that carry
// over from run to run, the counts, the jw16e badge-reader link, the IP-panel address rule,
// the TSN08 two-stage build and the relay-event "Type:" lists; every run is one undo step
// that restores the plant exactly. Also the numbered-device insertion and the "Collect ID"
// entry of badge inputs and jw16e modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "io_types_fixture.hpp"
#include "io/install.hpp"
#include "io/io_menus.hpp"
#include "io/io_wizards.hpp"
#include "modular/modular_io_types.hpp"
#include "programming/program_commands.hpp"
#include "support/keyed_type.hpp"
#include "support/plant_text.hpp"
#include "support/restore.hpp"

namespace {

using plant::vertex_handle_t;
using gui::headless::environment_t;
using gui::headless::window_t;

constexpr wchar_t node_key[] = L"io-wizards-test-node";
constexpr wchar_t ossel_key[] = L"block_ossel";
constexpr wchar_t pavro_key[] = L"plate-pavrov";
constexpr wchar_t plain_panel_key[] = L"plate_plim_a";

struct layers_t {
    layers_t()
    {
        io_test::install_layers();
        plant::register_io_node_export_keys();
    }
    test::restore_t<plant::node_services_t> saved{plant::node_services()};
};

// A dialog answer: the description typed (null: as proposed) and the count typed (null: as
// offered).
struct answer_t {
    const wchar_t* description = nullptr;
    const wchar_t* count = nullptr;
};

class IoWizards : public ::testing::Test {
protected:
    plant::plant_t& graph() { return document.plant_; }

    // A plain node of a test type (or of the keyed type given), optionally on a pad.
    template <const wchar_t* KEY = node_key>
    vertex_handle_t node(const std::wstring& name, vertex_handle_t on_pad = nullptr)
    {
        const vertex_handle_t v = graph().add_vertex(boost::make_shared<plant::node_named_t>(name, test::keyed_type<KEY>()));
        if (on_pad)
            attach(on_pad, v);
        return v;
    }
    // A physical node at the bus address.
    vertex_handle_t device(const std::wstring& name, std::uint32_t address)
    {
        auto data = boost::make_shared<plant::node_physical_t>(name, test::keyed_type<node_key>(), L"");
        data->set_address(address);
        return graph().add_vertex(data);
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        const vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(vertex_handle_t on_pad, vertex_handle_t v) { graph().add_edge(on_pad, v, 0, plant::attach_color_e); }

    // Registers the document's drop handler of the type, as the devices palette does.
    void offer_handler(const std::wstring& key)
    {
        std::unique_ptr<doc::build_source_t> handler(doc::registered_device_type(key).make_dragndrop_handler(document));
        document.add_typeinfo(key, std::make_shared<doc::dragndrop_record_t>(std::move(handler)));
    }

    // Drops the type on the target through its handler, answering the wizard's dialog with
    // `answer`, as one user action. A run that changes the plant is one undo step: undo
    // gives back the plant as it was, redo the result.
    void drop(const std::wstring& key, vertex_handle_t target, std::function<void(window_t&)> answer)
    {
        std::unique_ptr<doc::dragndrop_handler_t> handler(doc::registered_device_type(key).make_dragndrop_handler(document));
        ASSERT_TRUE(handler);
        env.on_modal(std::move(answer));
        const std::wstring before = test::plant_text_but_id_counter(graph());
        const std::size_t steps = document.get_undo_list().size();
        {
            doc::transaction_t action(document);
            handler->drop(target);
        }
        const std::wstring after = test::plant_text_but_id_counter(graph());
        if (after == before) {
            EXPECT_EQ(document.get_undo_list().size(), steps);
            return;
        }
        ASSERT_EQ(document.get_undo_list().size(), steps + 1) << "one run, one undo step";
        document.undo(document);
        EXPECT_EQ(test::plant_text_but_id_counter(graph()), before);
        document.redo(document);
        EXPECT_EQ(test::plant_text_but_id_counter(graph()), after);
    }
    void drop(const std::wstring& key, vertex_handle_t target, answer_t answer = {})
    {
        drop(key, target, [answer](window_t& w) {
            if (answer.description)
                w.edit_after(translate(L"Description:")).type(answer.description);
            if (answer.count)
                w.combo_at(w.widgets_of(gui::headless::widget_kind_e::combo_e).size() - 1).type(answer.count);
            w.button(translate(L"Ok")).click();
        });
    }

    std::vector<vertex_handle_t> children(vertex_handle_t owner, plant::category_t category)
    {
        return plant::get_child_nodes(graph(), owner, plant::category_mask_t(category));
    }
    std::vector<std::wstring> names(const std::vector<vertex_handle_t>& vertices)
    {
        std::vector<std::wstring> out;
        for (vertex_handle_t v : vertices)
            out.push_back(graph().data(v).get_name());
        return out;
    }
    std::uint32_t address(vertex_handle_t v) { return dynamic_cast<plant::node_addressable_t&>(graph().data(v)).get_address(); }
    // What hangs on the node's own pad of the category.
    std::vector<vertex_handle_t> on_own_pad(vertex_handle_t owner, plant::category_t category)
    {
        const vertex_handle_t p = graph().find_pad(owner, category);
        std::vector<vertex_handle_t> out;
        if (!p)
            return out;
        for (auto [it, end] = graph().incident_edges(p); it != end; ++it)
            if (graph().far_end(*it) != owner)
                out.push_back(graph().far_end(*it));
        return out;
    }
    std::wstring display_name(const std::wstring& key) { return doc::registered_device_type(key).get_display_name(); }
    doc::node_init_t& proposal_of(const std::wstring& key)
    {
        wizard_.reset(doc::registered_device_type(key).make_build_wizard());
        return dynamic_cast<gui::dialog_description_base_t&>(*wizard_).node_init();
    }

    layers_t layers;
    environment_t env;
    modular_test::document_t document{L"I/O wizards test plant"};
    std::unique_ptr<doc::build_wizard_t> wizard_;
};

using entries_t = std::vector<std::wstring>;

TEST_F(IoWizards, input_pages_number_their_devices_on_from_run_to_run_each_with_its_own_proposal)
{
    const vertex_handle_t keypad = node(L"Keypad");
    pad(keypad, plant::code_input_e, 8);
    pad(keypad, plant::rfid_input_e, 8);
    const std::wstring code = display_name(L"codeinput");
    EXPECT_EQ(code, translate(L"Relay code"));
    EXPECT_EQ(proposal_of(L"codeinput").name, code) << "the first run proposes the type's name";
    const std::wstring badge_first = proposal_of(L"rfid-input").name;
    EXPECT_EQ(badge_first, display_name(L"rfid-input"));

    drop(L"codeinput", keypad, [](window_t& w) {
        EXPECT_EQ(w.combo_at(0).entry_texts(), (entries_t{L"1", L"2", L"3", L"4", L"5"}));
        EXPECT_TRUE(w.combo_at(0).enabled());
        EXPECT_EQ(w.combo_at(0).get_selected_index(), 0);
        w.combo_at(0).pick(2);
        w.button(translate(L"Ok")).click();
    });
    EXPECT_EQ(names(children(keypad, plant::code_input_e)), (entries_t{L"Input " + code, L"Input " + code + L" 1", L"Input " + code + L" 2"}));
    EXPECT_EQ(proposal_of(L"codeinput").name, code + L" 3");
    EXPECT_EQ(proposal_of(L"rfid-input").name, badge_first) << "the badge page keeps its own proposal";

    // A typed count above the page's maximum creates nothing; the confirmed text stays.
    drop(L"codeinput", keypad, answer_t{L"Gate", L"6"});
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages().back().text, L"Invalid value entered. How many?: enter a whole number from 1 to 5.");
    EXPECT_EQ(children(keypad, plant::code_input_e).size(), 3u);
    EXPECT_EQ(proposal_of(L"codeinput").name, L"Gate");
    env.clear_messages();

    // Badges: named by the description alone; the page's list also ends at 5.
    drop(L"rfid-input", keypad, [](window_t& w) {
        EXPECT_EQ(w.combo_at(0).entry_texts(), (entries_t{L"1", L"2", L"3", L"4", L"5"}));
        w.edit_after(translate(L"Description:")).type(L"Badge");
        w.combo_at(0).pick(1);
        w.button(translate(L"Ok")).click();
    });
    EXPECT_EQ(names(children(keypad, plant::rfid_input_e)), (entries_t{L"Badge", L"Badge 1"}));
    EXPECT_EQ(proposal_of(L"codeinput").name, L"Gate") << "the code page is not moved on by badges";

    // A parent whose pad fills up during a run: the devices beyond the free places are not
    // made, without a message.
    const vertex_handle_t small = node(L"Small");
    pad(small, plant::code_input_e, 2);
    drop(L"codeinput", small, answer_t{nullptr, L"5"});
    EXPECT_EQ(children(small, plant::code_input_e).size(), 2u);
    EXPECT_TRUE(env.messages().empty());
    // Cancel creates nothing.
    drop(L"codeinput", keypad, [](window_t& w) { w.button(translate(L"Cancel")).click(); });
    EXPECT_EQ(children(keypad, plant::code_input_e).size(), 3u);
}

TEST_F(IoWizards, jw16e_modules_are_linked_to_the_nearest_badge_reader_above_their_parent)
{
    // Reader -> Ossel block (skipped although it could be a reader) -> Panel -> jw16e. The
    // search starts above the parent, which could be a reader too.
    auto reads_badges = [&](vertex_handle_t v) {
        dynamic_cast<plant::node_t&>(graph().data(v)).add_attach_category(plant::badge_reader_e);
    };
    const vertex_handle_t reader = node(L"Reader");
    reads_badges(reader);
    const vertex_handle_t ossel = node<ossel_key>(L"Ossel", pad(reader, plant::plimplate_e, 4));
    reads_badges(ossel);
    const vertex_handle_t panel = node(L"Panel", pad(ossel, plant::plimplate_e, 4));
    reads_badges(panel);
    pad(panel, plant::access_ctrl_jw16e_e, 4);

    drop(L"module-ojw16e", panel, [](window_t& w) {
        EXPECT_EQ(w.combo_at(0).entry_texts(), (entries_t{L"1", L"2", L"3", L"4"}));
        w.combo_at(0).pick(1);
        w.button(translate(L"Ok")).click();
    });
    const std::vector<vertex_handle_t> modules = children(panel, plant::access_ctrl_jw16e_e);
    ASSERT_EQ(modules.size(), 2u);
    for (vertex_handle_t module : modules)
        EXPECT_EQ(on_own_pad(module, plant::badge_reader_e), std::vector<vertex_handle_t>{reader});

    // A parent without a parent of its own: no link.
    const vertex_handle_t top = node(L"Top");
    reads_badges(top);
    pad(top, plant::access_ctrl_jw16e_e, 4);
    drop(L"module-ojw16e", top, answer_t{});
    ASSERT_EQ(children(top, plant::access_ctrl_jw16e_e).size(), 1u);
    EXPECT_TRUE(on_own_pad(children(top, plant::access_ctrl_jw16e_e)[0], plant::badge_reader_e).empty());

    // No reader up to the top of the tree: no link either.
    const vertex_handle_t lonely = node(L"Lonely", pad(node(L"Plain top"), plant::plimplate_e, 1));
    pad(lonely, plant::access_ctrl_jw16e_e, 4);
    drop(L"module-ojw16e", lonely, answer_t{});
    ASSERT_EQ(children(lonely, plant::access_ctrl_jw16e_e).size(), 1u);
    EXPECT_TRUE(on_own_pad(children(lonely, plant::access_ctrl_jw16e_e)[0], plant::badge_reader_e).empty());
}

TEST_F(IoWizards, a_gresk3_module_below_an_ip_panel_takes_the_first_ip_panel_address)
{
    for (const std::uint32_t panel_address : {0xE00000u, 0xE0ABCDu, 0xE0FFFFu}) {
        const vertex_handle_t panel = device(L"IP panel", panel_address);
        pad(panel, plant::plimaccessories_e, 8);
        drop(L"plimgresk3", panel, [](window_t& w) {
            EXPECT_EQ(w.combo_at(0).entry_texts(), (entries_t{L"1", L"2", L"3", L"4", L"5"}));
            w.combo_at(0).pick(1);
            w.button(translate(L"Ok")).click();
        });
        const std::vector<vertex_handle_t> modules = children(panel, plant::plimaccessories_e);
        ASSERT_EQ(modules.size(), 2u);
        for (vertex_handle_t module : modules)
            EXPECT_EQ(address(module), 0xE00000u) << std::hex << panel_address;
    }
    // Outside the IP-panel range the wizard leaves the address alone.
    for (const std::uint32_t panel_address : {0x010200u, 0xE10000u, 0u}) {
        const vertex_handle_t panel = device(L"Plim panel", panel_address);
        pad(panel, plant::plimaccessories_e, 8);
        drop(L"plimgresk3", panel, answer_t{});
        ASSERT_EQ(children(panel, plant::plimaccessories_e).size(), 1u);
        EXPECT_EQ(address(children(panel, plant::plimaccessories_e)[0]), 0u) << std::hex << panel_address;
    }
}

TEST_F(IoWizards, the_tsn08_wizard_builds_the_module_then_its_jw16e_modules_without_badge_links)
{
    offer_handler(L"module-ojw16e");
    const std::wstring tsn08 = display_name(L"module-tsn08");
    const std::wstring jw16e = display_name(L"module-ojw16e");
    const std::wstring jw16e_page = proposal_of(L"module-ojw16e").name;
    // The proposals live as long as the process: this run starts where earlier runs left them.
    std::unique_ptr<doc::build_wizard_t> tsn08_wizard(doc::registered_device_type(L"module-tsn08").make_build_wizard());
    auto& page = dynamic_cast<gui::dialog_tsn08_page_t&>(*tsn08_wizard);
    const std::wstring group = page.group_node_init().name;
    const std::wstring member = page.node_init().name;
    EXPECT_NE(&page.node_init(), &proposal_of(L"module-ojw16e")) << "the members' proposal is the TSN08 page's own";

    // A badge reader above the panel: the jw16e modules of a TSN08 run still get no link.
    const vertex_handle_t reader = node(L"Reader");
    dynamic_cast<plant::node_t&>(graph().data(reader)).add_attach_category(plant::badge_reader_e);
    const vertex_handle_t panel = device(L"Plim panel", 0x010100);
    attach(pad(reader, plant::plimplate_e, 4), panel);
    pad(panel, plant::plimaccessories_e, 8);

    drop(L"module-tsn08", panel, [&](window_t& w) {
        // Layout: the TSN08 row with the group description, the jw16e heading, then the
        // member description and the count.
        EXPECT_EQ(w.label_at(0).text(), tsn08);
        EXPECT_EQ(w.label_at(1).text(), jw16e);
        EXPECT_EQ(w.label_at(2).text(), translate(L"Description:"));
        EXPECT_EQ(w.label_at(3).text(), translate(L"How many?"));
        EXPECT_EQ(w.edit_at(0).text(), group);
        EXPECT_EQ(w.edit_at(1).text(), member);
        EXPECT_EQ(w.combo_at(0).entry_texts(), (entries_t{L"1", L"2", L"3", L"4"}));
        w.combo_at(0).pick(3);
        w.button(translate(L"Ok")).click();
    });
    const std::vector<vertex_handle_t> groups = children(panel, plant::plimaccessories_e);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(graph().data(groups[0]).get_name(), group);
    EXPECT_EQ(address(groups[0]), 0u);
    const std::vector<vertex_handle_t> members = children(groups[0], plant::access_ctrl_jw16e_e);
    entries_t expected{member};
    for (int i = 0; i < 3; ++i)
        expected.push_back(gui::increment_description(expected.back()));
    EXPECT_EQ(names(members), expected);
    for (vertex_handle_t member : members) {
        EXPECT_TRUE(on_own_pad(member, plant::badge_reader_e).empty());
        EXPECT_EQ(address(member), 0u);
    }
    // Both proposals moved on; the jw16e page's own did not.
    drop(L"module-tsn08", panel, [&](window_t& w) {
        EXPECT_EQ(w.edit_at(0).text(), gui::increment_description(group));
        EXPECT_EQ(w.edit_at(1).text(), gui::increment_description(expected.back()));
        w.button(translate(L"Cancel")).click();
    });
    EXPECT_EQ(proposal_of(L"module-ojw16e").name, jw16e_page);

    // Below an IP panel the module and every jw16e module of the run take 0xE00000.
    const vertex_handle_t ip = device(L"IP panel", 0xE00042);
    pad(ip, plant::plimaccessories_e, 8);
    drop(L"module-tsn08", ip, [](window_t& w) {
        w.edit_at(0).type(L"Lift");
        w.combo_at(0).pick(1);
        w.button(translate(L"Ok")).click();
    });
    ASSERT_EQ(children(ip, plant::plimaccessories_e).size(), 1u);
    const vertex_handle_t lift = children(ip, plant::plimaccessories_e)[0];
    EXPECT_EQ(graph().data(lift).get_name(), L"Lift");
    EXPECT_EQ(address(lift), 0xE00000u);
    ASSERT_EQ(children(lift, plant::access_ctrl_jw16e_e).size(), 2u);
    for (vertex_handle_t member : children(lift, plant::access_ctrl_jw16e_e))
        EXPECT_EQ(address(member), 0xE00000u);
}

TEST_F(IoWizards, a_tsn08_run_in_a_document_without_jw16e_modules_makes_the_module_alone)
{
    const vertex_handle_t panel = device(L"Plim panel", 0x010100);
    pad(panel, plant::plimaccessories_e, 8);
    drop(L"module-tsn08", panel, answer_t{nullptr, L"3"});
    ASSERT_EQ(children(panel, plant::plimaccessories_e).size(), 1u);
    EXPECT_TRUE(children(children(panel, plant::plimaccessories_e)[0], plant::access_ctrl_jw16e_e).empty());
    EXPECT_TRUE(env.messages().empty());
}

TEST_F(IoWizards, relay_event_wizards_offer_their_kinds_and_keep_their_own_choice)
{
    const vertex_handle_t pavro = node<pavro_key>(L"Pavro", pad(node(L"Top"), plant::plimplate_e, 4));
    const vertex_handle_t on_pavro = node(L"Relay", pad(pavro, plant::plimplate_e, 4));
    pad(on_pavro, plant::plimevent_e, 10);
    const vertex_handle_t plim = node<plain_panel_key>(L"Plim", pad(node(L"Top 2"), plant::plimplate_e, 4));
    const vertex_handle_t on_plim = node(L"Relay 2", pad(plim, plant::plimplate_e, 4));
    pad(on_plim, plant::plimevent_e, 10);

    entries_t full;
    drop(L"relayevent", on_pavro, [&](window_t& w) {
        EXPECT_EQ(w.label_at(0).text(), translate(L"Type:"));
        full = w.combo_at(0).entry_texts();
        // The first choice of the process: "Plate door open".
        EXPECT_EQ(w.combo_at(0).get_selected_index(), 0);
        w.combo_at(0).pick(translate(L"Aux 16"));
        w.button(translate(L"Ok")).click();
    });
    ASSERT_EQ(full.size(), 53u);
    EXPECT_EQ(full.front(), translate(L"Plate door open"));
    EXPECT_EQ(full[17], translate(L"Aux 15"));
    EXPECT_EQ(full[18], translate(L"Aux 16"));
    EXPECT_EQ(full.back(), translate(L"Latch "));
    const std::vector<vertex_handle_t> events = children(on_pavro, plant::plimevent_e);
    ASSERT_EQ(events.size(), 1u);
    auto* aux = dynamic_cast<plant::node_relay_event_aux_t*>(&graph().data(events[0]));
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->type_, 48u);
    EXPECT_EQ(aux->get_name(), translate(L"Aux 16"));

    // Below another panel: no "Latch "; the next run starts on the last choice.
    drop(L"relayevent", on_plim, [&](window_t& w) {
        const entries_t rows = w.combo_at(0).entry_texts();
        EXPECT_EQ(rows, entries_t(full.begin(), full.end() - 1));
        EXPECT_EQ(w.combo_at(0).get_text(), translate(L"Aux 16"));
        w.combo_at(0).pick(translate(L"Input event"));
        w.button(translate(L"Ok")).click();
    });
    ASSERT_EQ(children(on_plim, plant::plimevent_e).size(), 1u);
    EXPECT_NE(dynamic_cast<plant::node_relay_event_input_t*>(&graph().data(children(on_plim, plant::plimevent_e)[0])), nullptr);

    // The GSM wizard: "Input event" only, and its own record starts with nothing chosen;
    // confirming without a choice creates nothing.
    drop(L"gsm_relayevent", on_plim, [](window_t& w) {
        EXPECT_EQ(w.combo_at(0).entry_texts(), entries_t{translate(L"Input event")});
        EXPECT_EQ(w.combo_at(0).get_selected_index(), -1);
        w.button(translate(L"Ok")).click();
    });
    EXPECT_EQ(children(on_plim, plant::plimevent_e).size(), 1u);
    drop(L"gsm_relayevent", on_plim, [](window_t& w) {
        EXPECT_EQ(w.combo_at(0).get_selected_index(), -1);
        w.combo_at(0).pick(0);
        w.button(translate(L"Ok")).click();
    });
    ASSERT_EQ(children(on_plim, plant::plimevent_e).size(), 2u);
    const auto& gsm = dynamic_cast<plant::node_relay_event_input_t&>(graph().data(children(on_plim, plant::plimevent_e)[1]));
    EXPECT_EQ(gsm.type_, 34u);
    EXPECT_EQ(gsm.get_type_name(), L"gsm_relayevent");
    // The standard wizard kept its own choice.
    drop(L"relayevent", on_plim, [](window_t& w) {
        EXPECT_EQ(w.combo_at(0).get_text(), translate(L"Input event"));
        w.button(translate(L"Cancel")).click();
    });

    // No kind has code 16.
    doc::node_init_t init;
    init.value = 16;
    EXPECT_EQ(doc::registered_device_type(L"relayevent").create_node(document, init), nullptr);
}

TEST_F(IoWizards, numbered_devices_hang_on_a_numbered_pad_of_their_own)
{
    const vertex_handle_t module = node(L"Module");
    const vertex_handle_t outputs = doc::insert_numbered_device(document, L"gresk3outputs", module, 5, L"");
    const vertex_handle_t inputs = doc::insert_numbered_device(document, L"gresk3inputs", module, 7, L"Keys");
    ASSERT_TRUE(outputs && inputs);
    EXPECT_EQ(graph().data(outputs).get_name(), display_name(L"gresk3outputs"));
    EXPECT_EQ(graph().data(inputs).get_name(), L"Keys");
    std::vector<std::uint32_t> numbers;
    for (auto [it, end] = graph().incident_edges(module); it != end; ++it) {
        ASSERT_EQ(graph().edge_color(*it), plant::own_pad_color_e);
        const auto& numbered = dynamic_cast<const plant::pad_numbered_t&>(graph().data(graph().far_end(*it)));
        EXPECT_EQ(numbered.category(), plant::numbered_e);
        EXPECT_EQ(numbered.degree(), 1u);
        numbers.push_back(numbered.number_);
    }
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{5, 7}));
    EXPECT_EQ(plant::find_parent_node(graph(), inputs, plant::tree_categories()), module);
}

TEST_F(IoWizards, badge_inputs_and_jw16e_modules_offer_collect_id_once)
{
    test::restore_t<net::run_services_t> saved_runs{net::run_services()};
    // As the program starts: the programming commands' base entries, then the I/O layer.
    plant::node_menus().clear();
    net::install_programming_commands();
    plant::install_io_menus();
    std::vector<std::uint32_t> asked;
    net::run_services().collect_service_pin = [&](doc::document_t&, std::uint32_t id) { asked.push_back(id); };

    auto menu = [&](vertex_handle_t v) {
        std::vector<plant::node_menu_item_t> items;
        dynamic_cast<plant::node_t&>(graph().data(v)).fill_context_menu(document, items, v);
        return items;
    };
    const vertex_handle_t badge = graph().add_vertex(
        boost::make_shared<plant::node_input_rfid_t>(L"B", &doc::registered_device_type(L"rfid-input")));
    const vertex_handle_t jw16e = graph().add_vertex(
        boost::make_shared<plant::node_module_jw16e_t>(L"J", &doc::registered_device_type(L"module-ojw16e")));
    const vertex_handle_t code = graph().add_vertex(
        boost::make_shared<plant::node_input_code_t>(L"C", &doc::registered_device_type(L"codeinput")));
    for (vertex_handle_t v : {badge, jw16e}) {
        const std::vector<plant::node_menu_item_t> items = menu(v);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].caption, translate(L"Collect ID"));
        EXPECT_EQ(items[0].image, L"label.png");
        ASSERT_TRUE(items[0].action);
        items[0].action();
    }
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{graph().get_vertex_id(badge), graph().get_vertex_id(jw16e)}));
    EXPECT_TRUE(menu(code).empty());
}

} // namespace
