// The plant root's page on the headless widget factory: the rows of each plant type, what
// show and apply move between the root and the rows, the key check, the check-box handlers,
// the list editors, and the settings handed down to the nodes below the root in the apply's
// own undo step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/document.hpp"
#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/node_services.hpp"
#include "core/offered_types.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/headless_factory.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panel_catalogue/root_page.hpp"
#include "panels/root_updates.hpp"
#include "shell/encryption.hpp"
#include "support/restore.hpp"

using gui::headless::environment_t;
using gui::headless::not_found_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;
using plant::node_root_t;

namespace {

// A document of a plant type the core does not build (the IP plants): its title and the
// device types it offers; the root made as new documents make it, with an IP-plant pad.
class root_page_document_t : public doc::document_t {
public:
    root_page_document_t(std::wstring title, std::vector<std::wstring> offered)
        : title_(std::move(title)), offered_(std::move(offered))
    {
        for (const auto& key : offered_)
            table_.push_back({key.c_str(), 1, false});
        table_.push_back({nullptr, 0, false});
        auto root = boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(translate_string(title_)));
        plant::vertex_handle_t vertex = plant_.add_vertex(root);
        plant::add_own_pad(plant_, vertex, boost::make_shared<plant::pad_t>(plant::ipplant_e, 8));
    }
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override { return table_.data(); }

private:
    std::wstring title_;
    std::vector<std::wstring> offered_;
    std::vector<doc::device_type_ref_t> table_;
};

// The rows the page reads in the GSM, Plim and Tarn plants' tables, which the blocks, users and
// receivers families declare in the program; this test program links none of them.
constexpr doc::type_branch_row_t block_rows[] = {{L"block_plim", 0, false}};
const doc::offered_rows_t offer_block(block_rows, {{doc::place_plim_e, 10, 1}, {doc::place_plim_mb_e, 10, 1}});
constexpr doc::type_branch_row_t gsm_user_rows[] = {{L"gsm_user", 0, false}};
const doc::offered_rows_t offer_gsm_user(gsm_user_rows, {{doc::place_gsm_e, 40, 2}});
constexpr doc::type_branch_row_t receiver_rows[] = {{L"wr300", 0, true}};
const doc::offered_rows_t offer_receiver(receiver_rows, {{doc::place_tarn_e, 80, 2}, {doc::place_single_plate_tarn_e, 70, 2}});

enum class root_plant_e { gsm, tarn, single_tarn, plim, plim_multi, multi_server, serverless, lan, ossel_only };

doc::document_t* make_root_page_document(root_plant_e kind)
{
    switch (kind) {
    case root_plant_e::gsm: return doc::document_gsm_t::create(false);
    case root_plant_e::tarn: return doc::document_tarn_t::create(false);
    case root_plant_e::single_tarn: return doc::document_single_plate_tarn_t::create(false);
    case root_plant_e::plim: return doc::document_plim_t::create(false);
    case root_plant_e::plim_multi: return doc::document_plim_mb_t::create(false);
    case root_plant_e::multi_server: return new root_page_document_t(L"Zefra Multi server", {L"block_plim"});
    case root_plant_e::serverless: return new root_page_document_t(L"Plate IP serverless", {L"plate_ip_a"});
    case root_plant_e::lan: return new root_page_document_t(L"Zefra/LAN plant", {L"block_plim"});
    case root_plant_e::ossel_only: return new root_page_document_t(L"Ossel plant", {L"block_ossel"});
    }
    return nullptr;
}

// A node that follows the transfer mode and the remote-command settings.
class root_page_ip_node_t : public plant::node_named_t,
                            public plant::AbstractTransfertCallModeClass,
                            public plant::AbstractAppRemoteCmdConfigsClass {
public:
    explicit root_page_ip_node_t(std::wstring name) : node_named_t(std::move(name), nullptr) {}
    plant::vertex_data_t* clone() const override { return new root_page_ip_node_t(*this); }
    bool set_transfert_call_mode(bool flag) override { return std::exchange(transfer_, flag) != flag; }
    bool set_app_remote_cmds_transmission(bool configurations, bool remote) override
    {
        const bool changed = configurations_ != configurations || remote_ != remote;
        configurations_ = configurations;
        remote_ = remote;
        return changed;
    }
    bool transfer_ = false;
    bool configurations_ = false;
    bool remote_ = false;
};

struct root_page_test : ::testing::Test {
    explicit root_page_test(root_plant_e kind = root_plant_e::plim) { use(kind); }

    void use(root_plant_e kind)
    {
        page.reset();
        document.reset(make_root_page_document(kind));
        root = plant::find_root_node(document->plant_);
    }

    node_root_t& node() { return dynamic_cast<node_root_t&>(document->plant_.data(root)); }

    // The page as the devices view opens it; the panel it fills.
    window_t& open()
    {
        page.reset(node().create_property_dialog(frame));
        EXPECT_NE(dynamic_cast<plant::property_node_t<node_root_t>*>(page.get()), nullptr);
        page->show(*document, root);
        return *frame.children().back();
    }

    // A node hung under `parent` on a new pad of its own.
    template <class Node, class... A>
    plant::vertex_handle_t hang(plant::vertex_handle_t parent, A&&... arguments)
    {
        plant::plant_t& plant = document->plant_;
        plant::vertex_handle_t pad = plant.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplate_e, 1));
        plant.add_edge(parent, pad, 0, plant::own_pad_color_e);
        plant::vertex_handle_t child = plant.add_vertex(boost::make_shared<Node>(std::forward<A>(arguments)...));
        plant.add_edge(pad, child, 0, plant::attach_color_e);
        return child;
    }
    // A panel of the class with that short-code size (0: short codes off).
    template <class Panel>
    plant::vertex_handle_t panel(plant::vertex_handle_t parent, const wchar_t* name, std::uint32_t size)
    {
        const plant::vertex_handle_t v = hang<Panel>(parent, name, nullptr, L"");
        data<Panel>(v).shortcode_size_ = size;
        return v;
    }
    template <class Node>
    Node& data(plant::vertex_handle_t v)
    {
        return dynamic_cast<Node&>(document->plant_.data(v));
    }

    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }
    std::size_t undo_steps() const { return document->get_undo_list().size(); }

    test::restore_t<lz::class_registry_t<plant::page_factory_t>> saved_pages{plant::node_pages()};
    bool installed = (plant::install_root_page(), true);
    environment_t env;
    window_t frame{window_kind_e::frame_e};
    std::unique_ptr<doc::document_t> document;
    plant::vertex_handle_t root = nullptr;
    std::unique_ptr<doc::property_page_t> page;
};

// ---- rows by plant type ----------------------------------------------------------------------------

struct root_rows_case_t {
    const char* name;
    root_plant_e plant;
    bool settings;
    bool prefix_rows;
    bool server;
};

void PrintTo(const root_rows_case_t& c, std::ostream* os) { *os << c.name; }

class root_page_rows : public root_page_test, public ::testing::WithParamInterface<root_rows_case_t> {
public:
    root_page_rows() : root_page_test(GetParam().plant) {}
};

bool has_label(const window_t& w, const wchar_t* text)
{
    try {
        w.label(text);
        return true;
    } catch (const not_found_t&) {
        return false;
    }
}

TEST_P(root_page_rows, each_plant_type_shows_its_rows_and_an_unchanged_apply_commits_nothing)
{
    const root_rows_case_t& c = GetParam();
    const node_root_t before = node();
    window_t& w = open();

    ASSERT_TRUE(has_label(w, L"Created by:"));
    EXPECT_EQ(w.after(L"Created by:", gui::headless::widget_kind_e::label_e).text(), L"N/A");
    EXPECT_EQ(w.after(L"Last Update by:", gui::headless::widget_kind_e::label_e).text(), L"N/A");
    EXPECT_EQ(has_label(w, L"Alphanumeric Strings:"), c.settings) << w.describe();
    EXPECT_EQ(has_label(w, L"KEY-A"), c.settings);
    EXPECT_EQ(has_label(w, L"Shortcode size"), c.prefix_rows);
    EXPECT_EQ(has_label(w, L"Code prefixes"), c.prefix_rows);
    EXPECT_EQ(has_label(w, L"Transfert call mode"), c.server);
    EXPECT_EQ(has_label(w, L"App remote commands"), c.server);
    if (c.prefix_rows) {
        EXPECT_EQ(w.combo_after(L"Shortcode size").get_text(), L"Disabled");
    }

    // Showing changes nothing; nor does applying what was shown.
    EXPECT_TRUE(node() == before);
    page->apply();
    EXPECT_TRUE(node() == before);
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    plants, root_page_rows,
    ::testing::Values(root_rows_case_t{"gsm_block", root_plant_e::gsm, false, false, false},
                      root_rows_case_t{"tarn", root_plant_e::tarn, false, false, false},
                      root_rows_case_t{"single_plate_tarn", root_plant_e::single_tarn, false, false, false},
                      root_rows_case_t{"plim_single_block", root_plant_e::plim, true, true, false},
                      root_rows_case_t{"plim_multi_block", root_plant_e::plim_multi, true, true, false},
                      root_rows_case_t{"multi_server", root_plant_e::multi_server, true, true, true},
                      root_rows_case_t{"lan", root_plant_e::lan, true, true, false},
                      root_rows_case_t{"ossel_only", root_plant_e::ossel_only, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });


// ---- show and apply by plant type -------------------------------------------------------------------

TEST_F(root_page_test, a_plim_plant_keeps_the_server_flags_off_and_show_never_writes)
{
    node().enable_transfert_call_mode_ = true;
    node().enable_parallel_calls_ = true;
    node().enable_remote_commands_ = true;
    const node_root_t before = node();
    open();
    EXPECT_TRUE(node() == before);
    page->apply();
    EXPECT_FALSE(node().enable_transfert_call_mode_);
    EXPECT_FALSE(node().enable_parallel_calls_);
    EXPECT_FALSE(node().enable_app_remote_cmd_configurations_);
    EXPECT_FALSE(node().enable_remote_commands_);
    EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(root_page_test, a_serverless_plant_has_no_code_size_row_and_stores_0_leaving_short_codes_alone)
{
    use(root_plant_e::serverless);
    const plant::vertex_handle_t ip = panel<plant::node_plate_ip_t>(root, L"IP", 4);
    window_t& w = open();
    EXPECT_THROW(w.label(L"Shortcode size"), not_found_t);
    EXPECT_THROW(w.label(L"Code prefixes"), not_found_t);
    EXPECT_TRUE(w.label(L"Transfert call mode").visible());
    page->apply();
    EXPECT_EQ(node().size_, 0);
    EXPECT_EQ(data<plant::node_plate_ip_t>(ip).shortcode_size_, 4u);
}

TEST_F(root_page_test, a_multi_server_without_configurations_shows_remote_commands_on_and_stores_them)
{
    use(root_plant_e::multi_server);
    node().enable_remote_commands_ = false;
    const node_root_t before = node();
    window_t& w = open();
    EXPECT_TRUE(node() == before);
    gui::headless::fake_combo_t& remote = w.combo_after(L"App remote commands");
    EXPECT_EQ(remote.get_text(), L"Cmd_Enabled");
    EXPECT_FALSE(remote.enabled());
    EXPECT_TRUE(w.checkbox(L"Enable transfert call mode").is_checked());
    EXPECT_EQ(w.combo_after(L"Transfert call mode").get_text(), L"Parallel");
    EXPECT_TRUE(w.combo_after(L"Transfert call mode").enabled());
    page->apply();
    EXPECT_TRUE(node().enable_remote_commands_);
    EXPECT_TRUE(node().enable_transfert_call_mode_);
    EXPECT_TRUE(node().enable_parallel_calls_);
    EXPECT_FALSE(node().enable_app_remote_cmd_configurations_);
}

TEST_F(root_page_test, rows_are_stored_into_the_root)
{
    window_t& w = open();
    ASSERT_TRUE(w.combo_after(L"Shortcode size").pick(L"3"));
    ASSERT_TRUE(w.checkbox(L"Allow letters in callcode").toggle());
    // The key box and the sector list are disabled while protected MIFARE is off, and their
    // values are still applied.
    w.combo_after(L"Sector").select(15);
    w.edit_after(L"KEY-A").set_text(L"00112233AABB");
    page->apply();
    EXPECT_EQ(node().size_, 3);
    EXPECT_TRUE(node().alnum_codes_);
    EXPECT_EQ(node().sector_, 15);
    EXPECT_EQ(node().keya_, vfs::encrypt_text(L"00112233AABB"));
    EXPECT_FALSE(node().enable_encrypted_mifare_);
    EXPECT_FALSE(w.combo_after(L"Sector").enabled());
    EXPECT_FALSE(w.edit_after(L"KEY-A").enabled());
}

// ---- the key ------------------------------------------------------------------------------------------

struct root_key_case_t {
    const char* name;
    std::wstring typed;
    std::wstring stored;  // the clear key afterwards
    std::wstring message; // empty when accepted
    std::wstring other_root_key = {};  // the clear key of a second root in the plant
};

void PrintTo(const root_key_case_t& c, std::ostream* os) { *os << c.name; }

class root_page_keys : public root_page_test, public ::testing::WithParamInterface<root_key_case_t> {};

TEST_P(root_page_keys, the_key_is_checked_and_kept_encrypted)
{
    const root_key_case_t& c = GetParam();
    node().enable_encrypted_mifare_ = true;
    node().keya_ = vfs::encrypt_text(L"0123456789AB");
    if (!c.other_root_key.empty()) {
        const plant::vertex_handle_t other = hang<node_root_t>(root, L"Other", nullptr, L"");
        data<node_root_t>(other).keya_ = vfs::encrypt_text(c.other_root_key);
    }
    window_t& w = open();
    gui::headless::fake_edit_t& box = w.edit_after(L"KEY-A");
    EXPECT_TRUE(box.is_password());
    EXPECT_EQ(box.text(), L"0123456789AB");
    ASSERT_TRUE(box.type(c.typed));
    page->apply();
    EXPECT_EQ(node().keya_, c.stored.empty() ? std::wstring() : vfs::encrypt_text(c.stored));
    if (c.message.empty())
        EXPECT_TRUE(messages().empty());
    else
        EXPECT_EQ(messages(), std::vector<std::wstring>{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    cases, root_page_keys,
    ::testing::Values(
        root_key_case_t{"twelve_hex_digits", L"a0A1a2A3a4A5", L"a0A1a2A3a4A5", L""},
        root_key_case_t{"empty_clears_the_key", L"", L"", L""},
        root_key_case_t{"eleven_refused", L"A0A1A2A3A4A", L"0123456789AB", L"KEY-A too small, minimum size is 12"},
        root_key_case_t{"thirteen_refused", L"A0A1A2A3A4A5A", L"0123456789AB", L"KEY-A too long, maximum size is 12"},
        root_key_case_t{"letter_g_refused", L"A0A1A2A3A4AG", L"0123456789AB",
                        L"KEY-A Character 'G' is not allowed (only 0123456789abcdefABCDEF are)"},
        // Reported without the key itself.
        root_key_case_t{"held_by_another_root", L"00112233aabb", L"0123456789AB", L"KEY-A Duplicate value:",
                        L"00112233AABB"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- check boxes ------------------------------------------------------------------------------------

struct root_box_case_t {
    const char* name;
    const wchar_t* box;
    const wchar_t* message;     // shown when checked
    const wchar_t* list_label;  // the list that follows the box; null: none
    const wchar_t* when_on;     // its entry when checked
    const wchar_t* when_off;    // its entry when unchecked
    bool mifare = false;        // the box enables the key and sector rows
};

void PrintTo(const root_box_case_t& c, std::ostream* os) { *os << c.name; }

class root_page_boxes : public root_page_test, public ::testing::WithParamInterface<root_box_case_t> {
public:
    root_page_boxes() : root_page_test(root_plant_e::multi_server) {}
};

TEST_P(root_page_boxes, checking_a_box_confirms_it_and_sets_the_rows_it_controls)
{
    const root_box_case_t& c = GetParam();
    node().enable_transfert_call_mode_ = false;
    window_t& w = open();
    gui::headless::fake_checkbox_widget_t& box = w.checkbox(c.box);
    ASSERT_TRUE(box.set_by_user(true));
    EXPECT_EQ(messages(), std::vector<std::wstring>{c.message});
    if (c.list_label) {
        EXPECT_TRUE(w.combo_after(c.list_label).enabled());
        EXPECT_EQ(w.combo_after(c.list_label).get_text(), c.when_on);
    }
    EXPECT_EQ(w.edit_after(L"KEY-A").enabled(), c.mifare);
    EXPECT_EQ(w.combo_after(L"Sector").enabled(), c.mifare);
    env.clear_messages();
    ASSERT_TRUE(box.set_by_user(false));
    EXPECT_TRUE(messages().empty());
    if (c.list_label) {
        EXPECT_FALSE(w.combo_after(c.list_label).enabled());
        EXPECT_EQ(w.combo_after(c.list_label).get_text(), c.when_off);
    }
    EXPECT_FALSE(w.edit_after(L"KEY-A").enabled());
    EXPECT_FALSE(w.combo_after(L"Sector").enabled());
}

INSTANTIATE_TEST_SUITE_P(
    cases, root_page_boxes,
    ::testing::Values(
        root_box_case_t{"privacy", L"Enable privacy mode", L"Privacy mode enabled!!", nullptr, nullptr, nullptr},
        root_box_case_t{"transfer", L"Enable transfert call mode", L"Tranfert call mode enabled",
                        L"Transfert call mode", L"Parallel", L"Sequential"},
        root_box_case_t{"remote_configurations", L"Enable App remote commands configuration",
                        L"App remote commands configuration enabled", L"App remote commands", L"Cmd_Disabled",
                        L"Cmd_Enabled"},
        root_box_case_t{"protected_mifare", L"Accept only protected MIFARE", L"Only protected MIFARE accepted",
                        nullptr, nullptr, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- list editors -----------------------------------------------------------------------------------

gui::headless::fake_button_t& root_page_edit_button(const window_t& w, const wchar_t* row)
{
    return dynamic_cast<gui::headless::fake_button_t&>(w.after(row, gui::headless::widget_kind_e::button_e));
}

TEST_F(root_page_test, the_lists_change_only_through_a_confirmed_editor)
{
    const plant::text_pair_list_t prefixes{{L"AB", L"12"}};
    const plant::text_pair_list_t strings{{L"HOME", L""}};
    node().prefixes_ = prefixes;
    node().call_strings_ = strings;
    window_t& w = open();

    // Untouched editors, and a cancelled one, leave both lists.
    env.on_modal([](window_t& editor) {
        editor.grid_at(0).set_cell_text(L"CD", 1, 0);
        editor.grid_at(0).set_cell_text(L"34", 1, 1);
        editor.button(L"Cancel").click();
    });
    ASSERT_TRUE(root_page_edit_button(w, L"Code prefixes").click());
    page->apply();
    EXPECT_EQ(node().prefixes_, prefixes);
    EXPECT_EQ(node().call_strings_, strings);
    EXPECT_EQ(undo_steps(), 0u);

    // A confirmed editor starts from the stored list and its rows replace it; a second run
    // starts from what the first one returned.
    std::vector<std::wstring> first_rows;
    env.on_modal([&](window_t& editor) {
        first_rows = {editor.grid_at(0).get_cell_text(0, 0), editor.grid_at(0).get_cell_text(0, 1)};
        editor.grid_at(0).set_cell_text(L"CD", 1, 0);
        editor.grid_at(0).set_cell_text(L"34", 1, 1);
        editor.button(L"Ok").click();
    });
    std::wstring second_start;
    env.on_modal([&](window_t& editor) {
        second_start = editor.grid_at(0).get_cell_text(1, 0);
        editor.button(L"Ok").click();
    });
    ASSERT_TRUE(root_page_edit_button(w, L"Code prefixes").click());
    ASSERT_TRUE(root_page_edit_button(w, L"Code prefixes").click());
    EXPECT_EQ(first_rows, (std::vector<std::wstring>{L"AB", L"12"}));
    EXPECT_EQ(second_start, L"CD");
    page->apply();
    EXPECT_EQ(node().prefixes_, (plant::text_pair_list_t{{L"AB", L"12"}, {L"CD", L"34"}}));
    EXPECT_EQ(node().call_strings_, strings);

    env.on_modal([](window_t& editor) {
        editor.grid_at(0).set_cell_text(L"", 0, 0);
        editor.grid_at(0).set_cell_text(L"WORK", 2, 0);
        editor.button(L"Ok").click();
    });
    ASSERT_TRUE(root_page_edit_button(w, L"Alphanumeric Strings:").click());
    page->apply();
    EXPECT_EQ(node().call_strings_, (plant::text_pair_list_t{{L"WORK", L""}}));
}

TEST_F(root_page_test, without_prefix_rows_the_prefixes_stay_and_the_strings_editor_still_works)
{
    use(root_plant_e::serverless);
    node().prefixes_ = {{L"AB", L"12"}};
    window_t& w = open();
    env.on_modal([](window_t& editor) {
        editor.grid_at(0).set_cell_text(L"HOME", 0, 0);
        editor.button(L"Ok").click();
    });
    ASSERT_TRUE(root_page_edit_button(w, L"Alphanumeric Strings:").click());
    page->apply();
    EXPECT_EQ(node().prefixes_, (plant::text_pair_list_t{{L"AB", L"12"}}));
    EXPECT_EQ(node().call_strings_, (plant::text_pair_list_t{{L"HOME", L""}}));
}

// ---- settings handed down ---------------------------------------------------------------------------

TEST_F(root_page_test, a_new_code_size_reaches_the_short_code_panels_in_the_roots_undo_step)
{
    using plant::node_plate_plim_t;
    using plant::node_plate_tarn_t;
    node().size_ = 4;
    const plant::vertex_handle_t plim = panel<node_plate_plim_t>(root, L"Plim", 4);
    const plant::vertex_handle_t off = panel<node_plate_plim_t>(root, L"Off", 0);
    const plant::vertex_handle_t group = hang<plant::node_named_t>(root, L"Group", nullptr);
    const plant::vertex_handle_t tarn = panel<node_plate_tarn_t>(group, L"Tarn", 4);
    // Below a panel with short codes the walk stops.
    const plant::vertex_handle_t below = panel<node_plate_tarn_t>(plim, L"Below", 4);

    // A panel that keeps its setting is not updated at all.
    const plant::vertex_data_t* off_data = &document->plant_.data(off);
    window_t& w = open();
    EXPECT_EQ(w.combo_after(L"Shortcode size").get_text(), L"4");
    ASSERT_TRUE(w.combo_after(L"Shortcode size").pick(L"6"));
    page->apply();
    EXPECT_EQ(node().size_, 6);
    EXPECT_EQ(data<node_plate_plim_t>(plim).shortcode_size_, 6u);
    EXPECT_EQ(data<node_plate_plim_t>(off).shortcode_size_, 0u);
    EXPECT_EQ(&document->plant_.data(off), off_data);
    EXPECT_EQ(data<node_plate_tarn_t>(tarn).shortcode_size_, 6u);
    EXPECT_EQ(data<node_plate_tarn_t>(below).shortcode_size_, 4u);
    ASSERT_EQ(undo_steps(), 1u);

    document->undo(*document);
    EXPECT_EQ(node().size_, 4);
    EXPECT_EQ(data<node_plate_plim_t>(plim).shortcode_size_, 4u);
    EXPECT_EQ(data<node_plate_tarn_t>(tarn).shortcode_size_, 4u);
}

TEST_F(root_page_test, a_refused_apply_leaves_neither_the_root_nor_the_panels_changed)
{
    node().size_ = 4;
    node().sector_ = 16;  // no entry of the sector list: apply is refused
    const plant::vertex_handle_t plim = panel<plant::node_plate_plim_t>(root, L"Plim", 4);
    window_t& w = open();
    ASSERT_TRUE(w.combo_after(L"Shortcode size").pick(L"2"));
    EXPECT_THROW(page->apply(), doc::document_exception_t);
    EXPECT_EQ(node().size_, 4);
    EXPECT_EQ(data<plant::node_plate_plim_t>(plim).shortcode_size_, 4u);
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_FALSE(document->has_open_transaction());
}

TEST_F(root_page_test, the_transfer_and_remote_command_settings_reach_the_ip_nodes_in_the_roots_undo_step)
{
    use(root_plant_e::multi_server);
    const plant::vertex_handle_t group = hang<plant::node_named_t>(root, L"Group", nullptr);
    const plant::vertex_handle_t first = hang<root_page_ip_node_t>(root, L"First");
    // Nodes with the settings are walked into as well.
    const plant::vertex_handle_t second = hang<root_page_ip_node_t>(first, L"Second");
    const plant::vertex_handle_t third = hang<root_page_ip_node_t>(group, L"Third");

    window_t& w = open();
    EXPECT_FALSE(data<root_page_ip_node_t>(first).transfer_);  // show hands nothing down
    ASSERT_TRUE(w.checkbox(L"Enable App remote commands configuration").set_by_user(true));
    ASSERT_TRUE(w.combo_after(L"App remote commands").pick(L"Cmd_Enabled"));
    page->apply();
    for (plant::vertex_handle_t v : {first, second, third}) {
        EXPECT_TRUE(data<root_page_ip_node_t>(v).transfer_);
        EXPECT_TRUE(data<root_page_ip_node_t>(v).configurations_);
        EXPECT_TRUE(data<root_page_ip_node_t>(v).remote_);
    }
    EXPECT_TRUE(node().enable_app_remote_cmd_configurations_);
    ASSERT_EQ(undo_steps(), 1u);
    document->undo(*document);
    EXPECT_FALSE(node().enable_app_remote_cmd_configurations_);
    for (plant::vertex_handle_t v : {first, second, third}) {
        EXPECT_FALSE(data<root_page_ip_node_t>(v).transfer_);
        EXPECT_FALSE(data<root_page_ip_node_t>(v).configurations_);
    }
}

// ---- installation -----------------------------------------------------------------------------------

TEST_F(root_page_test, the_root_page_goes_in_front_of_the_hook_installed_before)
{
    plant::node_named_t other(L"Other", nullptr);
    int asked = 0;
    plant::node_pages().add<plant::node_named_t>([&](plant::node_named_t&, gui::widget_factory_t&) -> doc::property_page_t* {
        ++asked;
        return nullptr;
    });
    plant::install_root_page();
    plant::install_root_page();
    EXPECT_EQ(other.create_property_dialog(frame), nullptr);
    EXPECT_EQ(asked, 1);
    std::unique_ptr<doc::property_page_t> root_page(node().create_property_dialog(frame));
    EXPECT_NE(dynamic_cast<plant::property_node_t<node_root_t>*>(root_page.get()), nullptr);
    EXPECT_EQ(asked, 1);
}

} // namespace
