// The block, template and note nodes as the plant file holds them: defaults, the golden
// plants saved, reloaded and saved again to the same bytes (XML and text), the elements each
// class writes, older and newer class versions, and the node operations the devices below
// and the pages rely on (the time attributes, clone and equality, the porter search).
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <optional>
#include <functional>
#include <string>
#include <typeinfo>

#include "base/text.hpp"
#include "common/blocks/blocks_fixture.hpp"
#include "common/core/file_test_util.hpp"
#include "core/document_file.hpp"
#include "gui/headless_factory.hpp"
#include "support/keyed_type.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"

using namespace blocks_test;
using plant::node_blockplim_t;
using plant::node_blocktarn_t;

namespace {

template <class Node>
const Node* records_find(const plant::plant_t& plant, int skip = 0)
{
    const Node* found = nullptr;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        if (!found && typeid(plant.data(v)) == typeid(Node) && skip-- == 0)
            found = static_cast<const Node*>(&plant.data(v));
    });
    return found;
}

// Every block, template, note and translation of `loaded` equal to the original's.
void records_expect_same_nodes(const plant::plant_t& original, const plant::plant_t& loaded)
{
    auto expect_same = [&](auto* typed, int skip) {
        using node_t = std::remove_cv_t<std::remove_pointer_t<decltype(typed)>>;
        const node_t* before = records_find<node_t>(original, skip);
        const node_t* after = records_find<node_t>(loaded, skip);
        ASSERT_EQ(before == nullptr, after == nullptr) << typeid(node_t).name();
        if (!before)
            return;
        EXPECT_TRUE(*after == *before) << typeid(node_t).name();
        EXPECT_EQ(after->type_name_, before->type_name_);
        EXPECT_TRUE(after->mask_ == before->mask_);
    };
    auto expect_block = [&](auto* typed) {
        using node_t = std::remove_cv_t<std::remove_pointer_t<decltype(typed)>>;
        const node_t* before = records_find<node_t>(original);
        const node_t* after = records_find<node_t>(loaded);
        ASSERT_EQ(before == nullptr, after == nullptr) << typeid(node_t).name();
        if (!before)
            return;
        EXPECT_TRUE(after->equals(*before)) << typeid(node_t).name();
        EXPECT_EQ(after->type_name_, before->type_name_);
        EXPECT_TRUE(after->mask_ == before->mask_);
    };
    expect_block(static_cast<node_blockplim_t*>(nullptr));
    expect_block(static_cast<node_blocktarn_t*>(nullptr));
    for (int i = 0; i < 2; ++i) {
        expect_same(static_cast<plant::node_text_note_t*>(nullptr), i);
        expect_same(static_cast<plant::node_template_t*>(nullptr), i);
        expect_same(static_cast<plant::node_translation_t*>(nullptr), i);
    }
    if (const auto* plim = records_find<node_blockplim_t>(loaded)) {
        EXPECT_EQ(plim->ossel_type_, records_find<node_blockplim_t>(original)->ossel_type_);
    }
    if (const auto* tarn = records_find<node_blocktarn_t>(loaded)) {
        EXPECT_EQ(tarn->intercom_enabled_, records_find<node_blocktarn_t>(original)->intercom_enabled_);
    }
}

std::string records_save(doc::document_t& document, const std::string& path)
{
    doc::save_document_file(document, from_utf8(path));
    return test::read_bytes(path);
}

struct block_records : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    test::temp_folder_t temp;
};

} // namespace

TEST_F(block_records, golden_plants_save_reload_and_save_to_the_same_bytes)
{
    const struct {
        const char* file;
        bool plim;
    } cases[] = {{"blocks.quor-zefra", true}, {"blocks.txt", true},
                 {"blocks_tarn.quor-tarn", false}, {"blocks_tarn.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<doc::document_t> document = golden_plant(c.plim, from_utf8(std::string("/plants/") + c.file));
        test::expect_golden_plant_file(env, temp, *document, c.file, records_expect_same_nodes);
    }
    EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
}

TEST_F(block_records, each_class_writes_its_elements_in_order)
{
    std::unique_ptr<doc::document_t> document = golden_plant(true, L"/plants/blocks.quor-zefra");
    const std::string xml = records_save(*document, temp.path("plant.quor-zefra"));
    test::expect_record(xml, "node_blockplim_t", "1", {"node_block_t", "ossel_type_"});
    test::expect_record(xml, "node_blocktarn_t", "1", {"node_block_t", "intercom_enabled_"});
    test::expect_record(xml, "node_template_t", "0", {"node_named_t", "content_"});
    test::expect_record(xml, "node_text_note_t", "0", {"node_named_t", "content_"});

    const test::record_span_t plim = test::record_object(xml, "node_blockplim_t");
    const test::record_span_t block = test::record_element(xml, "node_block_t", plim.body, plim.end);
    EXPECT_EQ(test::record_children(xml, block),
              (std::vector<std::string>{"node_physical_t", "conversation_time_", "ring_time_", "aux1_", "aux2_"}));
    EXPECT_NE(xml.substr(block.start, block.body - block.start).find(" version=\"0\""), std::string::npos);
    const test::record_span_t aux1 = test::record_element(xml, "aux1_", block.body, block.end);
    EXPECT_EQ(test::record_children(xml, aux1), (std::vector<std::string>{"aux.mode", "aux.time"}));
    // Panic call (3) written as the number.
    const std::string aux1_xml = xml.substr(aux1.body, aux1.end - aux1.body);
    EXPECT_NE(aux1_xml.find("<aux.mode>3</aux.mode>"), std::string::npos) << aux1_xml;
    EXPECT_NE(aux1_xml.find("<aux.time>5</aux.time>"), std::string::npos) << aux1_xml;
    EXPECT_NE(xml.find("<ossel_type_>2</ossel_type_>", plim.body), std::string::npos);
    // The Tarn block's working data is never stored.
    EXPECT_EQ(xml.find("plate_ids_"), std::string::npos);
    EXPECT_EQ(xml.find("address_slots_"), std::string::npos);

    // The text form writes the mode as a number too: "3 5" follows the times 90 and 45.
    const std::string text = records_save(*document, temp.path("plant.txt"));
    EXPECT_NE(text.find(" 90 45 "), std::string::npos);
    EXPECT_NE(text.find(" 3 5 "), std::string::npos);
    EXPECT_EQ(text.find(std::string(1, '\x03')), std::string::npos);
}

TEST_F(block_records, older_records_load_their_defaults_and_newer_ones_are_refused)
{
    std::unique_ptr<doc::document_t> document = golden_plant(true, L"/plants/blocks.quor-zefra");
    const std::string xml = records_save(*document, temp.path("plant.quor-zefra"));
    struct version_case_t {
        const char* name;
        test::record_edit_t edit;
        bool loads;
        std::function<void(const plant::plant_t&)> check;
    };
    const version_case_t cases[] = {
        {"plim 0: no Ossel functionalities", {"node_blockplim_t", "0", {"ossel_type_"}}, true,
         [](const plant::plant_t& p) {
             const auto* n = records_find<node_blockplim_t>(p);
             EXPECT_EQ(n->ossel_type_, 0);
             EXPECT_EQ(n->ring_time_, 45);
             EXPECT_EQ(n->aux1_, (plant::aux_mode_t{3, 5}));
         }},
        {"tarn 0: intercom disabled", {"node_blocktarn_t", "0", {"intercom_enabled_"}}, true,
         [](const plant::plant_t& p) { EXPECT_EQ(records_find<node_blocktarn_t>(p)->intercom_enabled_, 0u); }},
        {"plim 2", {"node_blockplim_t", "2"}, false, nullptr},
        {"tarn 2", {"node_blocktarn_t", "2"}, false, nullptr},
        {"template 1", {"node_template_t", "1"}, false, nullptr},
        {"note 1", {"node_text_note_t", "1"}, false, nullptr},
        {"block part 1", {"node_blockplim_t", "1", {}, {}, {}, "tracking_level=\"0\" version=\"0\">",
                          "tracking_level=\"0\" version=\"1\">"},
         false, nullptr},
    };
    for (const version_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<doc::document_t> loaded =
            test::open_edited_record(env, temp.path("edited.quor-zefra"), xml, c.edit, c.loads);
        if (!loaded)
            continue;
        c.check(loaded->plant_);
        // Saved again: the current version with every current element.
        const std::string again = records_save(*loaded, temp.path("saved.quor-zefra"));
        test::expect_record(again, "node_blockplim_t", "1", {"node_block_t", "ossel_type_"});
        test::expect_record(again, "node_blocktarn_t", "1", {"node_block_t", "intercom_enabled_"});
    }
}

TEST_F(block_records, a_new_block_has_the_default_times_and_outputs)
{
    document_t document;
    for (const wchar_t* key : {doc::typeinfo::block_plim, doc::typeinfo::block_tarn}) {
        SCOPED_TRACE(to_utf8(key));
        doc::node_init_t init;
        init.name = L"B";
        const auto& block = node_at<plant::node_block_t>(document, type(key).create_node(document, init));
        EXPECT_EQ(block.conversation_time_, 60);
        EXPECT_EQ(block.ring_time_, 30);
        EXPECT_EQ(block.aux1_, (plant::aux_mode_t{1, 2}));
        EXPECT_EQ(block.aux2_, (plant::aux_mode_t{1, 2}));
        EXPECT_EQ(block.address_, 0u);
        EXPECT_TRUE(block.edited_);
    }
    const node_blocktarn_t tarn;
    EXPECT_EQ(tarn.intercom_enabled_, 0u);
    EXPECT_TRUE(tarn.address_slots_.empty());
    EXPECT_EQ(tarn.plate_ids_, (std::array<std::uint32_t, 3>{0, 0, 0}));
    EXPECT_EQ(node_blockplim_t().ossel_type_, 0);
}

TEST_F(block_records, the_times_answer_kinds_7_and_8_outside_ossel_plants)
{
    node_blockplim_t plim;
    plim.ring_time_ = 45;
    plim.conversation_time_ = 90;
    node_blocktarn_t tarn;
    tarn.ring_time_ = 12;
    document_t plain, ossel;
    plain.table_ = table_e::plain;
    ossel.table_ = table_e::ossel;
    struct case_t {
        const plant::node_block_t* block;
        int kind;
        const doc::document_t* document;
        std::optional<std::int32_t> expected;
    };
    const case_t cases[] = {
        {&plim, 7, &plain, 45}, {&plim, 8, &plain, 90}, {&plim, 9, &plain, std::nullopt},
        {&plim, 0, &plain, std::nullopt}, {&tarn, 7, &plain, 12}, {&tarn, 8, nullptr, 60},
        {&plim, 7, &ossel, std::nullopt}, {&plim, 8, &ossel, std::nullopt}, {&tarn, 7, &ossel, std::nullopt},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.document == &ossel ? " ossel" : ""));
        std::any value;
        c.block->get_attribute(value, c.kind, c.document);
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (c.expected) {
            ASSERT_EQ(value.type(), typeid(std::int32_t));
            EXPECT_EQ(std::any_cast<std::int32_t>(value), *c.expected);
        }
    }
}

TEST_F(block_records, a_clone_carries_the_working_data_and_equality_ignores_the_own_members)
{
    node_blocktarn_t tarn(L"T", nullptr, L"B0000001");
    tarn.plate_ids_ = {0xC1A0B2C3u, 0, 7};
    tarn.address_slots_[0x203] = {1, 2};
    tarn.intercom_enabled_ = 1;
    std::unique_ptr<node_blocktarn_t> copy(dynamic_cast<node_blocktarn_t*>(tarn.clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->plate_ids_, tarn.plate_ids_);
    EXPECT_EQ(copy->address_slots_, tarn.address_slots_);
    EXPECT_EQ(copy->intercom_enabled_, 1u);
    EXPECT_EQ(copy->identifier_, L"B0000001");

    struct change_t {
        const char* name;
        std::function<void(plant::node_block_t&)> change;
        bool equal;
    };
    const change_t changes[] = {
        {"panel identifiers", [](plant::node_block_t& b) { dynamic_cast<node_blocktarn_t&>(b).plate_ids_[0] = 1; }, true},
        {"address slots", [](plant::node_block_t& b) { dynamic_cast<node_blocktarn_t&>(b).address_slots_.clear(); }, true},
        {"intercom", [](plant::node_block_t& b) { dynamic_cast<node_blocktarn_t&>(b).intercom_enabled_ = 0; }, true},
        {"ring time", [](plant::node_block_t& b) { b.ring_time_ = 31; }, false},
        {"conversation time", [](plant::node_block_t& b) { b.conversation_time_ = 61; }, false},
        {"aux1 mode", [](plant::node_block_t& b) { b.aux1_.mode = 0; }, false},
        {"aux2 time", [](plant::node_block_t& b) { b.aux2_.time = 3; }, false},
        {"name", [](plant::node_block_t& b) { b.name_ = L"U"; }, false},
        {"identifier", [](plant::node_block_t& b) { b.identifier_ = L"B0000002"; }, false},
    };
    for (const change_t& c : changes) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<node_blocktarn_t> changed(dynamic_cast<node_blocktarn_t*>(tarn.clone()));
        c.change(*changed);
        EXPECT_EQ(changed->equals(tarn), c.equal);
    }
    node_blockplim_t plim, other;
    other.ossel_type_ = 2;
    EXPECT_TRUE(plim.equals(other));
}

TEST_F(block_records, the_porter_is_found_among_the_children_and_their_children_only)
{
    static constexpr wchar_t porter_key[] = L"porter-tarn";
    static constexpr wchar_t other_key[] = L"other";
    document_t document;
    plant::plant_t& p = document.plant_;
    auto add = [&](const wchar_t* key, std::uint32_t address) {
        auto node = boost::make_shared<plant::node_addressable_t>(
            L"N", key == porter_key ? test::keyed_type<porter_key>() : test::keyed_type<other_key>());
        node->address_ = address;
        vertex_handle_t v = p.add_vertex(node);
        plant::add_own_pad(p, v, boost::make_shared<plant::pad_t>(plant::tarnsubline_e, 16));
        return v;
    };
    auto hang = [&](vertex_handle_t parent, vertex_handle_t child) {
        p.add_edge(p.find_pad(parent, plant::tarnsubline_e), child, 0, plant::attach_color_e);
    };
    const vertex_handle_t block = add(other_key, 0x100);
    EXPECT_EQ(node_blockplim_t::find_porter(p, block), (plant::porter_location_t{1, 0})) << "none";

    const vertex_handle_t child = add(other_key, 0x110);
    const vertex_handle_t grandchild = add(other_key, 0x120);
    hang(block, child);
    hang(child, grandchild);
    hang(grandchild, add(porter_key, 0x121));
    EXPECT_EQ(node_blockplim_t::find_porter(p, block), (plant::porter_location_t{1, 0})) << "two levels down";

    hang(child, add(porter_key, 0x111));
    EXPECT_EQ(node_blockplim_t::find_porter(p, block), (plant::porter_location_t{1, 0x111}));
    const vertex_handle_t second = add(other_key, 0x130);
    hang(block, second);
    hang(second, add(porter_key, 0x131));
    EXPECT_EQ(node_blockplim_t::find_porter(p, block), (plant::porter_location_t{1, 0x131})) << "the last child";

    hang(block, add(porter_key, 0x101));
    EXPECT_EQ(node_blockplim_t::find_porter(p, block), (plant::porter_location_t{0, 0x101}));
}
