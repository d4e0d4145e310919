// The pages of the Plim and Tarn blocks: the rows by plant, the lists, the limits of the times,
// the default door, the flags set on the devices below after a time change, and the apply as
// one undo step (rolled back whole on an error).
#include "blocks/block_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/validation.hpp"
#include "gui/headless_factory.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "shell/options.hpp"
#include "support/keyed_type.hpp"
#include "support/plant_text.hpp"
#include "support/restore.hpp"

namespace block_pages_test {

using plant::vertex_handle_t;
using widgets = std::vector<std::wstring>;

inline constexpr wchar_t plim_key[] = L"block_plim";
inline constexpr wchar_t tarn_key[] = L"block_tarn";
inline constexpr wchar_t panel_key[] = L"plate_plim_a";
inline constexpr wchar_t tarn_panel_key[] = L"plate_tarn_a";
inline constexpr wchar_t switchboard_key[] = L"drassa-sb";
inline constexpr wchar_t unit_key[] = L"user-unit";

// A block type with the display name the page header shows.
template <const wchar_t* KEY>
struct block_type_t : test::keyed_type_t<KEY> {
    std::wstring get_display_name() const override { return L"Block Zefra"; }
    static doc::device_type_info_t* instance()
    {
        static block_type_t type;
        return &type;
    }
};

enum class plant_kind_e { plim, tarn, ossel };

class block_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Block page plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t plim[] = {{L"block_plim", 0, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t tarn[] = {{L"block_tarn", 0, false}, {nullptr, 0, false}};
        // The IP step brings the Ossel plant types: a table that lists "block_ossel" stands in.
        static const doc::device_type_ref_t ossel[] = {
            {L"block_ossel", 0, false}, {L"block_plim", 0, false}, {L"block_tarn", 0, false}, {nullptr, 0, false}};
        return kind_ == plant_kind_e::plim ? plim : kind_ == plant_kind_e::tarn ? tarn : ossel;
    }

    plant_kind_e kind_ = plant_kind_e::plim;
};

// root -> block A (panels P1, P2, a Tarn panel T1, a switchboard S1, a unit, nested block N
// with panel P3 and a unit U2 holding switchboard S2) ; root -> panel P0 ; an unplaced panel.
// Every device starts as programmed (edited_ false).
struct block_plant_t {
    explicit block_plant_t(plant_kind_e kind, bool tarn_block = false)
    {
        plant::register_block_export_keys();
        plant::register_panel_node_export_keys();
        document.kind_ = kind;
        root = plant().add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Root")));
        root_pad = pad(root, plant::plimplant_e, 100);
        p0 = hang_at(root_pad, panel(L"P0"));
        block = hang_at(root_pad, make_block(L"Block A", tarn_block));
        door_pad = pad(block, plant::door_unlock_e, 1);
        block_pad = pad(block, plant::plimplates_e, 20);
        p1 = hang_at(block_pad, panel(L"P1"));
        t1 = hang_at(block_pad, boost::make_shared<plant::node_plate_tarn_t>(
                                    L"T1", test::keyed_type<tarn_panel_key>(), L""));
        p2 = hang_at(block_pad, panel(L"P2"));
        s1 = hang_at(block_pad, physical(L"S1", test::keyed_type<switchboard_key>()));
        unit = hang_at(block_pad, physical(L"U1", test::keyed_type<unit_key>()));
        nested = hang_at(block_pad, make_block(L"Block N", false));
        const vertex_handle_t nested_pad = pad(nested, plant::plimplates_e, 20);
        p3 = hang_at(nested_pad, panel(L"P3"));
        u2 = hang_at(nested_pad, physical(L"U2", test::keyed_type<unit_key>()));
        s2 = hang_at(pad(u2, plant::tarnusers_e, 4), physical(L"S2", test::keyed_type<switchboard_key>()));
        loose = plant().add_vertex(panel(L"Loose"));
        for (vertex_handle_t v : {p0, block, p1, t1, p2, s1, unit, nested, p3, u2, s2, loose})
            dynamic_cast<plant::node_physical_t&>(plant().data(v)).edited_ = false;
    }

    static boost::shared_ptr<plant::vertex_data_t> make_block(const std::wstring& name, bool tarn)
    {
        if (tarn)
            return boost::make_shared<plant::node_blocktarn_t>(name, block_type_t<tarn_key>::instance(), L"");
        return boost::make_shared<plant::node_blockplim_t>(name, block_type_t<plim_key>::instance(), L"");
    }
    static boost::shared_ptr<plant::vertex_data_t> panel(const std::wstring& name)
    {
        return boost::make_shared<plant::node_plate_plim_t>(name, test::keyed_type<panel_key>(), L"");
    }
    static boost::shared_ptr<plant::vertex_data_t> physical(const std::wstring& name, doc::device_type_info_t* type)
    {
        return boost::make_shared<plant::node_physical_t>(name, type, L"");
    }

    plant::plant_t& plant() { return document.plant_; }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        vertex_handle_t p = plant().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    vertex_handle_t hang_at(vertex_handle_t at, boost::shared_ptr<plant::vertex_data_t> node)
    {
        vertex_handle_t v = plant().add_vertex(std::move(node));
        plant().add_edge(at, v, 0, plant::attach_color_e);
        return v;
    }
    // Attaches the panel as the block's door directly (nothing to undo).
    void set_door(vertex_handle_t panel) { plant().add_edge(door_pad, panel, 0, plant::attach_color_e); }
    // The panels attached to the door pad.
    std::vector<std::wstring> door_names()
    {
        std::vector<std::wstring> names;
        const plant::pad_links_t links(plant(), block, plant::door_unlock_e);
        for (vertex_handle_t v : links.vertices_)
            names.push_back(plant().data(v).get_name());
        return names;
    }
    template <class Node = plant::node_block_t>
    Node& node(vertex_handle_t v)
    {
        return dynamic_cast<Node&>(plant().data(v));
    }
    bool edited(vertex_handle_t v) { return node<plant::node_physical_t>(v).edited_; }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }
    // The commands of the last undo step of that kind.
    template <class Command>
    std::size_t last_step_commands()
    {
        if (document.get_undo_list().empty())
            return 0;
        const auto* step = dynamic_cast<const doc::command_seq_t*>(document.get_undo_list().back().get());
        if (!step)
            return dynamic_cast<const Command*>(document.get_undo_list().back().get()) ? 1 : 0;
        return std::count_if(step->commands().begin(), step->commands().end(),
                             [](const doc::command_ptr_t& c) { return dynamic_cast<const Command*>(c.get()); });
    }

    block_document_t document;
    vertex_handle_t root, root_pad, p0, block, door_pad, block_pad, p1, t1, p2, s1, unit, nested, p3, u2, s2, loose;
};

// A block's page shown in a headless frame.
struct block_page_t {
    explicit block_page_t(plant_kind_e kind, bool tarn_block = false) : fx(kind, tarn_block) {}

    gui::headless::window_t& open()
    {
        page.reset(fx.node(fx.block).create_property_dialog(frame));
        if (!page)
            throw std::runtime_error("no page");
        page->show(fx.document, fx.block);
        return *frame.children().back();
    }
    gui::headless::window_t& window() const { return *frame.children().back(); }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }
    std::vector<std::wstring> labels() const
    {
        std::vector<std::wstring> texts;
        for (auto* w : window().widgets_of(gui::headless::widget_kind_e::label_e))
            if (w->visible() && !w->text().empty())
                texts.push_back(w->text());
        return texts;
    }
    std::vector<std::wstring> entries(const std::wstring& row) const { return window().combo_after(row).entry_texts(); }
    std::wstring chosen(const std::wstring& row) const
    {
        auto& combo = window().combo_after(row);
        return combo.get_selected_index() < 0 ? L"(none)" : combo.get_text();
    }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    block_plant_t fx;
    std::unique_ptr<doc::property_page_t> page;
};

// The header, the name, the address (its caption and value) and the identifier.
const std::vector<std::wstring> physical_rows = {L"Block Zefra properties", L"Name", L"Address", L"Unassigned",
                                                 L"Identifier"};

std::vector<std::wstring> rows(std::vector<std::wstring> own)
{
    std::vector<std::wstring> all = physical_rows;
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// ---- rows -------------------------------------------------------------------------------------------

struct rows_case_t {
    const char* name;
    plant_kind_e kind;
    bool tarn_block;
    std::vector<std::wstring> rows;
};

// The stored out-of-range times: refused where the rows show them, kept either way.
const widgets refused_times = {L"Conversation time (s) Value above maximum 250", L"Ring time (s) Value below minimum 5"};

class block_page_rows : public ::testing::TestWithParam<rows_case_t> {};

TEST_P(block_page_rows, follow_the_plant_and_the_block_and_hidden_rows_keep_their_values)
{
    const rows_case_t& c = GetParam();
    block_page_t p(c.kind, c.tarn_block);
    // Out of range in rows an Ossel plant does not show: they must survive an apply.
    p.fx.node(p.fx.block).conversation_time_ = 999;
    p.fx.node(p.fx.block).ring_time_ = 1;
    p.fx.set_door(p.fx.p1);
    const std::wstring before = test::plant_text_but_id_counter(p.fx.plant());
    p.open();

    EXPECT_EQ(p.labels(), rows(c.rows));

    p.page->apply();
    EXPECT_EQ(test::plant_text_but_id_counter(p.fx.plant()), before);
    EXPECT_EQ(p.fx.undo_steps(), 0u);
    EXPECT_EQ(p.messages(), c.kind == plant_kind_e::ossel ? widgets{} : refused_times);
}

const widgets plain_rows = {L"Default door", L"Conversation time (s)", L"Ring time (s)", L"AUX1 mode",
                            L"AUX1 time (s)",  L"AUX2 mode",            L"AUX2 time (s)"};
const widgets aux_rows = {L"AUX1 mode", L"AUX1 time (s)", L"AUX2 mode", L"AUX2 time (s)"};

widgets plus(widgets a, const widgets& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const rows_case_t rows_cases[] = {
    {"plim_block_in_a_plim_plant", plant_kind_e::plim, false, plain_rows},
    {"plim_block_in_an_ossel_plant", plant_kind_e::ossel, false, plus(aux_rows, {L"Ossel functionalities"})},
    {"tarn_block_in_a_tarn_plant", plant_kind_e::tarn, true, plus(plain_rows, {L"Intercom mode:"})},
    {"tarn_block_in_an_ossel_plant", plant_kind_e::ossel, true, plus(aux_rows, {L"Intercom mode:"})},
};

INSTANTIATE_TEST_SUITE_P(cases, block_page_rows, ::testing::ValuesIn(rows_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- lists --------------------------------------------------------------------------------------------

TEST(block_page_lists, aux1_offers_the_panic_call_on_a_plim_block_only)
{
    {
        block_page_t plim(plant_kind_e::ossel);
        plim.open();
        EXPECT_EQ(plim.entries(L"AUX1 mode"), (widgets{L"On video enabled", L"Always (24h)", L"Panic call"}));
        EXPECT_EQ(plim.entries(L"AUX2 mode"), (widgets{L"On video enabled", L"Always (24h)"}));
        EXPECT_EQ(plim.entries(L"Ossel functionalities"),
                  (widgets{L"Audio/video/access control", L"Only access control", L"Only audio/video"}));
    }
    block_page_t tarn(plant_kind_e::tarn, true);
    tarn.open();
    EXPECT_EQ(tarn.entries(L"AUX1 mode"), (widgets{L"On video enabled", L"Always (24h)"}));
    EXPECT_EQ(tarn.entries(L"AUX2 mode"), (widgets{L"On video enabled", L"Always (24h)"}));
    EXPECT_EQ(tarn.entries(L"Intercom mode:"), (widgets{L"Disabled", L"Enabled"}));
}

TEST(block_page_lists, store_their_values_and_the_own_member_alone_is_a_change)
{
    {
        block_page_t plim(plant_kind_e::ossel);
        plim.open();
        EXPECT_EQ(plim.chosen(L"AUX1 mode"), L"Always (24h)");
        EXPECT_EQ(plim.chosen(L"Ossel functionalities"), L"Audio/video/access control");
        ASSERT_TRUE(plim.window().combo_after(L"Ossel functionalities").pick(L"Only audio/video"));
        plim.page->apply();
        EXPECT_EQ(plim.fx.node<plant::node_blockplim_t>(plim.fx.block).ossel_type_, 2);
        EXPECT_EQ(plim.fx.undo_steps(), 1u);
    }
    {
        block_page_t plim(plant_kind_e::plim);
        plim.open();
        ASSERT_TRUE(plim.window().combo_after(L"AUX1 mode").pick(L"Panic call"));
        ASSERT_TRUE(plim.window().combo_after(L"AUX2 mode").pick(L"On video enabled"));
        plim.page->apply();
        EXPECT_EQ(plim.fx.node(plim.fx.block).aux1_.mode, 3);
        EXPECT_EQ(plim.fx.node(plim.fx.block).aux2_.mode, 0);
        // An AUX change flags nothing below the block.
        for (vertex_handle_t v : {plim.fx.p1, plim.fx.s1, plim.fx.nested, plim.fx.p3, plim.fx.s2})
            EXPECT_FALSE(plim.fx.edited(v));
    }
    block_page_t tarn(plant_kind_e::tarn, true);
    tarn.open();
    EXPECT_EQ(tarn.chosen(L"Intercom mode:"), L"Disabled");
    ASSERT_TRUE(tarn.window().combo_after(L"Intercom mode:").pick(L"Enabled"));
    tarn.page->apply();
    EXPECT_EQ(tarn.fx.node<plant::node_blocktarn_t>(tarn.fx.block).intercom_enabled_, 1u);
    EXPECT_EQ(tarn.fx.undo_steps(), 1u);
}

TEST(block_page_lists, a_mode_no_entry_holds_shows_no_selection_and_refuses_the_apply)
{
    block_page_t p(plant_kind_e::tarn, true);
    p.fx.node(p.fx.block).aux2_.mode = 3;
    p.open();
    EXPECT_EQ(p.chosen(L"AUX2 mode"), L"(none)");
    ASSERT_TRUE(p.window().edit_after(L"Ring time (s)").type(L"45"));
    try {
        p.page->apply();
        FAIL() << "applied";
    } catch (const doc::document_exception_simple_t& e) {
        EXPECT_STREQ(e.what(), "Select one item from the drop-down menu");
    }
    EXPECT_EQ(p.fx.node(p.fx.block).ring_time_, 30);
    EXPECT_FALSE(p.fx.edited(p.fx.p1));
    EXPECT_EQ(p.fx.undo_steps(), 0u);

    // Choosing an entry lets it pass.
    ASSERT_TRUE(p.window().combo_after(L"AUX2 mode").pick(L"Always (24h)"));
    p.page->apply();
    EXPECT_EQ(p.fx.node(p.fx.block).aux2_.mode, 1);
    EXPECT_EQ(p.fx.node(p.fx.block).ring_time_, 45);
}

// ---- times ----------------------------------------------------------------------------------------------

struct time_case_t {
    const char* name;
    const wchar_t* row;
    const wchar_t* typed;
    bool no_limit;
    int stored;             // the row's member after apply
    const wchar_t* message; // null: none
};

class block_page_times : public ::testing::TestWithParam<time_case_t> {};

int member_of(plant::node_block_t& node, const std::wstring& row)
{
    if (row == L"Conversation time (s)")
        return node.conversation_time_;
    if (row == L"Ring time (s)")
        return node.ring_time_;
    return row == L"AUX1 time (s)" ? node.aux1_.time : node.aux2_.time;
}

TEST_P(block_page_times, are_taken_within_their_limits_and_refused_with_the_row_named)
{
    const time_case_t& c = GetParam();
    test::restore_t no_limit(opt::no_limit_conv.value, c.no_limit);
    block_page_t p(plant_kind_e::plim);
    plant::node_block_t& before = p.fx.node(p.fx.block);
    const int old_value = member_of(before, c.row);
    auto& w = p.open();
    ASSERT_TRUE(w.edit_after(c.row).type(c.typed));
    // Another row changes as well and is committed whatever happens to this one.
    ASSERT_TRUE(w.combo_after(L"AUX2 mode").pick(L"On video enabled"));
    p.page->apply();

    plant::node_block_t& after = p.fx.node(p.fx.block);
    EXPECT_EQ(member_of(after, c.row), c.message ? old_value : c.stored);
    EXPECT_EQ(after.aux2_.mode, 0);
    EXPECT_EQ(p.messages(), c.message ? widgets{c.message} : widgets{});
}

const time_case_t time_cases[] = {
    {"conversation_15", L"Conversation time (s)", L"15", false, 15, nullptr},
    {"conversation_250", L"Conversation time (s)", L"250", false, 250, nullptr},
    {"conversation_251", L"Conversation time (s)", L"251", false, 0, L"Conversation time (s) Value above maximum 250"},
    {"conversation_14", L"Conversation time (s)", L"14", false, 0, L"Conversation time (s) Value below minimum 15"},
    {"conversation_empty", L"Conversation time (s)", L"", false, 0, L"Conversation time (s) Value is empty"},
    {"conversation_65535_without_limit", L"Conversation time (s)", L"65535", true, 65535, nullptr},
    {"conversation_65536_without_limit", L"Conversation time (s)", L"65536", true, 0,
     L"Conversation time (s) Value above maximum 65535"},
    {"ring_5", L"Ring time (s)", L"5", false, 5, nullptr},
    {"ring_250", L"Ring time (s)", L"250", false, 250, nullptr},
    {"ring_4", L"Ring time (s)", L"4", false, 0, L"Ring time (s) Value below minimum 5"},
    {"ring_251", L"Ring time (s)", L"251", true, 0, L"Ring time (s) Value above maximum 250"},
    {"aux1_1", L"AUX1 time (s)", L"1", false, 1, nullptr},
    {"aux1_7", L"AUX1 time (s)", L"+7", false, 7, nullptr},
    {"aux1_0", L"AUX1 time (s)", L"0", false, 0, L"AUX1 time (s) Value below minimum 1"},
    {"aux1_8", L"AUX1 time (s)", L"8", false, 0, L"AUX1 time (s) Value above maximum 7"},
    {"aux1_minus_1", L"AUX1 time (s)", L"-1", false, 0, L"AUX1 time (s) Value above maximum 7"},
    {"aux2_0", L"AUX2 time (s)", L"0", false, 0, L"AUX2 time (s) Value below minimum 1"},
    {"aux2_8", L"AUX2 time (s)", L"8", false, 0, L"AUX2 time (s) Value above maximum 7"},
    {"aux2_6", L"AUX2 time (s)", L"6", false, 6, nullptr},
};

INSTANTIATE_TEST_SUITE_P(cases, block_page_times, ::testing::ValuesIn(time_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- default door --------------------------------------------------------------------------------------------

TEST(block_page_door, a_plim_block_offers_every_placed_panel_but_tarn_ones_a_tarn_block_its_own)
{
    {
        block_page_t plim(plant_kind_e::plim);
        plim.open();
        // Plant order; T1 is a Tarn panel, "Loose" is linked to no root.
        EXPECT_EQ(plim.entries(L"Default door"), (widgets{L"P0", L"P1", L"P2", L"P3", L"<None>"}));
        EXPECT_EQ(plim.chosen(L"Default door"), L"<None>");
        EXPECT_TRUE(plim.window().combo_after(L"Default door").read_only());
    }

    block_page_t tarn(plant_kind_e::tarn, true);
    tarn.fx.set_door(tarn.fx.t1);
    // P1 hung on the block again: last of its children, still first in plant order.
    plant::edge_handle_t p1_edge;
    ASSERT_TRUE(plant::find_edge(tarn.fx.plant(), tarn.fx.block_pad, tarn.fx.p1, p1_edge));
    tarn.fx.plant().remove_edge(p1_edge);
    tarn.fx.plant().add_edge(tarn.fx.block_pad, tarn.fx.p1, 0, plant::attach_color_e);
    tarn.open();
    EXPECT_EQ(tarn.entries(L"Default door"), (widgets{L"P1", L"T1", L"P2", L"<None>"}));
    EXPECT_EQ(tarn.chosen(L"Default door"), L"T1");
}

TEST(block_page_door, a_change_is_two_edge_commands_none_is_one_and_the_same_choice_none)
{
    block_page_t p(plant_kind_e::plim);
    p.fx.set_door(p.fx.p1);
    const std::wstring before = test::plant_text_but_id_counter(p.fx.plant());
    auto& w = p.open();
    EXPECT_EQ(p.chosen(L"Default door"), L"P1");

    ASSERT_TRUE(w.combo_after(L"Default door").pick(L"P2"));
    p.page->apply();
    EXPECT_EQ(p.fx.door_names(), widgets{L"P2"});
    EXPECT_EQ(p.fx.last_step_commands<doc::command_edge_t>(), 2u);
    EXPECT_EQ(p.fx.undo_steps(), 1u);
    p.fx.document.undo(p.fx.document);
    EXPECT_EQ(test::plant_text_but_id_counter(p.fx.plant()), before);
    p.fx.document.redo(p.fx.document);
    EXPECT_EQ(p.fx.door_names(), widgets{L"P2"});

    ASSERT_TRUE(w.combo_after(L"Default door").pick(L"<None>"));
    p.page->apply();
    EXPECT_TRUE(p.fx.door_names().empty());
    EXPECT_EQ(p.fx.undo_steps(), 2u);
    EXPECT_EQ(p.fx.last_step_commands<doc::command_edge_t>(), 1u);

    // "<None>" again with nothing attached: no command at all.
    p.page->apply();
    EXPECT_EQ(p.fx.undo_steps(), 2u);
}

TEST(block_page_door, an_attached_panel_that_is_no_candidate_shows_no_selection_and_goes_on_apply)
{
    block_page_t p(plant_kind_e::plim);
    p.fx.set_door(p.fx.t1);
    p.open();
    EXPECT_EQ(p.chosen(L"Default door"), L"(none)");
    p.page->apply();
    EXPECT_TRUE(p.fx.door_names().empty());
    EXPECT_EQ(p.fx.undo_steps(), 1u);
}

TEST(block_page_door, a_block_without_the_door_pad_lists_panels_but_attaches_none)
{
    block_page_t p(plant_kind_e::plim);
    plant::plant_t& plant = p.fx.plant();
    plant.remove_edge(*plant.incident_edges(p.fx.door_pad).first);
    auto& w = p.open();
    EXPECT_EQ(p.chosen(L"Default door"), L"<None>");
    ASSERT_TRUE(w.combo_after(L"Default door").pick(L"P1"));
    p.page->apply();
    EXPECT_TRUE(plant::pad_links_t(plant, p.fx.block, plant::door_unlock_e).vertices_.empty());
    EXPECT_EQ(p.fx.undo_steps(), 0u);
}

// ---- flags, roll-back and undo ------------------------------------------------------------------------------------

TEST(block_page_flags, a_time_change_flags_panels_switchboards_and_nested_blocks_below)
{
    block_page_t p(plant_kind_e::plim);
    const std::wstring before = test::plant_text_but_id_counter(p.fx.plant());
    p.open();
    ASSERT_TRUE(p.window().edit_after(L"Ring time (s)").type(L"45"));
    p.page->apply();

    block_plant_t& fx = p.fx;
    EXPECT_EQ(fx.node(fx.block).ring_time_, 45);
    // Directly below: panels (a Tarn one too) and the switchboard; the nested block and what
    // is directly below it; the switchboard deeper down as well.
    for (vertex_handle_t v : {fx.p1, fx.t1, fx.p2, fx.s1, fx.nested, fx.p3, fx.s2})
        EXPECT_TRUE(fx.edited(v)) << fx.plant().data(v).get_name();
    // Not panels, blocks or switchboards, or not below the block.
    for (vertex_handle_t v : {fx.unit, fx.u2, fx.p0, fx.loose})
        EXPECT_FALSE(fx.edited(v)) << fx.plant().data(v).get_name();
    EXPECT_EQ(fx.undo_steps(), 1u);

    // One undo step takes all of it back.
    fx.document.undo(fx.document);
    EXPECT_EQ(test::plant_text_but_id_counter(fx.plant()), before);
    for (vertex_handle_t v : {fx.p1, fx.s1, fx.nested, fx.p3, fx.s2})
        EXPECT_FALSE(fx.edited(v));
}

TEST(block_page_flags, an_unchanged_apply_adds_no_command)
{
    block_page_t p(plant_kind_e::tarn, true);
    p.fx.set_door(p.fx.p1);
    p.open();
    p.page->apply();
    EXPECT_EQ(p.fx.undo_steps(), 0u);
    EXPECT_FALSE(p.fx.edited(p.fx.block));
}

struct rollback_case_t {
    const char* name;
    const wchar_t* row;
    const wchar_t* typed;
};

class block_page_rollback : public ::testing::TestWithParam<rollback_case_t> {};

TEST_P(block_page_rollback, text_that_is_no_number_undoes_the_door_and_the_flags_of_the_apply)
{
    const rollback_case_t& c = GetParam();
    block_page_t p(plant_kind_e::plim);
    p.fx.set_door(p.fx.p1);
    const std::wstring before = test::plant_text_but_id_counter(p.fx.plant());
    auto& w = p.open();
    ASSERT_TRUE(w.combo_after(L"Default door").pick(L"P3"));
    ASSERT_TRUE(w.edit_after(L"Ring time (s)").type(L"45"));
    ASSERT_TRUE(w.edit_after(c.row).type(c.typed));
    EXPECT_THROW(p.page->apply(), doc::conversion_error_t);

    EXPECT_EQ(test::plant_text_but_id_counter(p.fx.plant()), before);
    EXPECT_EQ(p.fx.door_names(), widgets{L"P1"});
    EXPECT_FALSE(p.fx.edited(p.fx.p2));
    EXPECT_EQ(p.fx.undo_steps(), 0u);
    EXPECT_FALSE(p.fx.document.has_open_transaction());
    EXPECT_TRUE(p.messages().empty());
}

const rollback_case_t rollback_cases[] = {
    {"aux1_leading_blank", L"AUX1 time (s)", L" 3"},
    {"aux2_trailing_letter", L"AUX2 time (s)", L"3x"},
    {"conversation_letters", L"Conversation time (s)", L"ab"},
};

INSTANTIATE_TEST_SUITE_P(cases, block_page_rollback, ::testing::ValuesIn(rollback_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the flagging on its own ------------------------------------------------------------------------------------------

TEST(mark_time_dependants_edited, without_switchboards_a_deep_switchboard_stays_unflagged)
{
    block_plant_t fx(plant_kind_e::plim);
    plant::mark_time_dependants_edited(fx.document, fx.block, false);
    EXPECT_TRUE(fx.edited(fx.p1));
    EXPECT_TRUE(fx.edited(fx.s1));
    EXPECT_TRUE(fx.edited(fx.nested));
    EXPECT_TRUE(fx.edited(fx.p3));
    // The nested block runs with switchboards: S2 is below it.
    EXPECT_TRUE(fx.edited(fx.s2));

    block_plant_t lone(plant_kind_e::plim);
    // S2 below a unit of the outer block only: without switchboards it stays.
    const vertex_handle_t s3 =
        lone.hang_at(lone.pad(lone.unit, plant::tarnusers_e, 4), lone.physical(L"S3", test::keyed_type<switchboard_key>()));
    lone.node<plant::node_physical_t>(s3).edited_ = false;
    plant::mark_time_dependants_edited(lone.document, lone.block, false);
    EXPECT_FALSE(lone.edited(s3));
    plant::mark_time_dependants_edited(lone.document, lone.block, true);
    EXPECT_TRUE(lone.edited(s3));
}

} // namespace block_pages_test
