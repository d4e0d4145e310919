// The small services of the entrance panels: family and model tests, the IP address, the
// call entry, the pads a node owns, the copies of the IP panel classes and the undoable
// change of an IP panel's number and text members.
#include "panel_catalogue/panel_services.hpp"

#include "aspects/modules.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/document.hpp"
#include "core/root_node.hpp"
#include "core/plant.hpp"
#include "panels/panel_modules.hpp"
#include "shell/folders.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

namespace panel_services_test {

using plant::vertex_handle_t;

// A panel type known by its key and product code.
class coded_type_t : public doc::device_type_info_t {
public:
    coded_type_t(std::wstring key, int code) : key_(std::move(key)), code_(code) {}
    std::wstring get_type_key() const override { return key_; }
    int get_product_code() const override { return code_; }

private:
    std::wstring key_;
    int code_;
};

// Types are handed to nodes as raw pointers: they live for the whole test program.
doc::device_type_info_t* services_type(const std::wstring& key, int code = -1)
{
    static std::vector<std::unique_ptr<coded_type_t>> types;
    types.push_back(std::make_unique<coded_type_t>(key, code));
    return types.back().get();
}

enum class panel_class_e { plim, vrel, tarn, ip, kelvane, modular_ip, keypad };

boost::shared_ptr<plant::vertex_data_t> services_make(panel_class_e kind, doc::device_type_info_t* type)
{
    switch (kind) {
    case panel_class_e::plim:
        return boost::make_shared<plant::node_plate_plim_t>(L"Panel", type, L"");
    case panel_class_e::vrel:
        return boost::make_shared<plant::node_plate_vrel_t>(L"Panel", type, L"");
    case panel_class_e::tarn:
        return boost::make_shared<plant::node_plate_tarn_t>(L"Panel", type, L"");
    case panel_class_e::ip:
        return boost::make_shared<plant::node_plate_ip_t>(L"Panel", type, L"");
    case panel_class_e::kelvane:
        return boost::make_shared<plant::node_plate_kelvane_t>(L"Panel", type, L"");
    case panel_class_e::modular_ip:
        return boost::make_shared<plant::node_plate_modular_ip_t>(L"Panel", type, L"");
    case panel_class_e::keypad:
        return boost::make_shared<plant::node_keyboard_t>(L"Keypad", type, 0);
    }
    return nullptr;
}

// ---- family and model tests ---------------------------------------------------------------

struct family_case_t {
    const wchar_t* key;
    panel_class_e kind;
    int code;
    bool tarn;
    bool corvane;
    bool special;
};

TEST(panel_services_families, tarn_corvane_and_special_code_models)
{
    const family_case_t cases[] = {
        {L"plate_tarn_a", panel_class_e::tarn, -1, true, false, false},
        {L"corvane-2", panel_class_e::tarn, 195, true, true, false},
        {L"corvane-4", panel_class_e::tarn, -1, true, true, false},
        {L"corvane-a4", panel_class_e::tarn, -1, true, true, false},
        {L"hxt-01", panel_class_e::tarn, 200, true, false, false},
        {L"plate_plim_a", panel_class_e::plim, 0, false, false, false},
        {L"plate_plim_va", panel_class_e::plim, 1, false, false, true},
        {L"plate_vrel_a", panel_class_e::vrel, 4, false, false, false},
        {L"plate_vrel_av", panel_class_e::vrel, 5, false, false, true},
        {L"hxt-08", panel_class_e::plim, 9, false, false, false},
        {L"hxvt-08", panel_class_e::plim, 10, false, false, true},
        {L"some-later-model", panel_class_e::plim, 20, false, false, true},
        {L"plate_ip_a", panel_class_e::ip, 16, false, false, false},
        {L"plate-kelvane", panel_class_e::kelvane, 2, false, false, false},
    };
    for (const family_case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.key, c.key + std::wcslen(c.key)));
        const auto data = services_make(c.kind, services_type(c.key, c.code));
        const auto& panel = dynamic_cast<const plant::node_plate_t&>(*data);
        EXPECT_EQ(plant::is_tarn_panel(panel), c.tarn);
        EXPECT_EQ(plant::is_corvane_panel(panel), c.corvane);
        EXPECT_EQ(plant::is_special_code_model(panel), c.special);
    }
}

TEST(panel_services_families, aux_is_the_stored_value_on_the_plim_family_and_zero_on_tarn)
{
    plant::node_plate_tarn_t tarn(L"Tarn", services_type(L"plate_tarn_a"), L"");
    EXPECT_EQ(tarn.get_aux(), 0);
    plant::node_plate_vrel_t vrel(L"Vrel", services_type(L"plate_vrel_a"), L"");
    vrel.aux_ = 81; // aux 49
    EXPECT_EQ(vrel.get_aux(), 81);
    EXPECT_EQ(plant::node_plate_plim_t().get_aux(), 0) << "the default of a record without aux_";
}

// ---- IP address and local files -------------------------------------------------------------

TEST(panel_services_ip, the_address_of_ip_panels_only)
{
    test::test_document_t document;
    test::doc_builder_t b(document);
    const struct {
        panel_class_e kind;
        const wchar_t* expected;
    } cases[] = {
        {panel_class_e::ip, L"10.0.0.7"},
        {panel_class_e::kelvane, L"10.0.0.7"},
        {panel_class_e::modular_ip, L"10.0.0.7"},
        {panel_class_e::plim, L""},
        {panel_class_e::keypad, L""},
    };
    for (const auto& c : cases) {
        auto data = services_make(c.kind, services_type(L"any"));
        if (auto* ip = dynamic_cast<plant::node_plate_ip_t*>(data.get()))
            ip->ip_ = L"10.0.0.7";
        const vertex_handle_t v = b.plant.add_vertex(data);
        EXPECT_EQ(plant::get_plate_ip_address(b.plant, v), c.expected) << static_cast<int>(c.kind);
    }
    EXPECT_EQ(plant::get_plate_ip_address(b.plant, nullptr), L"");
}

TEST(panel_services_ip, local_copy_path_joins_folder_address_and_file)
{
    plant::node_plate_ip_t panel(L"Gate", services_type(L"plate_ip_a"), L"");
    const std::wstring folder = vfs::get_common_config_folder();
    EXPECT_EQ(panel.get_local_file_path(L"Sipconf.sql"), folder + L"/Sipconf.sql");
    panel.ip_ = L"10.1.2.3";
    EXPECT_EQ(panel.get_local_file_path(L"Plant.sql"), folder + L"/10.1.2.3Plant.sql");
}

TEST(panel_services_ip, copies_keep_their_class_and_clearing_the_identifier_drops_account_and_master)
{
    const panel_class_e kinds[] = {panel_class_e::ip, panel_class_e::kelvane, panel_class_e::modular_ip};
    for (panel_class_e kind : kinds) {
        auto data = services_make(kind, services_type(L"plate_ip_a"));
        auto& panel = dynamic_cast<plant::node_plate_ip_t&>(*data);
        panel.identifier_ = L"a1b2c3";
        panel.account_ = L"gate";
        panel.master_ = 1;
        panel.ip_ = L"10.0.0.9";
        std::unique_ptr<plant::vertex_data_t> copy(panel.clone());
        auto& copied = dynamic_cast<plant::node_plate_ip_t&>(*copy);
        EXPECT_EQ(typeid(copied), typeid(panel));
        EXPECT_TRUE(copied == panel);
        copied.clear_identifier();
        EXPECT_EQ(copied.identifier_, L"");
        EXPECT_EQ(copied.account_, L"");
        EXPECT_EQ(copied.is_master(), 0u);
        EXPECT_EQ(copied.ip_, L"10.0.0.9") << "only the identity goes";
        EXPECT_EQ(panel.account_, L"gate") << "the original keeps its account";
    }
}

TEST(panel_services_ip, copies_of_the_panel_classes_and_their_parts_keep_class_and_settings)
{
    plant::node_tradesman_t tradesman(L"Trade", services_type(L"tradesman"));
    tradesman.start_time_[6] = 3600;
    tradesman.end_time_[6] = 7200;
    plant::node_fastel_module_t fastel(L"Fastel", services_type(L"module-combo"));
    fastel.message_ = L"AB\nCD";
    plant::node_gorra_module_t gorra(L"Gorra", services_type(L"gorra_module"));
    plant::node_plate_vrel_t vrel(L"Vrel", services_type(L"plate_vrel_a"), L"a1b2c3");
    vrel.text_lang_ = L"it";
    plant::node_plate_tarn_t tarn(L"Tarn", services_type(L"plate_tarn_a"), L"c1a0b2c3");
    tarn.call_time_ = 300;
    plant::node_root_t root(L"Root", services_type(L"devroot"), L"");
    root.size_ = 3;
    const plant::node_named_t* const originals[] = {&tradesman, &fastel, &gorra, &vrel, &tarn, &root};
    for (const plant::node_named_t* original : originals) {
        std::unique_ptr<plant::vertex_data_t> copy(original->clone());
        const auto& named = dynamic_cast<const plant::node_named_t&>(*copy);
        EXPECT_EQ(typeid(named), typeid(*original));
        EXPECT_TRUE(named == *original) << named.get_name();
    }
    std::unique_ptr<plant::vertex_data_t> copy(tradesman.clone());
    EXPECT_EQ(dynamic_cast<plant::node_tradesman_t&>(*copy).end_time_[6], 7200);
    copy.reset(fastel.clone());
    EXPECT_TRUE(dynamic_cast<plant::node_fastel_module_t&>(*copy) == fastel);
    copy.reset(vrel.clone());
    EXPECT_TRUE(dynamic_cast<plant::node_plate_vrel_t&>(*copy) == vrel);
    copy.reset(tarn.clone());
    EXPECT_TRUE(dynamic_cast<plant::node_plate_tarn_t&>(*copy) == tarn);
    copy.reset(root.clone());
    EXPECT_EQ(dynamic_cast<plant::node_root_t&>(*copy).size_, 3);
}

// ---- call entry -----------------------------------------------------------------------------

struct call_entry_fixture_t {
    call_entry_fixture_t(panel_class_e kind, const wchar_t* key, int code = 0)
        : b(document), panel(b.plant.add_vertex(services_make(kind, services_type(key, code))))
    {
        auto& node = dynamic_cast<plant::node_addressable_t&>(b.plant.data(panel));
        node.address_ = 0x000105;
    }
    // A node of the type key on a new pad of the category.
    void module(plant::category_t category, const wchar_t* key = L"module")
    {
        b.attach(b.node(L"Module", services_type(key)), b.pad(panel, category));
    }
    plant::node_value_text_t entry()
    {
        plant::node_value_text_t out;
        plant::get_call_entry(out, b.plant, panel);
        return out;
    }

    test::test_document_t document;
    test::doc_builder_t b;
    vertex_handle_t panel;
};

TEST(panel_services_call_entry, flags_by_panel_family_and_what_hangs_below)
{
    struct case_t {
        const char* name;
        panel_class_e kind;
        const wchar_t* key;
        int code;
        std::vector<std::pair<plant::category_t, const wchar_t*>> modules;
        std::uint8_t flags;
    };
    const case_t cases[] = {
        {"plim_alone", panel_class_e::plim, L"plate_plim_a", 0, {}, 0},
        {"vrel_alone", panel_class_e::vrel, L"plate_vrel_a", 4, {}, 11},
        {"keyboard_and_rfid_modules", panel_class_e::plim, L"plate_plim_a", 0,
         {{plant::module_gorra_e, L"gorra_module"}, {plant::module_rfid_e, L"rfid_reader"}}, 3},
        {"keypad_module_at_64", panel_class_e::plim, L"plate_plim_a", 0, {{plant::module_kb_e, L"m"}}, 2},
        {"rf_module", panel_class_e::plim, L"plate_plim_a", 0, {{plant::module_rf_e, L"m"}}, 1},
        {"fastel_module", panel_class_e::plim, L"plate_plim_a", 0, {{plant::module_combo_e, L"module-combo"}}, 3},
        {"accessories_without_their_links", panel_class_e::plim, L"plate_plim_a", 0,
         {{plant::plimaccessories_e, L"module-tsn08"},
          {plant::plimaccessories_e, L"plate-na-can"},
          {plant::plimaccessories_e, L"plate-can-rfid"}},
         0},
        {"camera_on_29", panel_class_e::plim, L"plate_plim_a", 0, {{plant::plimplate_camera_e, L"camera"}}, 0x10},
        {"video_model", panel_class_e::plim, L"plate_plim_va", 1, {}, 0x10},
        {"camera_on_video_input", panel_class_e::plim, L"plate_plim_a", 0, {{plant::plimcamera_in_e, L"camera"}}, 0x10},
        {"vrel_with_camera", panel_class_e::vrel, L"plate_vrel_a", 4, {{plant::plimplate_camera_e, L"camera"}}, 0x1B},
        {"tarn_with_camera", panel_class_e::tarn, L"plate_tarn_a", -1, {{plant::plimplate_camera_e, L"camera"}}, 0x10},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        call_entry_fixture_t f(c.kind, c.key, c.code);
        for (const auto& [category, key] : c.modules)
            f.module(category, key);
        const plant::node_value_text_t entry = f.entry();
        EXPECT_EQ(entry.flags, c.flags);
        EXPECT_EQ(entry.address, 0x000105u);
        EXPECT_EQ(entry.name, L"Panel");
    }
}

// The accessories count once they take part in a JW16E link: the TSN/08 module through a node
// below it on an access-control pad (58), the CAN modules on a panel pad (59).
TEST(panel_services_call_entry, accessories_linked_to_a_jw16e_module)
{
    const struct {
        const wchar_t* key;
        std::uint8_t flags;
    } cases[] = {{L"module-tsn08", 3}, {L"plate-na-can", 2}, {L"plate-can-rfid", 1}, {L"other", 0}};
    for (const auto& c : cases) {
        call_entry_fixture_t f(panel_class_e::plim, L"plate_plim_a");
        auto& b = f.b;
        const vertex_handle_t accessory = b.node(L"Accessory", services_type(c.key));
        b.attach(accessory, b.pad(f.panel, plant::plimaccessories_e));
        const vertex_handle_t jw16e = b.node(L"JW16E", services_type(L"module-ojw16e"));
        if (std::wstring(c.key) == L"module-tsn08") {
            const vertex_handle_t below = b.node(L"Relay", services_type(L"relay"));
            b.attach(below, b.pad(accessory, plant::block_ip_e));
            b.attach(below, b.pad(jw16e, plant::access_ctrl_jw16e_e));
        } else {
            b.attach(accessory, b.pad(jw16e, plant::plate_jw16e_e));
        }
        EXPECT_EQ(f.entry().flags, c.flags) << std::wstring(c.key).size();
    }
}

TEST(panel_services_call_entry, carries_the_low_byte_of_aux)
{
    call_entry_fixture_t f(panel_class_e::plim, L"plate_plim_a");
    dynamic_cast<plant::node_plate_plim_t&>(f.b.plant.data(f.panel)).aux_ = 0x151;
    EXPECT_EQ(f.entry().value, 0x51);
}

// ---- pads -----------------------------------------------------------------------------------

TEST(panel_services_pads, a_pad_of_the_category_among_the_nodes_own_pads)
{
    test::test_document_t document;
    test::doc_builder_t b(document);
    const vertex_handle_t node = b.node(L"Panel", services_type(L"plate_plim_a"));
    const vertex_handle_t lone = b.node(L"Lone", services_type(L"plate_plim_a"));
    b.pad(node, plant::user_group_e);
    const vertex_handle_t cameras = b.pad(node, plant::plimplate_camera_e);
    const vertex_handle_t other = b.node(L"Other", services_type(L"x"));
    b.attach(other, b.pad(b.node(L"Owner", services_type(L"x")), plant::module_kb_e));

    EXPECT_TRUE(plant::has_pad_of_category(b.plant, node, plant::plimplate_camera_e));
    EXPECT_TRUE(plant::has_pad_of_category(b.plant, node, plant::user_group_e));
    EXPECT_FALSE(plant::has_pad_of_category(b.plant, node, plant::module_kb_e));
    EXPECT_FALSE(plant::has_pad_of_category(b.plant, lone, plant::user_group_e)) << "no edges";
    EXPECT_FALSE(plant::has_pad_of_category(b.plant, other, plant::module_kb_e)) << "attached to one, owns none";
    EXPECT_FALSE(plant::has_pad_of_category(b.plant, cameras, plant::plimplate_camera_e)) << "a pad owns no pad";
}

TEST(panel_services_pads, list_entry_copy_keeps_or_empties_the_user_name)
{
    plant::node_entry_t entry;
    entry.flags_ = 0x19;
    entry.rfid_code_ = L"1234";
    entry.user_name_ = L"Flat 1";
    plant::node_entry_t out;
    plant::copy_with_text(out, entry, true);
    EXPECT_EQ(out, entry);
    plant::copy_with_text(out, entry, false);
    EXPECT_EQ(out.user_name_, L"");
    EXPECT_EQ(out.rfid_code_, L"1234");
}

// ---- IP panel value updates -----------------------------------------------------------------

// Counts the vertices a strategy is asked to mark.
class counting_strategy_t : public doc::update_strategy_t {
public:
    void mark_vertex(doc::document_t&, vertex_handle_t vertex, plant::vertex_data_t*) override { marked.push_back(vertex); }
    std::vector<vertex_handle_t> marked;
};

TEST(panel_services_value_updates, master_flag_and_account_are_one_undo_step_each_way)
{
    test::test_document_t document;
    test::doc_builder_t b(document);
    const vertex_handle_t v = b.plant.add_vertex(
        boost::make_shared<plant::node_plate_ip_t>(L"Gate", services_type(L"plate_ip_a"), L"a1b2c3"));
    auto panel = [&]() -> plant::node_plate_ip_t& { return dynamic_cast<plant::node_plate_ip_t&>(b.plant.data(v)); };

    counting_strategy_t strategy;
    document.update_ip_panel_value(
        v, [](plant::node_plate_ip_t& node, std::uint32_t value) { return node.exchange_master(value); }, &strategy, 1);
    document.update_ip_panel_text(
        v, [](plant::node_plate_ip_t& node, std::wstring text) { return node.set_account(std::move(text)); }, nullptr,
        L"gate-1");
    EXPECT_EQ(panel().is_master(), 1u);
    EXPECT_EQ(panel().account_, L"gate-1");
    EXPECT_EQ(strategy.marked, std::vector<vertex_handle_t>{v});
    document.end_transaction(document, true, true);

    document.undo(document);
    EXPECT_EQ(panel().is_master(), 0u);
    EXPECT_EQ(panel().account_, L"");
    document.redo(document);
    EXPECT_EQ(panel().is_master(), 1u);
    EXPECT_EQ(panel().account_, L"gate-1");
}

TEST(panel_services_value_updates, exchange_master_returns_the_previous_flag)
{
    plant::node_plate_ip_t panel;
    EXPECT_EQ(panel.exchange_master(1), 0u);
    EXPECT_EQ(panel.exchange_master(0), 1u);
    EXPECT_EQ(panel.is_master(), 0u);
}

} // namespace panel_services_test
