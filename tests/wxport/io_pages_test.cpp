// The pages of the I/O modules, relays and relay events on a real display: every shown
// control lies inside the page, the rows each page shows, and screenshots in the test output
// folder ("io_pages/*.png").
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <memory>
#include <set>
#include <string>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/property_page.hpp"
#include "io/install.hpp"
#include "wx_page_support.hpp"

namespace {

// A Plim plant with an Ossel call server in its table (the feedback rows are shown).
class wx_io_pages_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Plim plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t types[] = {
            {L"devroot", 0, false}, {L"block_ossel", 1, false}, {L"block_plim", 1, false}, {nullptr, 0, false}};
        return types;
    }
};

doc::device_type_info_t* wx_io_pages_type(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

struct wx_io_pages_plant_t {
    wx_io_pages_plant_t()
    {
        root = add(boost::shared_ptr<plant::node_root_t>(plant::new_root_node(L"I/O plant")), nullptr);
        vertex_handle_t tree = pad(root, plant::tarnplant_e, 64);
        auto panel_node =
            boost::make_shared<plant::node_physical_t>(L"Entrance", wx_io_pages_type(L"plate_plim_a"), L"");
        panel_node->address_ = 0x010200;
        panel = add(panel_node, tree);
        vertex_handle_t panel_pad = pad(panel, plant::tarnsubline_e, 64);
        pad(panel, plant::plate_jw16e_e, 1);
        auto relay_node = boost::make_shared<plant::node_relay_t>(L"Gate", wx_io_pages_type(L"relay"));
        relay_node->time_ = 60;
        relay_node->publish_ = 2;
        relay = add(relay_node, panel_pad);
        pad(relay, plant::plimevent_e, 10);
        auto tsn08_node =
            boost::make_shared<plant::node_module_tsn08_t>(L"TSN08", wx_io_pages_type(L"module-tsn08"), L"00AB02");
        tsn08_node->address_ = 0x0100;
        tsn08 = add(tsn08_node, tree);
        auto jw16e_node =
            boost::make_shared<plant::node_module_jw16e_t>(L"Reader 1", wx_io_pages_type(L"module-ojw16e"));
        jw16e_node->identifier_ = L"1234567";
        jw16e_node->aux_ = 48;
        jw16e_node->address_ = 0x0100;
        jw16e = add(jw16e_node, pad(tsn08, plant::access_ctrl_jw16e_e, 4));
        pad(jw16e, plant::plate_jw16e_e, 1);
        users = add(boost::make_shared<plant::node_named_t>(L"Residents", wx_io_pages_type(L"users")), tree);
        auto aux_node =
            boost::make_shared<plant::node_relay_event_aux_t>(L"Aux 16", wx_io_pages_type(L"relayevent"), 48);
        aux_event = add(aux_node, document.plant_.find_pad(relay, plant::plimevent_e));
        document.plant_.add_edge(pad(aux_event, plant::plimevent_target_e, 1), users, 0, plant::attach_color_e);
    }

    using vertex_handle_t = plant::vertex_handle_t;
    template <class Data>
    vertex_handle_t add(boost::shared_ptr<Data> data, vertex_handle_t on_pad)
    {
        vertex_handle_t v = document.plant_.add_vertex(data);
        if (on_pad)
            document.plant_.add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        vertex_handle_t p = document.plant_.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        document.plant_.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }

    wx_io_pages_document_t document;
    vertex_handle_t root = nullptr, panel = nullptr, relay = nullptr, tsn08 = nullptr, jw16e = nullptr;
    vertex_handle_t users = nullptr, aux_event = nullptr;
};

// The texts of the page's shown labels.
std::set<std::wstring> wx_io_pages_show(doc::document_t& document, plant::vertex_handle_t vertex,
                                        const std::string& shot)
{
    std::set<std::wstring> captions;
    wxtest::show_property_page(document, vertex, shot, {"I/O page", wxSize(600, 420), false}, [&](wxWindow& control) {
        if (dynamic_cast<wxStaticText*>(&control))
            captions.insert(control.GetLabel().ToStdWstring());
    });
    return captions;
}

} // namespace

TEST(wx_io_pages, the_jw16e_relay_and_event_pages_show_their_rows_inside_the_page)
{
    const plant::node_services_t saved = plant::node_services();
    doc::install_page_services();
    plant::install_io();
    wx_io_pages_plant_t plant;

    const std::set<std::wstring> jw16e = wx_io_pages_show(plant.document, plant.jw16e, "io_pages/jw16e");
    for (const wchar_t* caption : {L"Name", L"Address", L"Identifier", L"Linked to plate:", L"Door open twin Aux"})
        EXPECT_TRUE(jw16e.count(caption)) << to_utf8(caption);

    const std::set<std::wstring> relay = wx_io_pages_show(plant.document, plant.relay, "io_pages/relay");
    for (const wchar_t* caption : {L"Name", L"Activation time", L"Feedback type"})
        EXPECT_TRUE(relay.count(caption)) << to_utf8(caption);

    const std::set<std::wstring> tsn08 = wx_io_pages_show(plant.document, plant.tsn08, "io_pages/tsn08");
    EXPECT_TRUE(tsn08.count(L"Identifier"));
    EXPECT_FALSE(tsn08.count(L"Door open twin Aux"));

    const std::set<std::wstring> aux = wx_io_pages_show(plant.document, plant.aux_event, "io_pages/aux_event");
    for (const wchar_t* caption : {L"Name", L"Event type", L"Event source"})
        EXPECT_TRUE(aux.count(caption)) << to_utf8(caption);
    plant::node_services() = saved;
}
