// The receivers' device types: the catalogue as one table over the 36 keys, the identifier
// rules of the shared codes, the registration order and the offered-type tables.
#include <gtest/gtest.h>

#include <typeinfo>

#include "base/text.hpp"
#include "common/receivers/receivers_fixture.hpp"
#include "core/document_tarn.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/dragndrop.hpp"
#include "gui/headless_factory.hpp"
#include "devtypes/user_nodes.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_types.hpp"
#include "receivers/receiver_wizards.hpp"

using namespace receivers_test;

namespace {

struct receiver_types : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
};

enum class node_e { none, simple, ct, callprog, intercom, labels, halvex, wifi, drassa, nuvel, oqf, marlo };
enum class wizard_e { plain, description, intercom, oqf, drassa, porter, nuvel };
enum class strategy_e { plain, receiver, marlo };

struct row_t {
    const wchar_t* key;
    node_e node;
    const wchar_t* icon;
    const wchar_t* display;
    const wchar_t* extra;
    int product;
    std::uint32_t kind;
    strategy_e strategy;
    wizard_e wizard;
    std::vector<int> mask; // empty: no handler
};

const std::vector<int> receiver_mask{8, 13};

// Registration order: the eight further types, then the models.
const row_t catalogue[] = {
    {L"nuvel", node_e::nuvel, L"moduledin.ico", L"NUVEL/301", L"", 0xA0, 4, strategy_e::plain, wizard_e::nuvel, {6, 7, 8}},
    {L"nuvelmono", node_e::nuvel, L"moduledin.ico", L"NUVEL/301 single user", L"", -1, 4, strategy_e::plain, wizard_e::plain, {8}},
    {L"nuvelmulti", node_e::nuvel, L"moduledin.ico", L"NUVEL/301 multi user", L"", -1, 4, strategy_e::plain, wizard_e::plain, {6, 7}},
    {L"drassa-sb", node_e::drassa, L"drassa.ico", L"Drassa SB", L"", 69, 4, strategy_e::plain, wizard_e::drassa, {43}},
    {L"porter-tarn", node_e::marlo, L"porter.ico", L"Porter Tarn", L"", -1, 0x18, strategy_e::marlo, wizard_e::porter, {44}},
    {L"oqf-wze", node_e::oqf, L"moduledin.ico", L"OQF/WZE", L"", 161, 4, strategy_e::plain, wizard_e::oqf, receiver_mask},
    {L"it_xxx", node_e::none, L"telephone.ico", L"Phone interfaces", L"", -1, 8, strategy_e::plain, wizard_e::plain, {}},
    {L"rec_xxx", node_e::none, L"yr301.ico", L"Receivers", L"", -1, 8, strategy_e::plain, wizard_e::plain, {}},
    {L"wr300", node_e::callprog, L"wr300.ico", L"WR/300 call adapter", L"", 0x63, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"ub350", node_e::callprog, L"ub300.ico", L"UB/350 receiver", L"", 0x65, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"jqa", node_e::ct, L"moduledin.ico", L"JQA1/6U,JQA2/8U", L"", 0x90, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"ebt300", node_e::callprog, L"moduledin.ico", L"EBT/300 bus interface", L"", 0x64, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"ro300", node_e::simple, L"moduledin.ico", L"RO/300 telephone interface", L"", 0x80, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"drassa", node_e::intercom, L"drassa.ico", L"Drassa ", L"Colour video receiver", 0x43, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"drassaxl", node_e::intercom, L"drassaxl.ico", L"Drassa XL", L"Colour video receiver", 0x44, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"drassakx", node_e::intercom, L"drassa.ico", L"Drassa KNX", L"Colour video receiver", 0x4A, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"belto", node_e::intercom, L"belto.ico", L"Rundel+", L"", 0x4F, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"pesk", node_e::callprog, L"pesk.ico", L"Pesk", L"", 0x61, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"umbrin", node_e::intercom, L"umbrin.ico", L"Umbrin", L"", 0x42, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"yq300", node_e::callprog, L"yq300.ico", L"YQ/300 call repeater", L"", 0x62, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"yr300", node_e::simple, L"sorvi.ico", L"YR,VB,LUF receiver", L"", 0, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"yr301", node_e::callprog, L"yr301.ico", L"YR/301 receiver", L"", 0x60, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"yr310", node_e::intercom, L"yr301.ico", L"YR/310", L"", 0x40, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"vb300", node_e::intercom, L"sorvi.ico", L"VB/300A, QDN receiver", L"", 0x41, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"zaum-bld", node_e::intercom, L"sorvi.ico", L"Mirra building", L"", 0x49, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"zaum-bas", node_e::callprog, L"sorvi.ico", L"Mirra basic", L"", 0x67, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"tazo", node_e::intercom, L"tazowenli.ico", L"TAZO/01 receiver", L"Oncia handset free video receiver", 0xC9, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"wenli", node_e::intercom, L"tazowenli.ico", L"WENLI/01 receiver", L"Oncia handset free audio receiver", 0xCA, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"ulw", node_e::labels, L"tazowenli.ico", L"UKVW/01 receiver", L"Handset free receiver", 0x47, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"ulx", node_e::intercom, L"tazowenli.ico", L"UKV/01 receiver", L"Handset free receiver", 0x48, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"quib", node_e::intercom, L"morrin.ico", L"Plenar Tarn", L"Colour video receiver", 0x4B, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"halvex_7_tarn", node_e::halvex, L"KESTRO.ico", L"KESTRO 7", L"Halvex Fenn video receiver", 0x4C, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"vosk_wifi", node_e::wifi, L"voskav.ico", L"VOSK V WIFI", L"VOSK Wifi video receiver", 0x4C8, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"new_zaum-bld", node_e::intercom, L"sorvi.ico", L"Kamb EVO", L"", 0x4D, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
    {L"new_zaum-bas", node_e::callprog, L"sorvi.ico", L"Kamb", L"", 0x68, 4, strategy_e::receiver, wizard_e::description, receiver_mask},
    {L"vosk", node_e::intercom, L"voskav.ico", L"VOSK A, VOSK V", L"", 0x4D8, 4, strategy_e::receiver, wizard_e::intercom, receiver_mask},
};

const std::type_info& node_class(node_e node)
{
    switch (node) {
    case node_e::simple: return typeid(plant::node_receiver_simple_t);
    case node_e::ct: return typeid(plant::node_receiver_ct_t);
    case node_e::callprog: return typeid(plant::node_receiver_callprog_t);
    case node_e::intercom: return typeid(plant::node_receiver_intercom_t);
    case node_e::labels: return typeid(plant::node_receiver_interc_labels_t);
    case node_e::halvex: return typeid(plant::node_receiver_halvex_fenn_t);
    case node_e::wifi: return typeid(plant::node_receiver_vosk_wifi_t);
    case node_e::drassa: return typeid(plant::node_drassa_sb_t);
    case node_e::nuvel: return typeid(plant::node_nuvel_t);
    case node_e::oqf: return typeid(plant::node_oqf_wze_t);
    case node_e::marlo: return typeid(plant::node_user_marlo_t);
    case node_e::none: break;
    }
    return typeid(void);
}

const std::type_info& wizard_class(wizard_e wizard)
{
    switch (wizard) {
    case wizard_e::description: return typeid(gui::dialog_receiver_description_t);
    case wizard_e::intercom: return typeid(gui::dialog_receiver_intercom_t);
    case wizard_e::oqf: return typeid(gui::dialog_oqf_wze_wizard_t);
    case wizard_e::drassa: return typeid(gui::dialog_drassa_sb_wizard_t);
    case wizard_e::porter: return typeid(gui::dialog_porter_tarn_wizard_t);
    case wizard_e::nuvel: return typeid(doc::dialog_nuvel_wizard_t);
    case wizard_e::plain: break;
    }
    return typeid(doc::build_wizard_t);
}

} // namespace

TEST_F(receiver_types, the_catalogue_answers_every_key_in_registration_order)
{
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    const auto& registry = doc::device_type_registry();
    std::size_t first = registry.size();
    for (std::size_t i = 0; i < registry.size(); ++i)
        if (registry[i].key_ == L"nuvel") {
            first = i;
            break;
        }
    ASSERT_LE(first + std::size(catalogue), registry.size());
    std::size_t index = first;
    for (const row_t& row : catalogue) {
        SCOPED_TRACE(to_utf8(row.key));
        EXPECT_EQ(registry[index++].key_, row.key);
        doc::device_type_info_t& t = type(row.key);
        EXPECT_EQ(t.get_type_key(), row.key);
        EXPECT_EQ(t.get_icon(), row.icon);
        EXPECT_EQ(t.get_display_name(), row.display);
        EXPECT_EQ(t.get_extra_text(), row.extra);
        EXPECT_EQ(t.get_product_code(), row.product);
        std::uint32_t kind = 0;
        for (unsigned bit = 0; bit < 9; ++bit)
            if (t.get_system_kind().test(bit))
                kind |= 1u << bit;
        EXPECT_EQ(kind, row.kind);
        const std::type_info& strategy = typeid(t.get_update_strategy());
        EXPECT_EQ(strategy == typeid(doc::details::update_strategy_receiver_t), row.strategy == strategy_e::receiver);
        EXPECT_EQ(strategy == typeid(doc::details::update_strategy_user_marlo_t), row.strategy == strategy_e::marlo);

        std::unique_ptr<doc::build_wizard_t> wizard(t.make_build_wizard());
        ASSERT_TRUE(wizard);
        EXPECT_EQ(std::string(typeid(*wizard).name()), wizard_class(row.wizard).name());
        if (auto* page = dynamic_cast<gui::dialog_description_value_base_t*>(wizard.get())) {
            EXPECT_EQ(page->max_count(),
                      row.wizard == wizard_e::oqf ? 4 : row.wizard == wizard_e::drassa || row.wizard == wizard_e::porter ? 2 : 30);
        }

        std::unique_ptr<doc::dragndrop_handler_t> handler(t.make_dragndrop_handler(*document));
        EXPECT_EQ(handler != nullptr, !row.mask.empty());
        if (auto* add = dynamic_cast<doc::dragndrop_handler_add_t*>(handler.get())) {
            plant::category_mask_t mask;
            for (int category : row.mask)
                mask.set(static_cast<unsigned>(category));
            EXPECT_TRUE(add->categories() == mask);
        }

        doc::node_init_t init;
        init.name = L"N";
        const vertex_handle_t made = t.create_node(*document, init);
        EXPECT_EQ(made != nullptr, row.node != node_e::none);
        if (made) {
            EXPECT_EQ(std::string(typeid(document->plant_.data(made)).name()), node_class(row.node).name());
            EXPECT_EQ(plant::get_type_key(document->plant_, made), row.key);
        }
    }
}

TEST_F(receiver_types, identifiers_follow_the_code_texts)
{
    const struct {
        const wchar_t* identifier;
        std::vector<std::wstring> accepted_by;
    } cases[] = {
        {L"4C812345", {L"vosk_wifi"}},
        {L"4CF12345", {L"vosk_wifi"}},
        {L"4C712345", {L"halvex_7_tarn"}},
        {L"4c312345", {L"halvex_7_tarn"}},
        {L"4d712345", {L"new_zaum-bld"}},
        {L"4D812345", {L"vosk"}},
        {L"00ABCDEF", {L"yr300"}},
        {L"60abcdef", {L"yr301"}},
        {L"6012345", {}},
        {L"601234567", {}},
        {L"6012345G", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.identifier));
        std::vector<std::wstring> accepted;
        for (const row_t& row : catalogue)
            if (row.node != node_e::none && row.node != node_e::marlo && row.node != node_e::nuvel &&
                row.node != node_e::drassa && row.node != node_e::oqf &&
                type(row.key).is_valid_identifier(c.identifier, nullptr))
                accepted.push_back(row.key);
        EXPECT_EQ(accepted, c.accepted_by);
    }
    EXPECT_EQ(type(L"yr301").get_identifier_hint(L"x", nullptr), L"It should be a hex value like 60xxxxxx");
    EXPECT_EQ(type(L"vosk").get_identifier_hint(L"x", nullptr), L"It should be a hex value like 4D8xxxxxx");
    EXPECT_TRUE(type(L"oqf-wze").is_valid_identifier(L"A1000001", nullptr));
    EXPECT_FALSE(type(L"oqf-wze").is_valid_identifier(L"A0000001", nullptr));
}

TEST_F(receiver_types, offered_tables_and_lookups)
{
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    EXPECT_FALSE(doc::is_device_type_allowed(*document, L"drassakx"));
    EXPECT_TRUE(doc::is_device_type_allowed(*document, L"vosk"));
    EXPECT_TRUE(doc::is_device_type_allowed(*document, L"porter-tarn"));
    // A stored key that is not registered finds the fall-back type.
    plant::node_receiver_intercom_t node(L"N", nullptr, L"");
    node.type_name_ = L"vosk";
    ASSERT_TRUE(node.get_device_type_info());
    EXPECT_EQ(node.get_device_type_info()->get_type_key(), L"vosk");
    plant::node_receiver_intercom_t stray(L"N", nullptr, L"");
    stray.type_name_ = L"vosk_ultra";
    ASSERT_TRUE(stray.get_device_type_info());
    EXPECT_EQ(stray.get_device_type_info()->get_type_key(), L"unknown");
    // Product codes of the shared prefixes find the two-digit model.
    EXPECT_EQ(doc::find_device_type_by_product_code(0x4C3), &type(L"halvex_7_tarn"));
    EXPECT_EQ(doc::find_device_type_by_product_code(0x4D8), &type(L"vosk"));
}
