// The keypad page's button grid on a real display: the buttons are native buttons placed by
// the grid inside the page, two per row, and a click reshapes the key (layout mode). A
// screenshot of the page goes to the test output ("pages/keypad_grid.png").
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "aspects/install.hpp"
#include "aspects/keypad_page.hpp"
#include "aspects/modules.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "panel_catalogue/button_grid.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"
#include "wxport/factories.hpp"
#include "wx_test_support.hpp"

namespace {

inline constexpr wchar_t wxgrid_plate_key[] = L"plate_plim_a";
inline constexpr wchar_t wxgrid_keypad_key[] = L"keyboard";

class wxgrid_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Single plate Tarn plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t none[] = {{nullptr, 0, false}};
        return none;
    }
};

plant::vertex_handle_t wxgrid_pad(plant::plant_t& plant, plant::vertex_handle_t owner, plant::category_t category)
{
    plant::vertex_handle_t p = plant.add_vertex(boost::make_shared<plant::pad_t>(category, 1));
    plant.add_edge(owner, p, 0, plant::own_pad_color_e);
    return p;
}

} // namespace

TEST(wx_button_grid, the_keys_lie_in_two_columns_inside_the_page_and_a_click_widens_a_key)
{
    plant::install_aspects();
    test::restore_t<plant::keypad_page_services_t> saved{plant::keypad_page_services()};
    gui::details::install_button_grid();
    wxtest::clear_messages();

    wxgrid_document_t document;
    plant::plant_t& plant = document.plant_;
    plant::vertex_handle_t root = plant.add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Root")));
    plant::vertex_handle_t plate =
        plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Plate", test::keyed_type<wxgrid_plate_key>()));
    plant.add_edge(wxgrid_pad(plant, root, plant::tarnplant_e), plate, 0, plant::attach_color_e);
    auto keypad_node = boost::make_shared<plant::node_keyboard_t>(L"Keypad", test::keyed_type<wxgrid_keypad_key>(), 3);
    plant::vertex_handle_t keypad = plant.add_vertex(keypad_node);
    plant.add_edge(wxgrid_pad(plant, plate, plant::module_buttons_e), keypad, 0, plant::attach_color_e);
    std::vector<plant::vertex_handle_t> keys;
    for (std::uint32_t i = 0; i < 20; ++i) {
        keys.push_back(plant.add_vertex(boost::make_shared<plant::pad_plate_key_t>(i, plant::key_types::single_e, 1)));
        plant.add_edge(keypad, keys.back(), 0, plant::own_pad_color_e);
    }

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Keypad page", wxDefaultPosition, wxSize(700, 740));
    frame->Show();
    {
        gui::wx::wx_factory_t parent(frame, gui::wx::window_kind_e::frame_e, false);
        std::unique_ptr<doc::property_page_t> page(keypad_node->create_property_dialog(parent));
        ASSERT_TRUE(page);
        page->show(document, keypad);
        wxtest::run_for(200);
        wxWindow* window = nullptr;
        for (wxWindow* child : frame->GetChildren())
            if (child->GetName() == "panel")
                window = child;
        ASSERT_NE(window, nullptr);
        std::map<std::string, wxButton*> buttons;
        for (wxWindow* control : window->GetChildren())
            if (auto* b = dynamic_cast<wxButton*>(control))
                buttons[b->GetLabel().ToStdString()] = b;
        ASSERT_EQ(buttons.size(), 20u);
        const wxSize client = window->GetClientSize();
        for (const auto& [label, b] : buttons) {
            const wxRect r = b->GetRect();
            EXPECT_TRUE(b->IsShown()) << label;
            EXPECT_TRUE(r.width > 0 && r.height > 0 && r.GetRight() < client.x && r.GetBottom() < client.y)
                << label << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
        EXPECT_EQ(buttons["1"]->GetRect().y, buttons["2"]->GetRect().y);
        EXPECT_GT(buttons["2"]->GetRect().x, buttons["1"]->GetRect().x);
        EXPECT_GT(buttons["3"]->GetRect().y, buttons["1"]->GetRect().y);

        std::filesystem::create_directories(wxtest::output_folder() + "/pages");
        EXPECT_FALSE(wxtest::save_screenshot(window, "pages/keypad_grid").empty());

        const int narrow = buttons["1"]->GetRect().width;
        wxCommandEvent click(wxEVT_BUTTON, buttons["1"]->GetId());
        click.SetEventObject(buttons["1"]);
        buttons["1"]->GetEventHandler()->ProcessEvent(click);
        wxtest::run_for(50);
        EXPECT_FALSE(buttons["2"]->IsShown());
        EXPECT_EQ(buttons["1"]->GetRect().width, 2 * narrow);
        page->apply();
        EXPECT_EQ(dynamic_cast<plant::pad_plate_key_t&>(plant.data(keys[0])).type_, plant::key_types::wide_e);
        EXPECT_EQ(document.get_undo_list().size(), 1u);
        page.reset();
    }
    frame->Destroy();
    wxtest::run_for(50);
    for (const auto& message : wxtest::messages())
        ADD_FAILURE() << "message box: " << message.text.size();
}
