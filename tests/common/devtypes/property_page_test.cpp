#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/core/doc_fixture.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/validation.hpp"
#include "pages_fixture.hpp"
#include "support/param_name.hpp"
#include "support/restore.hpp"

using namespace pages_test;
using gui::headless::environment_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;

namespace {

struct page_test : ::testing::Test {
    test::restore_t<plant::node_services_t> saved_services{plant::node_services()};

    void SetUp() override
    {
        doc::install_page_services();
        door = fx.device(type_of<door_type_t>(), L"Door", L"A1B2C3", fx.plates_pad);
        other = fx.device(type_of<door_type_t>(), L"Other", L"111111", fx.plates_pad);
        // An unplaced device of the same type with a part of its own, and one of another type.
        orphan = fx.device(type_of<door_type_t>(), L"Imported", L"222222", nullptr);
        plant::vertex_handle_t parts = fx.pad(orphan, plant::plimaccessories_e, 1);
        orphan_part = fx.device(type_of<plain_type_t>(), L"Part", L"", parts);
        orphan_id = fx.plant().get_vertex_id(orphan);
        orphan_part_id = fx.plant().get_vertex_id(orphan_part);
        fx.device(type_of<plain_type_t>(), L"Stranger", L"333333", nullptr);
    }

    // The page of the vertex's node, shown in the frame; the panel it fills.
    window_t& open(plant::vertex_handle_t vertex)
    {
        page.reset(static_cast<plant::node_t&>(fx.plant().data(vertex)).create_property_dialog(frame));
        EXPECT_TRUE(page);
        page->show(fx.document, vertex);
        return *frame.children().back();
    }

    plant::node_physical_t& physical(plant::vertex_handle_t vertex)
    {
        return dynamic_cast<plant::node_physical_t&>(fx.plant().data(vertex));
    }

    environment_t env;
    window_t frame{window_kind_e::frame_e};
    plant_fixture_t fx;
    std::unique_ptr<doc::property_page_t> page;
    plant::vertex_handle_t door = nullptr;
    plant::vertex_handle_t other = nullptr;
    plant::vertex_handle_t orphan = nullptr;
    plant::vertex_handle_t orphan_part = nullptr;
    // Undo and roll-back bring removed vertices back under their ids (not their handles).
    std::uint32_t orphan_id = 0;
    std::uint32_t orphan_part_id = 0;
    bool orphan_present() { return fx.plant().find_vertex(orphan_id) != nullptr; }
    bool orphan_part_present() { return fx.plant().find_vertex(orphan_part_id) != nullptr; }
};

} // namespace

TEST_F(page_test, a_device_made_by_its_wizard_is_dropped_edited_and_refused_where_not_offered)
{
    doc::dragndrop_handler_add_t handler(&fx.document, type_of<door_type_t>(), plant::make_mask({plant::plimplate_e}));
    env.on_modal([](window_t& w) {
        w.edit_at(0).type(L"Entrance");
        w.button(L"Ok").click();
    });
    ASSERT_NE(handler.accepts(fx.root), 0);
    handler.drop(fx.root);
    fx.commit();
    ASSERT_EQ(fx.plate_names().back(), L"Entrance");
    plant::vertex_handle_t made = fx.plates().back();
    ASSERT_EQ(fx.document.get_undo_list().size(), 1u);

    window_t& panel = open(made);
    EXPECT_EQ(panel.label_at(0).text(), L"Door unit properties");
    EXPECT_EQ(panel.edit_after(L"Name").text(), L"Entrance");
    panel.edit_after(L"Name").type(L"Main entrance");
    page->apply();
    EXPECT_EQ(fx.document.get_undo_list().size(), 2u) << "one undo step for the page";
    EXPECT_FALSE(fx.document.has_open_transaction());
    EXPECT_EQ(fx.plant().data(made).get_name(), L"Main entrance");

    // The devices view deletes the page after an apply; an untouched page commits nothing.
    window_t& again = open(made);
    EXPECT_EQ(again.edit_after(L"Name").text(), L"Main entrance");
    page->apply();
    EXPECT_EQ(fx.document.get_undo_list().size(), 2u);
    EXPECT_FALSE(fx.document.has_open_transaction());

    fx.document.undo(fx.document);
    EXPECT_EQ(fx.plant().data(made).get_name(), L"Entrance");

    doc::dragndrop_handler_add_t absent(&fx.document, type_of<absent_type_t>(), plant::make_mask({plant::plimplate_e}));
    const std::size_t before = fx.plant().num_vertices();
    EXPECT_EQ(absent.accepts(fx.root), 0);
    absent.drop(fx.root);
    EXPECT_EQ(fx.plant().num_vertices(), before);
}

TEST_F(page_test, the_address_is_shown_and_never_applied)
{
    physical(door).address_ = 0x010203;
    window_t& panel = open(door);
    EXPECT_EQ(panel.label_at(3).text(), L"1.2.3") << panel.describe();
    panel.label_at(3).set_text(L"9.9.9");
    page->apply();
    EXPECT_EQ(physical(door).address_, 0x010203u);
    EXPECT_TRUE(fx.document.get_undo_list().empty());

    physical(door).address_ = 0;
    EXPECT_EQ(open(door).label_at(3).text(), L"Unassigned");
}

TEST_F(page_test, the_identifier_list_offers_the_own_identifier_and_unplaced_devices_of_the_type)
{
    window_t& panel = open(door);
    auto& combo = panel.combo_at(0);
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"A1B2C3", L"222222"}));
    EXPECT_EQ(combo.get_selected_index(), 0);
    EXPECT_FALSE(combo.read_only()) << "an identifier may be typed";
}

struct identifier_case_t {
    const char* what;
    const wchar_t* typed;  // null: pick the unplaced device from the list
    const wchar_t* stored;
    bool orphan_removed;
    const wchar_t* message_start;  // null: no message
};

class identifier_test : public page_test, public ::testing::WithParamInterface<identifier_case_t> {};

TEST_P(identifier_test, takes_checks_or_refuses_the_identifier)
{
    const identifier_case_t c = GetParam();
    window_t& panel = open(door);
    auto& combo = panel.combo_at(0);
    if (c.typed)
        combo.type(c.typed);
    else
        combo.pick(L"222222");
    page->apply();

    EXPECT_EQ(physical(door).identifier_, c.stored) << c.what;
    EXPECT_EQ(!orphan_present(), c.orphan_removed) << c.what;
    EXPECT_EQ(!orphan_part_present(), c.orphan_removed) << c.what << ": the whole subtree goes";
    const auto texts = message_texts(env);
    if (c.message_start) {
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(texts[0].rfind(c.message_start, 0), 0u) << c.what << ": " << texts[0].size();
        EXPECT_EQ(env.messages()[0].style, 0x11);
    } else {
        EXPECT_TRUE(texts.empty()) << c.what;
    }
    EXPECT_FALSE(fx.document.has_open_transaction());
    const bool changed = std::wstring(c.stored) != L"A1B2C3";
    EXPECT_EQ(fx.document.get_undo_list().size(), changed ? 1u : 0u) << c.what;
    if (changed) {
        fx.document.undo(fx.document);
        EXPECT_EQ(physical(door).identifier_, L"A1B2C3");
        EXPECT_TRUE(orphan_present()) << "the removal is part of the same undo step";
    }
}

const identifier_case_t identifier_cases[] = {
    {"typed in small letters", L"abc123", L"ABC123", false, nullptr},
    {"the own identifier", L"a1b2c3", L"A1B2C3", false, nullptr},
    {"picked unplaced device", nullptr, L"222222", true, nullptr},
    {"typed identifier of an unplaced device", L"222222", L"222222", true, nullptr},
    {"used by a placed device", L"111111", L"A1B2C3", false, L"There is already one device on the plant with this ID"},
    {"emptied", L"", L"", false, nullptr},
    {"not valid for the type", L"XYZ", L"A1B2C3", false,
     L"The inserted identifier is not valid for the device\nIt should be a 6"},
};

// A keyboard module takes the title "KB properties" only under a Kelvane panel.
inline constexpr wchar_t page_title_keyboard_key[] = L"plate-mod-kb";
inline constexpr wchar_t page_title_keyboard_model[] = L"Keyboard module";
inline constexpr wchar_t page_title_kelvane_key[] = L"plate-kelvane";
inline constexpr wchar_t page_title_kelvane_model[] = L"Kelvane panel";
using keyboard_type_t = pages_test::type_t<page_title_keyboard_key, page_title_keyboard_model, make_e::device_e>;
using kelvane_type_t = pages_test::type_t<page_title_kelvane_key, page_title_kelvane_model, make_e::device_e>;

TEST_F(page_test, the_title_names_the_type_and_a_keyboard_module_under_a_kelvane_panel_kb)
{
    struct case_t {
        doc::device_type_info_t* parent_type;
        doc::device_type_info_t* type;
        const wchar_t* title;
    };
    for (const case_t& c : {case_t{type_of<kelvane_type_t>(), type_of<keyboard_type_t>(), L"KB properties"},
                            case_t{type_of<door_type_t>(), type_of<keyboard_type_t>(), L"Keyboard module properties"},
                            case_t{type_of<kelvane_type_t>(), type_of<plain_type_t>(), L"Plain unit properties"}}) {
        plant::vertex_handle_t parent = fx.device(c.parent_type, L"Panel", L"", fx.plates_pad);
        plant::vertex_handle_t modules = fx.pad(parent, plant::plimaccessories_e, 4);
        plant::vertex_handle_t module = fx.device(c.type, L"Module", L"", modules);
        window_t& panel = open(module);
        EXPECT_EQ(panel.label_at(0).text(), c.title);
        page.reset();
    }
}

// The three video-distributor types offer each other's unplaced identifiers.
inline constexpr wchar_t page_nuvel_key[] = L"nuvel";
inline constexpr wchar_t page_nuvelmono_key[] = L"nuvelmono";
inline constexpr wchar_t page_nuvelmulti_key[] = L"nuvelmulti";
using nuvel_type_t = pages_test::type_t<page_nuvel_key, page_nuvel_key, make_e::device_e>;
using nuvelmono_type_t = pages_test::type_t<page_nuvelmono_key, page_nuvelmono_key, make_e::device_e>;
using nuvelmulti_type_t = pages_test::type_t<page_nuvelmulti_key, page_nuvelmulti_key, make_e::device_e>;

TEST_F(page_test, the_identifier_list_of_a_video_distributor_offers_all_three_distributor_types)
{
    plant::vertex_handle_t distributor = fx.device(type_of<nuvelmono_type_t>(), L"Video", L"", fx.plates_pad);
    fx.device(type_of<nuvel_type_t>(), L"Spare 1", L"444444", nullptr);
    fx.device(type_of<nuvelmulti_type_t>(), L"Spare 2", L"555555", nullptr);
    fx.device(type_of<nuvelmono_type_t>(), L"Spare 3", L"666666", nullptr);
    fx.device(type_of<nuvel_type_t>(), L"Spare 4", L"777777", nullptr);
    // Plant order, whatever the type.
    EXPECT_EQ(open(distributor).combo_at(0).entry_texts(),
              (std::vector<std::wstring>{L"444444", L"555555", L"666666", L"777777"}));
    EXPECT_EQ(open(door).combo_at(0).entry_texts(), (std::vector<std::wstring>{L"A1B2C3", L"222222"}));
}

// A node whose stored type name is not its device type's key (a type this version does not
// know) is offered the identifiers of the unplaced nodes of the same name, besides those of
// its type object.
TEST_F(page_test, the_identifier_list_of_a_node_of_an_unknown_type_offers_its_namesakes)
{
    plant::vertex_handle_t retired = fx.device(type_of<door_type_t>(), L"Retired", L"", fx.plates_pad);
    plant::vertex_handle_t spare = fx.device(type_of<plain_type_t>(), L"Spare", L"888888", nullptr);
    for (plant::vertex_handle_t v : {retired, spare})
        dynamic_cast<plant::node_named_t&>(fx.plant().data(v)).type_name_ = L"retired-door";
    EXPECT_EQ(open(retired).combo_at(0).entry_texts(), (std::vector<std::wstring>{L"222222", L"888888"}));
}

INSTANTIATE_TEST_SUITE_P(cases, identifier_test, ::testing::ValuesIn(identifier_cases),
                         [](const auto& info) { return test::name_part(info.param.what); });

namespace {

// Pages of entrance panels.
struct plate_page_test : page_test {
    void SetUp() override
    {
        page_test::SetUp();
        auto data = boost::make_shared<plant::node_plate_t>(L"Panel", type_of<panel_type_t>(), L"ABCDEF");
        data->door_open_time_ = 5;
        panel_vertex = fx.plant().add_vertex(data);
        fx.plant().add_edge(fx.plates_pad, panel_vertex, 0, plant::attach_color_e);
    }
    plant::node_plate_t& plate() { return dynamic_cast<plant::node_plate_t&>(fx.plant().data(panel_vertex)); }

    plant::vertex_handle_t panel_vertex = nullptr;
};

} // namespace

TEST_F(plate_page_test, a_refused_door_open_time_is_reported_and_the_other_rows_still_apply)
{
    struct case_t {
        const wchar_t* typed;
        const wchar_t* message;
    };
    const case_t cases[] = {{L"0", L"Door open time (s) Value below minimum 1"},
                            {L"26", L"Door open time (s) Value above maximum 25"}};
    for (const case_t& c : cases) {
        env.clear_messages();
        window_t& panel = open(panel_vertex);
        EXPECT_EQ(panel.edit_after(L"Door open time (s)").text(), L"5");
        panel.edit_after(L"Door open time (s)").type(c.typed);
        panel.edit_after(L"Name").type(std::wstring(L"Panel ") + c.typed);
        page->apply();
        EXPECT_EQ(message_texts(env), std::vector<std::wstring>{c.message});
        EXPECT_EQ(plate().door_open_time_, 5);
        EXPECT_EQ(plate().name_, std::wstring(L"Panel ") + c.typed);
    }
}

TEST_F(plate_page_test, a_later_row_that_throws_rolls_the_orphan_removal_back)
{
    window_t& panel = open(panel_vertex);
    panel.combo_at(0).type(L"222222");
    panel.edit_after(L"Door open time (s)").type(L"ten");
    EXPECT_THROW(page->apply(), doc::conversion_error_t);

    EXPECT_TRUE(orphan_present()) << "the unplaced device and its identifier are kept";
    EXPECT_TRUE(orphan_part_present());
    EXPECT_EQ(plate().identifier_, L"ABCDEF");
    EXPECT_FALSE(fx.document.has_open_transaction());
    EXPECT_TRUE(fx.document.get_undo_list().empty());

    // The owner keeps the page; once corrected the same apply goes through.
    panel.edit_after(L"Door open time (s)").type(L"10");
    page->apply();
    EXPECT_EQ(plate().identifier_, L"222222");
    EXPECT_EQ(plate().door_open_time_, 10);
    EXPECT_FALSE(orphan_present());
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
}

TEST_F(plate_page_test, the_intercom_row_belongs_to_single_plate_tarn_plants_only)
{
    window_t& plain_panel = open(panel_vertex);
    EXPECT_THROW(plain_panel.label(L"Intercom mode:"), gui::headless::not_found_t);
    page->apply();
    EXPECT_FALSE(plate().intercom_enabled_);

    fx.document.title_ = L"Single plate Tarn plant";
    window_t& panel = open(panel_vertex);
    auto& intercom = panel.combo_after(L"Intercom mode:");
    EXPECT_EQ(intercom.entry_texts(), (std::vector<std::wstring>{L"Disabled", L"Enabled"}));
    EXPECT_EQ(intercom.get_text(), L"Disabled");
    intercom.pick(L"Enabled");
    page->apply();
    EXPECT_TRUE(plate().intercom_enabled_);
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
}

TEST_F(page_test, pages_of_the_named_and_addressable_bases_compare_their_own_fields)
{
    auto named = boost::make_shared<plant::node_named_t>(L"Note", type_of<plain_type_t>());
    plant::vertex_handle_t note = fx.plant().add_vertex(named);
    window_t& panel = open(note);
    EXPECT_THROW(panel.combo_at(0), gui::headless::not_found_t) << "a named node has no identifier row";
    panel.edit_after(L"Name").type(L"Memo");
    page->apply();
    EXPECT_EQ(fx.plant().data(note).get_name(), L"Memo");

    plant::node_addressable_t a(L"A", nullptr), b(L"A", nullptr);
    b.address_ = 5;
    EXPECT_FALSE(plant::page_equal(a, b));
    EXPECT_TRUE(plant::page_equal(static_cast<plant::node_named_t&>(a), static_cast<plant::node_named_t&>(b)));
}

namespace {

// A device class with a page part of its own, stacked on the identifier part.
class relay_node_t : public plant::node_physical_t {
public:
    using plant::node_physical_t::node_physical_t;
    vertex_data_t* clone() const override { return new relay_node_t(*this); }

    friend bool operator==(const relay_node_t& a, const relay_node_t& b)
    {
        return static_cast<const plant::node_physical_t&>(a) == static_cast<const plant::node_physical_t&>(b) &&
               a.delay_ == b.delay_;
    }

    struct properties_t : plant::node_physical_properties_t {
        void add_controls(gui::container_t& container, doc::document_t& document) override
        {
            plant::node_physical_properties_t::add_controls(container, document);
            caption_ = L"Relay";
            container << L"Delay" << delay_edit_ << gui::newline;
        }
        void show(relay_node_t& node, doc::document_t& document, plant::vertex_handle_t vertex)
        {
            plant::node_physical_properties_t::show(node, document, vertex);
            delay_edit_->set_text(std::to_wstring(node.delay_));
        }
        void apply(relay_node_t& copy, doc::document_t& document, plant::vertex_handle_t vertex)
        {
            plant::node_physical_properties_t::apply(copy, document, vertex);
            copy.delay_ = std::stoi(delay_edit_->get_text());
        }
        gui::edit_slot_t delay_edit_;
    };

    int delay_ = 3;
};

} // namespace

TEST_F(page_test, a_device_part_adds_its_rows_title_and_fields_to_the_change_test)
{
    auto data = boost::make_shared<relay_node_t>(L"Relay 1", type_of<door_type_t>(), L"");
    plant::vertex_handle_t relay = fx.plant().add_vertex(data);
    fx.plant().add_edge(fx.plates_pad, relay, 0, plant::attach_color_e);

    plant::property_node_t<relay_node_t> dialog(frame, data.get());
    dialog.show(fx.document, relay);
    window_t& panel = *frame.children().back();
    EXPECT_EQ(panel.label_at(0).text(), L"Relay properties");
    EXPECT_EQ(panel.edit_after(L"Delay").text(), L"3");

    panel.edit_after(L"Delay").type(L"7");
    dialog.apply();
    auto& now = dynamic_cast<relay_node_t&>(fx.plant().data(relay));
    EXPECT_EQ(now.delay_, 7);
    EXPECT_EQ(now.name_, L"Relay 1");
    EXPECT_EQ(data->delay_, 3) << "the shown node object is never written";
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
}

TEST_F(page_test, the_name_of_a_multi_user_node_is_checked_against_the_other_names)
{
    // Only names linked to the plant root count: an area is linked without a parent.
    static test::test_type_t page_area_type{L"area", doc::system_kind_independent};
    fx.plant().add_vertex(boost::make_shared<plant::node_named_t>(L"Alpha", &page_area_type));
    auto data = boost::make_shared<plant::node_named_t>(L"Users", nullptr);
    data->type_name_ = L"pilka_multi_user";
    plant::vertex_handle_t users = fx.plant().add_vertex(data);

    window_t& panel = open(users);
    EXPECT_EQ(panel.edit_after(L"Name").text(), L"Users");
    panel.edit_after(L"Name").type(L"alpha");
    page->apply();
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_NE(env.messages()[0].text.find(L"Duplicate value"), std::wstring::npos) << env.messages()[0].text;
    EXPECT_EQ(fx.plant().data(users).get_name(), L"Users");
    EXPECT_TRUE(fx.document.get_undo_list().empty());

    window_t& again = open(users);
    again.edit_after(L"Name").type(L"Beta");
    page->apply();
    EXPECT_EQ(fx.plant().data(users).get_name(), L"Beta");
}
