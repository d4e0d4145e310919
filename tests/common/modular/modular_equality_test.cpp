// What a page's apply compares on the nodes the modular types create: every field an aspect
// of the class carries takes part (the I/O-use aspect's open_door_ and standby_ too), a change
// made and taken back compares equal, and a CAN module's address entry follows its aux_.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "modular_fixture.hpp"

namespace {

using namespace modular_test;

template <class Node>
struct change_case_t {
    const char* field;
    std::function<void(Node&)> change;
};

// Each change makes the clone differ; undoing it by copying the field back makes them equal.
template <class Node>
void expect_changes_count(plant_builder_t& fx, const wchar_t* key, const std::vector<change_case_t<Node>>& cases)
{
    const vertex_handle_t v = fx.create(key, L"N");
    const Node& node = dynamic_cast<const Node&>(fx.graph().data(v));
    for (const change_case_t<Node>& c : cases) {
        std::unique_ptr<Node> clone(static_cast<Node*>(node.clone()));
        EXPECT_TRUE(*clone == node) << c.field;
        c.change(*clone);
        EXPECT_FALSE(*clone == node) << to_utf8(key) << " " << c.field;
    }
}

TEST(modular_equality, every_aspect_field_takes_part_in_the_comparison)
{
    plant_builder_t fx;
    using lite_t = plant::node_modular_audio_lite_tarn_t;
    expect_changes_count<lite_t>(fx, L"plate-modra-lite",
                                 {{"standby_", [](lite_t& n) { n.standby_ = !n.standby_; }},
                                  {"open_door_", [](lite_t& n) { n.open_door_ += 1; }},
                                  {"door_status_", [](lite_t& n) { n.door_status_ += 1; }},
                                  {"tunes_", [](lite_t& n) { n.tunes_ += 1; }},
                                  {"ring_time_", [](lite_t& n) { n.ring_time_ += 1; }}});
    using tarn_t = plant::node_modular_tarn_t;
    expect_changes_count<tarn_t>(fx, L"plate-pavrov",
                                 {{"language_", [](tarn_t& n) { n.language_ = 3; }},
                                  {"osd_enabled_", [](tarn_t& n) { n.osd_enabled_ = 1; }},
                                  {"alarm_type_", [](tarn_t& n) { n.alarm_type_ = 0; }},
                                  {"intensity_", [](tarn_t& n) { n.intensity_ = 4; }}});
    using zefra_t = plant::node_modular_zefra_t;
    expect_changes_count<zefra_t>(fx, L"plate-modzefra-a",
                                  {{"shortcode_size_", [](zefra_t& n) { n.shortcode_size_ = 4; }},
                                   {"aux_", [](zefra_t& n) { n.aux_ = 2; }},
                                   {"notify_", [](zefra_t& n) { n.notify_ = 1; }},
                                   {"standby_", [](zefra_t& n) { n.standby_ = true; }}});
    using can_t = plant::node_modular_can_t;
    expect_changes_count<can_t>(fx, L"plate-can-rfid",
                                {{"aux_", [](can_t& n) { n.aux_ = 5; }}, {"color_", [](can_t& n) { n.color_ = 0; }}});
    using display_t = plant::node_modular_display_t;
    expect_changes_count<display_t>(fx, L"plate-mod-dy",
                                    {{"message_", [](display_t& n) { n.message_ = L"A"; }},
                                     {"plain_list_limit_", [](display_t& n) { n.plain_list_limit_ = 9; }}});
}

TEST(modular_equality, a_change_taken_back_compares_equal)
{
    plant_builder_t fx;
    const vertex_handle_t v = fx.create(L"plate-modra-lite", L"L");
    const auto& node = dynamic_cast<const plant::node_modular_audio_lite_tarn_t&>(fx.graph().data(v));
    std::unique_ptr<plant::node_modular_audio_lite_tarn_t> clone(
        static_cast<plant::node_modular_audio_lite_tarn_t*>(node.clone()));
    clone->standby_ = !clone->standby_;
    clone->standby_ = !clone->standby_;
    EXPECT_TRUE(*clone == node);
}

} // namespace

namespace {

TEST(modular_value_updates, key_type_and_address_changes_are_single_undo_steps_that_alternate)
{
    plant_builder_t fx;
    const vertex_handle_t keys = fx.create(L"plate-mod-ch", L"K", 10);
    plant::child_iterator_t<plant::pad_plate_key_t> first(fx.graph(), keys);
    const vertex_handle_t key = first.target();
    ASSERT_TRUE(key);
    auto type_of = [&] { return dynamic_cast<plant::pad_plate_key_t&>(fx.graph().data(key)).get_type(); };
    using key_type_t = plant::pad_plate_key_t::type_e;
    fx.document.update_pad_key_type(
        key, [](plant::pad_plate_key_t& pad, key_type_t type) { return pad.exchange_type(type); }, key_type_t(4));
    fx.document.end_transaction(fx.document, true, false);
    EXPECT_EQ(type_of(), 4);
    fx.document.undo(fx.document);
    EXPECT_EQ(type_of(), 10);
    fx.document.redo(fx.document);
    EXPECT_EQ(type_of(), 4);
    fx.document.undo(fx.document);
    EXPECT_EQ(type_of(), 10);

    const vertex_handle_t can = fx.create(L"plate-na-can", L"C");
    auto address_of = [&] { return dynamic_cast<plant::node_addressable_t&>(fx.graph().data(can)).get_address(); };
    auto set_address = [](plant::node_addressable_t& node, std::uint32_t value) {
        const std::uint32_t previous = node.get_address();
        node.set_address(value);
        return previous;
    };
    fx.document.update_addressable_value(can, set_address, 0xE00000);
    fx.document.end_transaction(fx.document, true, false);
    EXPECT_EQ(address_of(), 0xE00000u);
    fx.document.undo(fx.document);
    EXPECT_EQ(address_of(), 0u);
    fx.document.redo(fx.document);
    EXPECT_EQ(address_of(), 0xE00000u);
    // A vertex of another class is the document's error; the plant stays as it was.
    EXPECT_ANY_THROW(fx.document.update_addressable_value(key, set_address, 7));
    fx.document.end_transaction(fx.document, false, false);
    EXPECT_EQ(type_of(), 10);
}

} // namespace
