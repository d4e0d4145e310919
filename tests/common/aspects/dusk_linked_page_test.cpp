// The "Dusk signaled by" and "Linked to plate:" rows on a page: what they list and select,
// the links their apply changes, and that a refused page leaves the links as they were.
#include "aspects/aspect_links_page.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/commands.hpp"
#include "devtypes/aspect_chain.hpp"
#include "devtypes/combo_handlers.hpp"
#include "gui/headless_factory.hpp"
#include "linked_fixture.hpp"

namespace links_page_test {

// An aspect whose row refuses an apply while nothing is chosen in it.
class refusing_aspect_t : public plant::aspect_plate_base_t {
public:
    class properties_t {
    public:
        void add_aspect_controls(gui::container_t& container, doc::document_t&)
        {
            container << L"Refusing row" << combo_ << gui::newline;
        }
        void show_aspect(refusing_aspect_t& aspect, plant::node_physical_t&, doc::document_t&, plant::vertex_handle_t)
        {
            gui::combo_handler_t(table).fill(combo_.widget, aspect.value_);
        }
        void apply_aspect(refusing_aspect_t& aspect, plant::node_physical_t&, doc::document_t&, plant::vertex_handle_t)
        {
            aspect.value_ = gui::combo_handler_t(table).get_value(combo_.widget);
        }
        static constexpr plant::combo_entry_t table[] = {{L"Yes", 1}, {nullptr, 0}};
        gui::combo_slot_t combo_;
    };
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
    friend bool operator==(const refusing_aspect_t& a, const refusing_aspect_t& b) { return a.value_ == b.value_; }
    int value_ = 0;
};

// A panel with the dusk row followed by the refusing row.
class dusk_panel_t
    : public plant::node_clonable_t<dusk_panel_t,
                                    plant::node_inherit_t<refusing_aspect_t, plant::aspect_dusk_signaled_by_t,
                                                          plant::node_plate_t>> {
public:
    using base_t = plant::node_clonable_t<
        dusk_panel_t,
        plant::node_inherit_t<refusing_aspect_t, plant::aspect_dusk_signaled_by_t, plant::node_plate_t>>;
    using base_t::base_t;
    friend bool operator==(const dusk_panel_t& a, const dusk_panel_t& b)
    {
        return static_cast<const plant::node_plate_t&>(a) == static_cast<const plant::node_plate_t&>(b) &&
               a.chain_equal(b);
    }
};

// A module with the linked-plate row.
class can_module_t
    : public plant::node_clonable_t<can_module_t,
                                    plant::node_inherit_t<plant::aspect_linked_plate_t, plant::node_physical_t>> {
public:
    using base_t =
        plant::node_clonable_t<can_module_t, plant::node_inherit_t<plant::aspect_linked_plate_t, plant::node_physical_t>>;
    using base_t::base_t;
    friend bool operator==(const can_module_t& a, const can_module_t& b)
    {
        return static_cast<const plant::node_physical_t&>(a) == static_cast<const plant::node_physical_t&>(b) &&
               a.chain_equal(b);
    }
};

using gui::headless::window_kind_e;
using gui::headless::window_t;
using plant::vertex_handle_t;
using namespace linked_test;

// Root (devroot): In1, In2 (digital inputs), Panel (a dusk panel with its pad 28), Block
// (block_plim) with Plate (pad 59 with room) and the CAN module.
struct page_plant_t : linked_test::plant_t {
    page_plant_t()
    {
        root = branch(devroot_key, L"Root");
        in1 = node(input_key, L"In1", below(root));
        in2 = node(input_key, L"In2", below(root));
        panel = add(boost::make_shared<dusk_panel_t>(L"Panel", registered(plain_key), L""), below(root));
        pad28 = pad(panel, plant::plimevent_target_e, 1);
        auto block = branch(block_plim_key, L"Block", below(root));
        plate = node(plain_key, L"Plate", below(block));
        plate_pad = pad(plate, plant::plate_jw16e_e, 4);
        can = add(boost::make_shared<can_module_t>(L"Can", registered(plain_key), L""), below(block));
        can_pad = pad(can, plant::plate_jw16e_e, 4);
    }

    template <class Node>
    window_t& open(vertex_handle_t vertex)
    {
        page = std::make_unique<plant::property_node_t<Node>>(frame, dynamic_cast<Node*>(&graph().data(vertex)));
        page->show(document, vertex);
        return *frame.children().back();
    }
    window_t& open_panel() { return open<dusk_panel_t>(panel); }
    window_t& open_can() { return open<can_module_t>(can); }
    std::vector<std::wstring> can_links() { return linked_plates(can); }

    gui::headless::environment_t env;
    window_t frame{window_kind_e::frame_e};
    std::unique_ptr<doc::property_page_t> page;
    vertex_handle_t root, in1, in2, panel, pad28, plate, plate_pad, can, can_pad;
};

struct dusk_case_t {
    const char* name;
    bool linked_in1;     // In1 (open) is the dusk input before the page is shown
    const wchar_t* pick; // the dusk entry chosen
    bool refuse;         // the later row is left without a choice (else it shows its choice)
    std::vector<std::wstring> after;
    std::size_t steps;
};

class dusk_row : public ::testing::TestWithParam<dusk_case_t> {};

TEST_P(dusk_row, links_the_chosen_input_in_the_apply_of_the_page)
{
    const dusk_case_t& c = GetParam();
    page_plant_t p;
    if (c.linked_in1)
        p.attach(p.in1, p.pad28);
    if (!c.refuse)
        dynamic_cast<dusk_panel_t&>(p.graph().data(p.panel)).value_ = 1;
    window_t& w = p.open_panel();
    EXPECT_TRUE(w.label(L"Dusk signaled by").visible());
    EXPECT_EQ(w.combo_after(L"Dusk signaled by").entry_texts(),
              (std::vector<std::wstring>{L"In1 - open", L"In1 - closed", L"In2 - open", L"In2 - closed", L"<None>"}));
    EXPECT_EQ(w.combo_after(L"Dusk signaled by").get_text(), c.linked_in1 ? L"In1 - open" : L"<None>");
    ASSERT_TRUE(w.combo_after(L"Dusk signaled by").pick(c.pick));
    if (c.refuse) {
        EXPECT_THROW(p.page->apply(), doc::document_exception_simple_t);
        EXPECT_FALSE(p.document.has_open_transaction());
    } else {
        p.page->apply();
    }
    EXPECT_EQ(p.attachments(p.pad28), c.after);
    EXPECT_EQ(p.undo_steps(), c.steps);
    if (!c.refuse) {
        EXPECT_EQ(p.open_panel().combo_after(L"Dusk signaled by").get_text(), c.pick);
    }
}

const dusk_case_t dusk_cases[] = {
    {"closed_input_replaces_the_link", true, L"In2 - closed", false, {L"In2/1"}, 1},
    {"none_removes_the_link", true, L"<None>", false, {}, 1},
    {"first_link", false, L"In1 - closed", false, {L"In1/1"}, 1},
    {"the_current_choice_issues_no_command", true, L"In1 - open", false, {L"In1/0"}, 0},
    {"none_again_issues_no_command", false, L"<None>", false, {}, 0},
    {"a_refused_later_row_leaves_the_link", true, L"In2 - closed", true, {L"In1/0"}, 0},
    {"a_refused_later_row_adds_no_link", false, L"In2 - open", true, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(cases, dusk_row, ::testing::ValuesIn(dusk_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(dusk_row_apply, an_unchanged_page_commits_nothing_and_a_panel_without_pad_28_shows_none)
{
    page_plant_t p;
    p.attach(p.in1, p.pad28, plant::side_link_color_e);
    dynamic_cast<dusk_panel_t&>(p.graph().data(p.panel)).value_ = 1;
    window_t& w = p.open_panel();
    EXPECT_EQ(w.combo_after(L"Dusk signaled by").get_text(), L"In1 - closed");
    p.page->apply();
    EXPECT_EQ(p.undo_steps(), 0u);

    const vertex_handle_t bare =
        p.add(boost::make_shared<dusk_panel_t>(L"Bare", registered(plain_key), L""), p.below(p.root));
    dynamic_cast<dusk_panel_t&>(p.graph().data(bare)).value_ = 1;
    window_t& b = p.open<dusk_panel_t>(bare);
    EXPECT_EQ(b.combo_after(L"Dusk signaled by").get_text(), L"<None>");
    ASSERT_TRUE(b.combo_after(L"Dusk signaled by").pick(L"In2 - open"));
    p.page->apply();
    EXPECT_EQ(p.undo_steps(), 0u);
    EXPECT_EQ(p.graph().get_degree(p.in2), 1u);
}

TEST(dusk_row_kelvane, is_hidden_on_a_kelvane_panel)
{
    page_plant_t p;
    const vertex_handle_t kelvane =
        p.add(boost::make_shared<dusk_panel_t>(L"Kelvane", registered(kelvane_key), L""), p.below(p.root));
    window_t& w = p.open<dusk_panel_t>(kelvane);
    EXPECT_FALSE(w.label(L"Dusk signaled by").visible());
    EXPECT_FALSE(w.combo_after(L"Dusk signaled by").visible());
}

TEST(linked_plate_row, links_the_module_to_the_chosen_plate)
{
    page_plant_t p;
    window_t& w = p.open_can();
    EXPECT_TRUE(w.label(L"Linked to plate:").visible());
    EXPECT_EQ(w.combo_after(L"Linked to plate:").entry_texts(), (std::vector<std::wstring>{L"Plate", L"<None>"}));
    EXPECT_EQ(w.combo_after(L"Linked to plate:").get_text(), L"<None>");
    p.page->apply();
    EXPECT_EQ(p.undo_steps(), 0u);

    ASSERT_TRUE(w.combo_after(L"Linked to plate:").pick(L"Plate"));
    p.page->apply();
    EXPECT_EQ(p.can_links(), std::vector<std::wstring>{L"Plate"});
    EXPECT_EQ(p.undo_steps(), 1u);
    EXPECT_EQ(p.open_can().combo_after(L"Linked to plate:").get_text(), L"Plate");
    p.document.undo(p.document);
    EXPECT_TRUE(p.can_links().empty());
}

TEST(linked_plate_row, is_hidden_and_changes_nothing_while_the_modules_own_pad_59_is_in_use)
{
    page_plant_t p;
    p.attach(p.node(plain_key, L"Follower", nullptr), p.can_pad);
    window_t& w = p.open_can();
    EXPECT_FALSE(w.label(L"Linked to plate:").visible());
    EXPECT_FALSE(w.combo_after(L"Linked to plate:").visible());
    EXPECT_TRUE(w.combo_after(L"Linked to plate:").entry_texts().empty());
    p.page->apply();
    EXPECT_TRUE(p.can_links().empty());
    EXPECT_EQ(p.undo_steps(), 0u);
}

} // namespace links_page_test
