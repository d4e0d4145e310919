// The palette of the devices view: its levels, its texts, its images with their state
// variants, the bold marks of the types that fit the selection and the "Add" submenu.
#include <gtest/gtest.h>

#include "common/base/trace_capture.hpp"
#include "core/device_type.hpp"
#include "devtypes/dragndrop.hpp"
#include "views/devices_view.hpp"
#include "views_fixture.hpp"

namespace {

using gui::headless::fake_menu_t;
using gui::headless::window_kind_e;
using plant::vertex_handle_t;
using strings_t = std::vector<std::wstring>;

// Accepts a target whose name is in its list.
class name_handler_t : public doc::dragndrop_handler_t {
public:
    name_handler_t(doc::device_type_info_t* type, strings_t targets) : type_(type), targets_(std::move(targets)) {}
    int accepts(vertex_handle_t target) override
    {
        const std::wstring name = document_plant->data(target).get_name();
        return std::find(targets_.begin(), targets_.end(), name) != targets_.end() ? 3 : 0;
    }
    doc::device_type_info_t* get_device_type() override { return type_; }
    static plant::plant_t* document_plant;

private:
    doc::device_type_info_t* type_;
    strings_t targets_;
};
plant::plant_t* name_handler_t::document_plant = nullptr;

class palette_type_t : public doc::device_type_info_t {
public:
    palette_type_t(std::wstring key, std::uint32_t kind, std::wstring icon, std::wstring name, strings_t targets,
                   bool has_handler = true)
        : key_(std::move(key)), kind_(kind), icon_(std::move(icon)), name_(std::move(name)),
          targets_(std::move(targets)), has_handler_(has_handler)
    {
    }
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_display_name() const override { return name_; }
    std::wstring get_icon() const override { return icon_; }
    doc::system_kind_t get_system_kind() const override
    {
        doc::system_kind_t kind;
        kind.bits_[0] = kind_;
        return kind;
    }
    doc::dragndrop_handler_t* make_dragndrop_handler(doc::document_t&) override
    {
        return has_handler_ ? new name_handler_t(this, targets_) : nullptr;
    }

private:
    std::wstring key_;
    std::uint32_t kind_;
    std::wstring icon_;
    std::wstring name_;
    strings_t targets_;
    bool has_handler_;
};

#define PALETTE_TYPE(id, key, kind, icon, name, ...)                                                  \
    doc::device_type_info_t* make_##id()                                                              \
    {                                                                                                 \
        static palette_type_t type(key, kind, icon, name, __VA_ARGS__);                               \
        return &type;                                                                                 \
    }                                                                                                 \
    const doc::device_type_registrar_t register_##id(key, &make_##id);

PALETTE_TYPE(pal_a, L"pal_a", doc::system_kind_independent, L"a.ico", L"Alpha", strings_t{})
PALETTE_TYPE(pal_b, L"pal_b", doc::system_kind_plim, L"b.ico", L"Beta", strings_t{L"root", L"block"})
PALETTE_TYPE(pal_c, L"pal_c", doc::system_kind_io_point, L"c.ico", L"Gamma", strings_t{L"block"})
PALETTE_TYPE(pal_d, L"pal_d", doc::system_kind_tarn | doc::system_kind_io_point, L"d.ico", L"Delta",
             strings_t{L"root"})
PALETTE_TYPE(pal_e, L"pal_e", doc::system_kind_code_carrier, L"e.ico", L"Beta", strings_t{L"root"})
PALETTE_TYPE(pal_vosk, L"pal_voskel", doc::system_kind_ip, L"v.ico", L"Voskel", strings_t{L"root"})
PALETTE_TYPE(pal_ipblock, L"pal_ipblock", doc::system_kind_ip, L"ipb.ico", L"IP block", strings_t{L"root"})
PALETTE_TYPE(pal_none, L"pal_none", doc::system_kind_ip, L"n.ico", L"No handler", strings_t{L"root"}, false)

struct palette_host_t {
    palette_host_t() : frame(window_kind_e::frame_e), notebook(frame.make_notebook(nullptr)) {}
    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
};

class palette_test : public ::testing::Test {
protected:
    void open(const doc::device_type_ref_t* table)
    {
        document.table_ = table;
        views_test::plant_builder_t build(document);
        root = build.node(L"devroot", L"root", nullptr);
        block = build.node(L"area", L"block", root);
        name_handler_t::document_plant = &document.plant_;
        view = doc::view_tree_t::create(document, host.notebook.get());
    }
    ~palette_test() override { name_handler_t::document_plant = nullptr; }

    gui::headless::fake_tree_t& palette() { return views_test::fake(view->palette()); }
    strings_t bold_entries()
    {
        strings_t out;
        std::function<void(gui::headless::fake_tree_item_t*)> walk = [&](gui::headless::fake_tree_item_t* item) {
            if (item->bold_)
                out.push_back(item->text_);
            for (const auto& child : item->children())
                walk(child.get());
        };
        if (palette().root())
            walk(palette().root());
        return out;
    }

    palette_host_t host;
    test::test_document_t document;
    vertex_handle_t root = nullptr, block = nullptr;
    std::shared_ptr<doc::view_tree_t> view;
};

const doc::device_type_ref_t level_table[] = {
    {L"pal_a", 0, true}, {L"pal_b", 1, false}, {L"pal_c", 2, true},       {L"pal_d", 1, true},
    {L"pal_a", 0, true}, {L"pal_e", 1, true},  {L"not-registered", 1, true}, {nullptr, 0, false}};

TEST_F(palette_test, levels_place_the_entries_and_only_the_first_top_entry_is_shown)
{
    open(level_table);
    EXPECT_EQ(views_test::dump(palette(), true),
              (strings_t{L"Alpha [a.ico]", L"  Beta [b.ico]", L"    Gamma [c.ico]", L"  Delta [d.ico]",
                         L"  Beta [e.ico]"}));
    // Beta's flag is false: its parent Alpha is expanded.
    EXPECT_TRUE(palette().root()->expanded_);
    EXPECT_FALSE(palette().find(L"Delta")->expanded_);
    // Each shown handler is kept by the document under its type key.
    EXPECT_NE(document.find_typeinfo(L"pal_b"), nullptr);
    EXPECT_EQ(document.find_typeinfo(L"not-registered"), nullptr);
}

TEST_F(palette_test, images_hold_the_state_variants_of_every_offered_type)
{
    open(level_table);
    auto* images = dynamic_cast<gui::headless::fake_image_list_t*>(palette().image_list());
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->folder_, L"Graphics");
    EXPECT_EQ(images->names_.back(), L"nodrop.ico");
    struct case_t {
        std::wstring name;
        bool present;
    };
    const case_t cases[] = {
        // Independent: plain and master only.
        {L"a.ico", true}, {L"master-a.ico", true}, {L"U-a.ico", false}, {L"E-a.ico", false}, {L"D-a.ico", false},
        // Plim: unassigned and edited, for the master image too.
        {L"U-b.ico", true}, {L"E-b.ico", true}, {L"U-master-b.ico", true}, {L"E-master-b.ico", true},
        {L"D-b.ico", false},
        // An input/output point: disabled only.
        {L"D-c.ico", true}, {L"D-master-c.ico", true}, {L"U-c.ico", false}, {L"E-c.ico", false},
        // Tarn and an input/output point: all three.
        {L"U-d.ico", true}, {L"E-d.ico", true}, {L"D-d.ico", true}, {L"D-master-d.ico", true},
        // A code carrier has device states.
        {L"U-e.ico", true}, {L"E-e.ico", true},
        {L"unassigned.ico", true}, {L"edited.ico", true}, {L"disable.ico", true}};
    for (const case_t& c : cases)
        EXPECT_EQ(images->find(c.name) != -1, c.present) << c.name;
    // The plant tree shows the same images.
    auto* tree_images = dynamic_cast<gui::headless::fake_image_list_t*>(views_test::fake(view->plant_tree()).image_list());
    ASSERT_NE(tree_images, nullptr);
    ASSERT_GE(tree_images->names_.size(), images->names_.size());
    EXPECT_TRUE(std::equal(images->names_.begin(), images->names_.end(), tree_images->names_.begin()));
}

const doc::device_type_ref_t vosk_table[] = {{L"pal_a", 0, true},          {L"voskel_ip_wifi_master", 1, true},
                                             {L"pal_voskel", 1, true},     {L"pal_ipblock", 1, true},
                                             {L"pal_b", 1, true},          {L"pal_e", 1, true},
                                             {L"pal_none", 1, true},       {nullptr, 0, false}};

TEST_F(palette_test, the_entry_after_the_voskel_master_is_the_vosk_unit)
{
    open(vosk_table);
    const strings_t shown = views_test::dump(palette());
    EXPECT_EQ(shown, (strings_t{L"Alpha", L"  voskel_ip_wifi_master", L"  Vosk Unit", L"  IP block", L"  Beta",
                                L"  Beta", L"  No handler"}));
}

TEST_F(palette_test, selection_marks_the_fitting_types_and_the_add_menu_offers_them_once)
{
    open(vosk_table);
    gui::tree_t* tree = view->plant_tree();
    tree->expand_item(tree->get_first_child(nullptr), true);
    ASSERT_TRUE(views_test::fake(tree).click(view->wrapper().find_item(root)));
    EXPECT_EQ(bold_entries(), (strings_t{L"Vosk Unit", L"IP block", L"Beta", L"Beta"}));
    ASSERT_TRUE(views_test::fake(tree).click(view->wrapper().find_item(block)));
    EXPECT_EQ(bold_entries(), (strings_t{L"Beta"}));
    // Nothing selected: the marks stay.
    view->mark_palette(nullptr);
    EXPECT_EQ(bold_entries(), (strings_t{L"Beta"}));

    fake_menu_t add(&host.frame, L"Add");
    view->build_add_menu(view->wrapper().find_item(root), &add);
    EXPECT_EQ(add.labels(), (strings_t{L"Vosk Unit", L"IP block", L"Beta"}));
    // Under an "alias-generic-and" node the IP block is not offered.
    auto& named = dynamic_cast<plant::node_named_t&>(document.plant_.data(root));
    named.type_name_ = L"alias-generic-and";
    fake_menu_t alias_add(&host.frame, L"Add");
    view->build_add_menu(view->wrapper().find_item(root), &alias_add);
    EXPECT_EQ(alias_add.labels(), (strings_t{L"Vosk Unit", L"Beta"}));
}

TEST_F(palette_test, a_drag_from_the_palette_sets_the_drag_source_and_its_end_clears_the_marks)
{
    open(vosk_table);
    gui::tree_t* tree = view->plant_tree();
    ASSERT_TRUE(views_test::fake(tree).click(view->wrapper().find_item(root)));
    ASSERT_FALSE(bold_entries().empty());
    gui::tree_item_t* beta = palette().find(L"Beta");
    ASSERT_TRUE(palette().begin_drag(beta));
    EXPECT_EQ(view->drag_item(), beta);
    ASSERT_NE(view->drag_handler(), nullptr);
    EXPECT_TRUE(view->can_drop(view->wrapper().find_item(root)));
    EXPECT_FALSE(view->can_drop(nullptr));
    // The poll sees the drag start, then its end: the marks are reset.
    view->poll_drag_state();
    palette().end_drag(nullptr);
    EXPECT_EQ(view->drag_handler(), nullptr);
    view->poll_drag_state();
    EXPECT_TRUE(bold_entries().empty());
}

// Dragged over an item that refuses it, the view says why in the status bar (and its trace),
// once per item however often the toolkit asks.
TEST_F(palette_test, a_drag_over_a_refusing_item_says_why_once)
{
    open(level_table);
    gui::tree_item_t* gamma = palette().find(L"Gamma");
    ASSERT_TRUE(palette().begin_drag(gamma));
    test::trace_capture_t trace;
    const std::string reason = "Gamma cannot be placed under root. Place it under: area.";
    for (int motion = 0; motion < 3; ++motion)
        EXPECT_FALSE(view->can_drop(view->wrapper().find_item(root)));
    EXPECT_TRUE(view->can_drop(view->wrapper().find_item(block)));
    EXPECT_FALSE(view->can_drop(view->wrapper().find_item(root)));
    std::size_t said = 0;
    for (const std::string& line : trace.lines())
        said += line.find(reason) != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 2u) << "once on entering the item, once more after leaving it for another";
    palette().end_drag(nullptr);
}

} // namespace
