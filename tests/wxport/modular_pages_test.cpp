// The pages of a modular Zefra plate and of a CAN module on a real display, opened directly
// in a frame (the modular device types come with their own step): every shown control lies
// inside the page, and a screenshot of each goes to the test output ("pages/zefra_plate.png",
// "pages/can_module.png"; a page taller than the frame adds its lower part, "..._lower.png").
#include <gtest/gtest.h>

#include <wx/frame.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "aspects/install.hpp"
#include "base/text.hpp"
#include "modular/modular_panel_pages.hpp"
#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "support/keyed_type.hpp"
#include "wxport/factories.hpp"
#include "wx_page_support.hpp"

namespace {

inline constexpr wchar_t wx_zefra_key[] = L"plate-modzefra-av";
inline constexpr wchar_t wx_can_key[] = L"plate-na-can";
inline constexpr wchar_t wx_display_key[] = L"plate-mod-dy";
inline constexpr wchar_t wx_keyboard_key[] = L"plate-mod-kb";

class wx_modular_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Single plate Tarn plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t none[] = {{nullptr, 0, false}};
        return none;
    }
};

// A plant root with a code size of 4 and a pad for the plates.
struct wx_modular_plant_t {
    wx_modular_plant_t()
    {
        auto* root_node = plant::new_root_node(L"Root");
        root_node->size_ = 4;
        root = plant().add_vertex(boost::shared_ptr<plant::vertex_data_t>(root_node));
        plates = pad(root, plant::tarnplant_e, 10);
    }
    plant::plant_t& plant() { return document.plant_; }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = plant().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    plant::vertex_handle_t hang(boost::shared_ptr<plant::vertex_data_t> node, plant::vertex_handle_t on_pad)
    {
        plant::vertex_handle_t v = plant().add_vertex(node);
        plant().add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }

    wx_modular_document_t document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t plates = nullptr;
};

// Shows the node's page in a frame, checks that every shown control lies inside the page and
// saves a screenshot; returns the number of shown controls.
int show_modular_page(wx_modular_plant_t& fx, plant::vertex_handle_t vertex, const std::string& shot_name)
{
    int shown = 0;
    wxtest::show_property_page(
        fx.document, vertex, "pages/" + shot_name, {"Modular page", wxSize(700, 740), false},
        [&](wxWindow&) { ++shown; },
        [&](wxWindow& frame, wxWindow& window) {
            // A page taller than the frame: its lower part, moved up into the frame, in a
            // second picture.
            const int height = window.GetClientSize().y;
            const int room = frame.GetClientSize().y;
            if (height > room) {
                window.Move(0, room - height);
                wxtest::run_for(100);
                const std::string lower = wxtest::save_screenshot(&window, "pages/" + shot_name + "_lower");
                EXPECT_FALSE(lower.empty());
                std::printf("%s, lower part: %s\n", shot_name.c_str(), lower.c_str());
            }
        });
    return shown;
}

} // namespace

TEST(wx_modular_pages, the_zefra_plate_and_the_can_module_lay_out_their_rows_inside_the_page)
{
    plant::install_aspects();
    plant::install_modular_panel_pages();
    wxtest::clear_messages(); // an earlier test of the same run may have left its own
    wx_modular_plant_t fx;
    plant::vertex_handle_t plate = fx.hang(
        boost::make_shared<plant::node_modular_zefra_t>(L"Zefra plate", test::keyed_type<wx_zefra_key>(), L""),
        fx.plates);
    fx.hang(boost::make_shared<plant::node_modular_display_t>(L"Display", test::keyed_type<wx_display_key>()),
            fx.pad(plate, plant::module_dy_e, 1));
    fx.hang(boost::make_shared<plant::node_modular_gorra_t>(L"Keyboard", test::keyed_type<wx_keyboard_key>()),
            fx.pad(plate, plant::module_kb_e, 1));
    EXPECT_GT(show_modular_page(fx, plate, "zefra_plate"), 25);

    plant::vertex_handle_t can = fx.hang(
        boost::make_shared<plant::node_modular_can_t>(L"CAN module", test::keyed_type<wx_can_key>(), L""),
        fx.plates);
    EXPECT_GT(show_modular_page(fx, can, "can_module"), 10);
    for (const auto& message : wxtest::messages())
        ADD_FAILURE() << "message box: " << to_utf8(message.text);
}
