// The badge user's and the camera's property pages on a real display: the manual code is a
// masked edit, every shown control lies inside the page, and screenshots in the test output
// folder ("pages/badge_user.png", "pages/camera.png").
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/user_nodes.hpp"
#include "users/user_pages.hpp"
#include "users/user_types.hpp"
#include "wxport/factories.hpp"
#include "wx_page_support.hpp"

namespace {

class wx_user_pages_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
};

doc::device_type_info_t* wx_user_pages_type(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

// Shows the vertex's page in a frame, checks its shown controls and saves a screenshot;
// answers how many shown edits mask their text.
int wx_user_pages_show(doc::document_t& document, plant::vertex_handle_t vertex, const std::string& shot_name)
{
    int masked = 0;
    wxtest::show_property_page(document, vertex, shot_name, {"User page", wxSize(600, 500), false},
                               [&](wxWindow& control) {
                                   if (auto* edit = dynamic_cast<wxTextCtrl*>(&control);
                                       edit && edit->HasFlag(wxTE_PASSWORD))
                                       ++masked;
                               });
    return masked;
}

} // namespace

TEST(wx_user_pages, the_badge_page_masks_the_manual_code_and_the_camera_page_fits)
{
    doc::register_user_device_types();
    const plant::node_services_t saved = plant::node_services();
    doc::install_page_services();
    plant::install_user_pages();

    wx_user_pages_document_t document;
    plant::plant_t& graph = document.plant_;
    plant::vertex_handle_t root =
        graph.add_vertex(boost::shared_ptr<plant::node_root_t>(plant::new_root_node(L"Test plant")));
    plant::vertex_handle_t pad = graph.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplant_e, 8));
    graph.add_edge(root, pad, 0, plant::own_pad_color_e);
    plant::vertex_handle_t badge = graph.add_vertex(
        boost::make_shared<plant::node_badge_user_t>(L"Anna", wx_user_pages_type(L"badge"), L"1234\tabcdef01"));
    graph.add_edge(pad, badge, 0, plant::attach_color_e);
    plant::vertex_handle_t camera =
        graph.add_vertex(boost::make_shared<plant::node_camera_t>(L"Camera 1", wx_user_pages_type(L"camera")));
    graph.add_edge(pad, camera, 0, plant::attach_color_e);

    EXPECT_EQ(wx_user_pages_show(document, badge, "pages/badge_user"), 1);
    EXPECT_EQ(wx_user_pages_show(document, camera, "pages/camera"), 0);
    plant::node_services() = saved;
}
