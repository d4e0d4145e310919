// The base rows of every page: the title by type and parent, the empty name accepted on a
// plain node, and a page part that replaces the identifier row.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devtypes/property_page.hpp"
#include "pages_fixture.hpp"
#include "support/restore.hpp"

namespace {

inline constexpr wchar_t base_page_kestro_key[] = L"user-kestro";
inline constexpr wchar_t base_page_kestro_model[] = L"Kestro user";
inline constexpr wchar_t base_page_vosk_master_key[] = L"voskel_ip_wifi_master";
inline constexpr wchar_t base_page_vosk_master_model[] = L"Vosk master";
using base_page_kestro_type_t =
    pages_test::type_t<base_page_kestro_key, base_page_kestro_model, pages_test::make_e::device_e>;
using base_page_master_type_t =
    pages_test::type_t<base_page_vosk_master_key, base_page_vosk_master_model, pages_test::make_e::device_e>;

// A device page whose identifier row is a plain caption: no drop-down, no identifier transfer.
class base_page_no_identifier_t : public plant::node_physical_properties_t {
public:
    void add_identifier_row(gui::container_t& container) override
    {
        container << std::wstring(L"No identifier here") << gui::newline;
    }
};

class base_page_device_t : public plant::node_physical_t {
public:
    using properties_t = base_page_no_identifier_t;
    using plant::node_physical_t::node_physical_t;
    base_page_device_t(const base_page_device_t&) = default;
    vertex_data_t* clone() const override { return new base_page_device_t(*this); }
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override
    {
        return new plant::property_node_t<base_page_device_t>(parent, this);
    }
    friend bool operator==(const base_page_device_t& a, const base_page_device_t& b)
    {
        return static_cast<const plant::node_physical_t&>(a) == static_cast<const plant::node_physical_t&>(b);
    }
};

struct base_page_test : ::testing::Test {
    test::restore_t<plant::node_services_t> saved_services{plant::node_services()};
    void SetUp() override { doc::install_page_services(); }

    gui::headless::window_t& open(plant::vertex_handle_t vertex)
    {
        page.reset(static_cast<plant::node_t&>(fx.plant().data(vertex)).create_property_dialog(frame));
        page->show(fx.document, vertex);
        return *frame.children().back();
    }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    pages_test::plant_fixture_t fx;
    std::unique_ptr<doc::property_page_t> page;
};

} // namespace

TEST_F(base_page_test, a_kestro_user_below_a_vosk_master_is_titled_vosk_unit)
{
    struct case_t {
        doc::device_type_info_t* parent_type;
        doc::device_type_info_t* type;
        const wchar_t* title;
    };
    for (const case_t& c :
         {case_t{pages_test::type_of<base_page_master_type_t>(), pages_test::type_of<base_page_kestro_type_t>(),
                 L"Vosk Unit properties"},
          case_t{pages_test::type_of<pages_test::door_type_t>(), pages_test::type_of<base_page_kestro_type_t>(),
                 L"Kestro user properties"},
          case_t{pages_test::type_of<base_page_master_type_t>(), pages_test::type_of<pages_test::plain_type_t>(),
                 L"Plain unit properties"}}) {
        plant::vertex_handle_t parent = fx.device(c.parent_type, L"Parent", L"", fx.plates_pad);
        plant::vertex_handle_t below = fx.pad(parent, plant::plimaccessories_e, 4);
        plant::vertex_handle_t node = fx.device(c.type, L"Unit", L"", below);
        EXPECT_EQ(open(node).label_at(0).text(), c.title);
        page.reset();
    }
}

TEST_F(base_page_test, a_plain_node_takes_an_empty_name)
{
    plant::vertex_handle_t node = fx.device(pages_test::type_of<pages_test::plain_type_t>(), L"Unit", L"", fx.plates_pad);
    ASSERT_TRUE(open(node).edit_after(L"Name").type(L""));
    page->apply();
    EXPECT_EQ(fx.plant().data(node).get_name(), L"");
    EXPECT_TRUE(env.messages().empty());
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
}

TEST_F(base_page_test, a_replaced_identifier_row_without_a_list_transfers_no_identifier)
{
    auto data = boost::make_shared<base_page_device_t>(L"Unit", pages_test::type_of<pages_test::door_type_t>(),
                                                       L"A1B2C3");
    plant::vertex_handle_t node = fx.plant().add_vertex(data);
    fx.plant().add_edge(fx.plates_pad, node, 0, plant::attach_color_e);
    auto& w = open(node);
    EXPECT_NO_THROW(w.label(L"No identifier here"));
    EXPECT_THROW(w.label(L"Identifier"), gui::headless::not_found_t);
    EXPECT_TRUE(w.widgets_of(gui::headless::widget_kind_e::combo_e).empty());
    ASSERT_TRUE(w.edit_after(L"Name").type(L"Renamed"));
    page->apply();
    EXPECT_EQ(fx.plant().data(node).get_name(), L"Renamed");
    EXPECT_EQ(fx.plant().data(node).get_identifier(), L"A1B2C3");
    EXPECT_TRUE(env.messages().empty());
}
