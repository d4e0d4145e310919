// The block device types and the Plim block wizard, run headless, and the device menus of
// both blocks: identifiers, codes and kinds; the node with its attach categories and pads;
// where a block may be dropped; the wizard's counts, limits, naming and undo; the menus in a
// plain plant, one that offers Plim blocks and an Ossel plant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "blocks/block_types.hpp"
#include "common/blocks/blocks_fixture.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "shell/main_window.hpp"
#include "programming/program_commands.hpp"
#include "support/plant_text.hpp"
#include "support/restore.hpp"

using namespace blocks_test;
using gui::headless::window_t;

namespace {

struct block_types : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    document_t document;
};

std::vector<std::pair<int, std::uint32_t>> own_pads(const plant::plant_t& p, vertex_handle_t node)
{
    std::vector<std::pair<int, std::uint32_t>> pads;
    for (auto [it, end] = p.incident_edges(node); it != end; ++it) {
        if (p.edge_color(*it) != plant::own_pad_color_e)
            continue;
        const auto& pad = dynamic_cast<const plant::pad_t&>(p.data(p.far_end(*it)));
        pads.emplace_back(pad.category(), pad.degree());
    }
    return pads;
}

} // namespace

TEST_F(block_types, identifiers_codes_and_kinds)
{
    doc::device_type_info_t& plim = type(doc::typeinfo::block_plim);
    doc::device_type_info_t& tarn = type(doc::typeinfo::block_tarn);
    const struct {
        doc::device_type_info_t* type;
        const wchar_t* identifier;
        bool valid;
    } cases[] = {
        {&plim, L"0A1B2C", true},  {&plim, L"0a1b2c", true},   {&plim, L"0A1B2", false}, {&plim, L"0A1B2G", false},
        {&plim, L"0A1B2C3", false}, {&tarn, L"b0123456", true}, {&tarn, L"B0ABCDEF", true},
        {&tarn, L"A0123456", false}, {&tarn, L"B012345", false}, {&tarn, L"B01234567", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type->is_valid_identifier(c.identifier, &document), c.valid) << to_utf8(c.identifier);
    EXPECT_EQ(plim.get_identifier_hint(L"", &document), L"It should be a 6 digit value.");
    EXPECT_EQ(tarn.get_identifier_hint(L"", &document), L"It should be a hex value like B0xxxxxx");
    EXPECT_EQ(plim.get_product_code(), 2);
    EXPECT_EQ(tarn.get_product_code(), 176);
    EXPECT_EQ(plim.get_system_kind().bits_[0], 0x42u);
    EXPECT_EQ(tarn.get_system_kind().bits_[0], 0x44u);
    EXPECT_EQ(plim.get_display_name(), L"Block Zefra");
    EXPECT_EQ(tarn.get_display_name(), L"Block Tarn");
    EXPECT_EQ(plim.get_icon(), L"moduledin.ico");
    EXPECT_EQ(tarn.get_icon(), L"moduledin.ico");
    EXPECT_EQ(type(doc::typeinfo::ui_template).get_product_code(), -1);
    EXPECT_EQ(type(doc::typeinfo::text_note).get_display_name(), L"Note");
    EXPECT_EQ(type(doc::typeinfo::ui_template).get_icon(), L"note.ico");
}

TEST_F(block_types, a_new_block_has_its_attach_categories_and_its_pads_in_order)
{
    using namespace plant;
    doc::node_init_t init{L"B", L"0A1B2C", 0, L"", L"", L""};
    const vertex_handle_t plim = type(doc::typeinfo::block_plim).create_node(document, init);
    // Its own pads first; the plant's upgrade adds the address pads of the block after them.
    std::vector<std::pair<int, std::uint32_t>> pads = own_pads(document.plant_, plim);
    ASSERT_GE(pads.size(), 6u);
    pads.resize(6);
    EXPECT_EQ(pads, (std::vector<std::pair<int, std::uint32_t>>{{7, 250}, {3, 12}, {32, 12}, {22, 1}, {36, 16}, {25, 64}}));
    EXPECT_TRUE(document.plant_.data(plim).attach_categories() ==
                make_mask({plimplant_e, osselchild_e, inclusion_e, user_group_e, user_visible_e, selfact_e,
                           badge_reader_e, address_alloc_e}));
    EXPECT_EQ(node_at<node_blockplim_t>(document, plim).identifier_, L"0A1B2C");
    EXPECT_EQ(node_at<node_blockplim_t>(document, plim).type_name_, L"block_plim");

    for (const auto& [table, plates] : {std::pair{table_e::plim, 2u}, std::pair{table_e::plain, 3u}}) {
        document.table_ = table;
        const vertex_handle_t tarn = type(doc::typeinfo::block_tarn).create_node(document, init);
        // Its own pads first; the plant's upgrade may add address pads after them.
        pads = own_pads(document.plant_, tarn);
        ASSERT_GE(pads.size(), 4u);
        pads.resize(4);
        EXPECT_EQ(pads, (std::vector<std::pair<int, std::uint32_t>>{{6, 108}, {10, plates}, {22, 1}, {36, 16}}));
        EXPECT_TRUE(document.plant_.data(tarn).attach_categories() ==
                    make_mask({tarnplant_e, tarnupline_e, address_alloc_e, user_group_e, user_visible_e, selfact_e,
                               badge_reader_e, inclusion_e}));
    }
}

TEST_F(block_types, where_a_block_may_be_dropped)
{
    using namespace plant;
    std::unique_ptr<doc::dragndrop_handler_t> plim(type(doc::typeinfo::block_plim).make_dragndrop_handler(document));
    std::unique_ptr<doc::dragndrop_handler_t> tarn(type(doc::typeinfo::block_tarn).make_dragndrop_handler(document));
    const struct {
        const char* name;
        std::initializer_list<category_t> pads;
        int plim, tarn;
    } cases[] = {
        {"plant, Ossel child and video pads", {osselchild_e, plimplant_e, video_in_e}, 1, 0},
        {"Ossel child and video pads", {osselchild_e, video_in_e}, 33, 0},
        {"no video pad", {plimplant_e, osselchild_e}, 0, 0},
        {"Tarn up-line and plant pads", {tarnplant_e, tarnupline_e}, 0, 7},
        {"Tarn plant pad", {tarnplant_e}, 0, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vertex_handle_t target = add_owner(document, L"target", c.pads);
        EXPECT_EQ(plim->accepts(target), c.plim);
        EXPECT_EQ(tarn->accepts(target), c.tarn);
    }
    // A Plim block is a target for Tarn blocks (its up-line pad).
    doc::node_init_t init{L"B", L"", 0, L"", L"", L""};
    EXPECT_EQ(tarn->accepts(type(doc::typeinfo::block_plim).create_node(document, init)), 7);
}

// ---- the Plim block wizard ---------------------------------------------------------------------

namespace {

struct plim_wizard : block_types {
    plim_wizard()
    {
        target = add_owner(document, L"target", {plant::plimplant_e, plant::video_in_e}, 4);
        document.end_transaction(document, true, false);
        record = gui::block_page_record(doc::typeinfo::block_plim);
    }
    ~plim_wizard() override { gui::block_page_record(doc::typeinfo::block_plim) = record; }

    // One run of a new wizard on the target, the page answered by the script.
    void run(std::function<void(window_t&)> script)
    {
        std::unique_ptr<doc::build_wizard_t> wizard(type(doc::typeinfo::block_plim).make_build_wizard());
        std::unique_ptr<doc::dragndrop_handler_t> rule(
            type(doc::typeinfo::block_plim).make_dragndrop_handler(document));
        env.on_modal(std::move(script));
        {
            doc::transaction_t action(document);
            if (wizard->run(document))
                wizard->build(document, target, *rule);
        }
    }
    std::vector<std::wstring> blocks() const
    {
        std::vector<std::wstring> names;
        for (vertex_handle_t v : plant::get_child_nodes(document.plant_, target, plant::make_mask({plant::plimplant_e})))
            names.push_back(document.plant_.data(v).get_name());
        return names;
    }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }

    vertex_handle_t target = nullptr;
    doc::node_init_t record;
};

const std::wstring limit_text = L"Maximum number of Unit IP excedeed ( MAX 128 ).";
const std::wstring warning_text =
    L"WARNING: You have added more than 500 IP Units. The operation may take several minutes.";

} // namespace

TEST_F(plim_wizard, a_block_hangs_on_the_plant_pad_and_the_video_pad_and_runs_name_it_on)
{
    std::vector<std::wstring> labels;
    run([&](window_t& w) {
        labels = {w.label_at(0).text(), w.label_at(1).text()};
        w.checkbox(L"Add units").toggle();
        w.button(L"Ok").click();
    });
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Block Zefra", L"Description"}));
    ASSERT_EQ(blocks(), std::vector<std::wstring>{L"Block Zefra"});
    const vertex_handle_t block =
        plant::get_child_nodes(document.plant_, target, plant::make_mask({plant::plimplant_e}))[0];
    const vertex_handle_t video = document.plant_.find_pad(target, plant::video_in_e);
    plant::edge_handle_t edge;
    EXPECT_TRUE(plant::find_edge(document.plant_, video, block, edge));
    EXPECT_EQ(plant::get_child_nodes(document.plant_, target, plant::make_mask({plant::video_in_e})),
              std::vector<vertex_handle_t>{block});
    // A second after_link adds no second edge.
    const std::size_t edges = document.plant_.num_edges();
    gui::dialog_block_plim_wizard_t().after_link(document, target, block);
    EXPECT_EQ(document.plant_.num_edges(), edges);
    EXPECT_EQ(document.get_undo_list().size(), 1u) << "one step for the run";

    run([](window_t& w) {
        w.checkbox(L"Add units").toggle();
        w.button(L"Ok").click();
    });
    run([](window_t& w) {
        w.checkbox(L"Add units").toggle();
        w.button(L"Ok").click();
    });
    EXPECT_EQ(blocks(), (std::vector<std::wstring>{L"Block Zefra", L"Block Zefra 1", L"Block Zefra 2"}));
    const std::wstring three = test::plant_text_but_id_counter(document.plant_);
    document.undo(document);
    EXPECT_EQ(blocks().size(), 2u) << "a run is one undo step";
    document.redo(document);
    EXPECT_EQ(test::plant_text_but_id_counter(document.plant_), three);
}

TEST_F(plim_wizard, a_video_pad_that_is_full_refuses_the_block)
{
    vertex_handle_t video = document.plant_.find_pad(target, plant::video_in_e);
    for (int i = 0; i < 4; ++i)
        document.plant_.add_edge(video, add_owner(document, L"camera", {}), 0, plant::attach_color_e);
    std::unique_ptr<doc::dragndrop_handler_t> rule(type(doc::typeinfo::block_plim).make_dragndrop_handler(document));
    EXPECT_EQ(rule->accepts(target), 0);
}

TEST_F(plim_wizard, counts_and_limits)
{
    const struct {
        const char* name;
        const wchar_t* title;
        const wchar_t* target_key;
        const wchar_t* proposal;
        const wchar_t* units;
        const wchar_t* per_group;
        const wchar_t* count;  // typed into the block count row; null: not shown or left
        std::size_t blocks;
        std::vector<std::wstring> messages;
    } cases[] = {
        {"one block without the row", L"Zefra/Multi block Plant", L"target", L"Tower", L"1", L"1", nullptr, 1, {}},
        {"the proposal holds the caption: no row", L"Zefra Multi server", L"target", L"Block Zefra", L"1", L"1",
         nullptr, 1, {}},
        {"three chosen", L"Zefra Multi server", L"target", L"Tower", L"1", L"1", L"3", 3, {}},
        {"below an Ossel block: one whatever the row says", L"Zefra Multi server", L"block_ossel", L"Tower", L"1",
         L"1", L"3", 1, {}},
        {"129 units", L"Zefra/Multi block Plant", L"target", L"Tower", L"129", L"1", nullptr, 0, {limit_text}},
        {"16 blocks: as many as the target takes", L"Plate IP serverless", L"target", L"Tower", L"1", L"1", L"16",
         4, {}},
        {"128 units", L"Zefra/Multi block Plant", L"target", L"Tower", L"128", L"1", nullptr, 1, {}},
        {"17 blocks", L"Plate IP serverless", L"target", L"Tower", L"1", L"1", L"17", 0, {limit_text}},
        {"no block count", L"Plate IP serverless", L"target", L"Tower", L"1", L"1", L"", 0, {limit_text}},
        {"a block count that is no number", L"Plate IP serverless", L"target", L"Tower", L"1", L"1", L"x", 0,
         {limit_text}},
        {"600 units: the warning, then the blocks that fit", L"Plate IP serverless", L"target", L"Tower", L"10",
         L"10", L"6", 4, {warning_text}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.clear_messages();
        document.title_ = c.title;
        target = add_owner(document, c.target_key, {plant::plimplant_e, plant::video_in_e}, 4);
        document.end_transaction(document, true, false);
        gui::block_page_record(doc::typeinfo::block_plim).name = c.proposal;
        const std::wstring before = test::plant_text_but_id_counter(document.plant_);
        bool row = false;
        run([&](window_t& w) {
            row = w.label_at(2).text() == L"How many?";
            if (c.count)
                w.combo_at(0).type(c.count);
            w.edit_after(L"How many Unit?").type(c.units);
            w.combo_at(1).type(c.per_group);
            w.checkbox(L"Add units").toggle();
            w.button(L"Ok").click();
        });
        EXPECT_EQ(row, c.count != nullptr);
        EXPECT_EQ(blocks().size(), c.blocks);
        EXPECT_EQ(messages(), c.messages);
        if (c.blocks == 0) {
            EXPECT_EQ(test::plant_text_but_id_counter(document.plant_), before);
        }
    }
}

// ---- menus of the blocks --------------------------------------------------------------------------

TEST_F(block_types, block_menus_follow_the_plant)
{
    test::restore_t window(gui::main_window_services());
    test::restore_t window_commands(gui::main_window_commands());
    test::restore_t runs(net::run_services());
    net::install_programming_commands();
    const struct {
        const wchar_t* key;
        table_e table;
        std::vector<std::wstring> entries;
    } cases[] = {
        {doc::typeinfo::block_plim, table_e::plain, {L"Collect ID", L"Program device", L"Firmware version", L"Set device password"}},
        {doc::typeinfo::block_plim, table_e::plim, {L"Collect ID", L"Program device", L"Firmware version", L"Set device password"}},
        {doc::typeinfo::block_plim, table_e::ossel, {L"Collect ID", L"Program device", L"Firmware version", L"Program subplant"}},
        {doc::typeinfo::block_tarn, table_e::plain, {L"Collect ID", L"Program device", L"Firmware version", L"Set device password"}},
        {doc::typeinfo::block_tarn, table_e::plim,
         {L"Collect ID", L"Program device", L"Firmware version", L"Set device password", L"Program subplant"}},
        {doc::typeinfo::block_tarn, table_e::ossel, {L"Collect ID", L"Program device", L"Firmware version", L"Program subplant"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.key) + " " + std::to_string(static_cast<int>(c.table)));
        document.table_ = c.table;
        doc::node_init_t init{L"B", L"", 0, L"", L"", L""};
        init.identifier = c.key == std::wstring(doc::typeinfo::block_plim) ? L"0A1B2C" : L"B0123456";
        const vertex_handle_t block = type(c.key).create_node(document, init);
        std::vector<plant::node_menu_item_t> items;
        node_at<plant::node_t>(document, block).fill_context_menu(document, items, block);
        std::vector<std::wstring> captions;
        for (const auto& item : items)
            captions.push_back(item.caption);
        EXPECT_EQ(captions, c.entries);
        for (const auto& item : items) {
            if (item.caption == L"Set device password") {
                EXPECT_EQ(item.image, L"lock.png");
            }
            if (item.caption == L"Program subplant") {
                EXPECT_EQ(item.image, L"arrowdn.png");
            }
        }
    }
}

// ---- the template and note drop rule -------------------------------------------------------------

TEST_F(block_types, notes_and_templates_hang_on_the_targets_note_pad_and_flag_nothing)
{
    for (const wchar_t* key : {doc::typeinfo::text_note, doc::typeinfo::ui_template}) {
        SCOPED_TRACE(to_utf8(key));
        std::unique_ptr<doc::dragndrop_handler_t> rule(type(key).make_dragndrop_handler(document));
        EXPECT_EQ(rule->accepts(add_owner(document, L"user-kestro-eth", {})), 0);
        EXPECT_EQ(rule->accepts(add_owner(document, L"user-kestro-wifi", {})), 0);
        const vertex_handle_t pad = add_owner(document, L"x", {plant::plimplant_e});
        EXPECT_EQ(rule->accepts(document.plant_.find_pad(pad, plant::plimplant_e)), 0) << "a pad";
        EXPECT_EQ(rule->get_capacity(pad), 0x10000u);

        // A block that needs no programming stays so.
        doc::node_init_t init{L"B", L"", 0, L"", L"", L""};
        const vertex_handle_t block = type(doc::typeinfo::block_tarn).create_node(document, init);
        document.end_transaction(document, true, false);
        node_at<plant::node_physical_t>(document, block).edited_ = false;
        EXPECT_EQ(rule->accepts(block), plant::text_note_e);
        const std::wstring before = test::plant_text_but_id_counter(document.plant_);
        {
            doc::transaction_t action(document);
            EXPECT_EQ(rule->drop(block), nullptr);
        }
        {
            doc::transaction_t action(document);
            rule->drop(block);
        }
        const std::vector<vertex_handle_t> pads = document.plant_.find_pads(block, plant::text_note_e);
        ASSERT_EQ(pads.size(), 1u) << "the second drop reuses the pad";
        EXPECT_EQ(dynamic_cast<const plant::pad_t&>(document.plant_.data(pads[0])).degree(), 16u);
        const auto notes = plant::get_child_nodes(document.plant_, block, plant::make_mask({plant::text_note_e}));
        ASSERT_EQ(notes.size(), 2u);
        for (vertex_handle_t note : notes) {
            const auto& named = node_at<plant::node_named_t>(document, note);
            EXPECT_EQ(named.name_, L"Note");
            EXPECT_EQ(named.type_name_, key);
        }
        EXPECT_FALSE(node_at<plant::node_physical_t>(document, block).edited_) << "nothing flagged";
        document.undo(document);
        document.undo(document);
        EXPECT_EQ(test::plant_text_but_id_counter(document.plant_), before);
    }
}
