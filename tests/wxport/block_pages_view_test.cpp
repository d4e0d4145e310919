// The block and translation pages on a real display, as the devices view holds them (a page in
// a scrolled area): every shown control lies inside its page, the combos show their choices,
// and screenshots in the test output folder ("pages/block_plim.png", "pages/block_plim_ossel.png",
// "pages/block_tarn.png", "pages/translation_fastel.png" and "..._end.png" scrolled down).
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>

#include <cstdio>
#include <functional>
#include <type_traits>
#include <filesystem>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "blocks/block_pages.hpp"
#include "blocks/block_types.hpp"
#include "blocks/translation_page.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "panels/default_texts.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "wxport/app.hpp"
#include "wxport/factories.hpp"
#include "wx_page_support.hpp"

namespace wx_block_pages {

// A device type known by its key and display name only.
struct named_type_t : doc::device_type_info_t {
    named_type_t(std::wstring key, std::wstring name) : key_(std::move(key)), name_(std::move(name)) {}
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_display_name() const override { return name_; }
    std::wstring key_, name_;
};

named_type_t plim_panel_type{L"plate_plim_av", L"Plim panel"};
named_type_t tarn_panel_type{L"plate_tarn_av", L"Tarn panel"};

// The types as the program registers them.
doc::device_type_info_t& program_type(const std::wstring& key)
{
    wxtest::install_program_services();
    return doc::registered_device_type(key);
}

class wx_block_document_t : public doc::document_t {
public:
    explicit wx_block_document_t(bool ossel) : ossel_(ossel) {}
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t plain[] = {{L"block_plim", 0, false}, {L"block_tarn", 0, false},
                                                       {nullptr, 0, false}};
        static const doc::device_type_ref_t ossel[] = {{L"block_ossel", 0, false}, {L"block_plim", 0, false},
                                                       {nullptr, 0, false}};
        return ossel_ ? ossel : plain;
    }

private:
    bool ossel_;
};

struct wx_plant_t {
    explicit wx_plant_t(bool ossel) : document(ossel)
    {
        root = graph().add_vertex(boost::shared_ptr<plant::node_root_t>(plant::new_root_node(L"Test plant")));
        plim_pad = pad(root, plant::plimplant_e, 16);
        tarn_pad = pad(root, plant::tarnplant_e, 16);
    }
    plant::plant_t& graph() { return document.plant_; }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    plant::vertex_handle_t hang(plant::vertex_handle_t at, boost::shared_ptr<plant::vertex_data_t> node)
    {
        plant::vertex_handle_t v = graph().add_vertex(std::move(node));
        graph().add_edge(at, v, 0, plant::attach_color_e);
        return v;
    }
    // A block made by its registered type on the root, with two panels on its panel pad, the
    // first one its default door.
    template <class Block>
    plant::vertex_handle_t block_with_panels(const std::function<void(Block&)>& set_up)
    {
        constexpr bool tarn = std::is_same_v<Block, plant::node_blocktarn_t>;
        doc::node_init_t init;
        init.name = tarn ? L"Block Tarn" : L"Block Zefra";
        init.identifier = tarn ? L"B0ABCDEF" : L"0A1B2C";
        // The block types themselves: this program's tests register a stand-in under
        // "block_plim" for the backup reader.
        doc::device_type_info_t* type = tarn ? doc::device_type_block_tarn::get_instance()
                                             : doc::device_type_block_plim_t::get_instance();
        const plant::vertex_handle_t b = type->create_node(document, init);
        document.attach_to_pad(root, b, tarn ? plant::tarnplant_e : plant::plimplant_e);
        auto& block = dynamic_cast<Block&>(graph().data(b));
        block.ring_time_ = 45;
        block.aux1_ = {0, 3};
        set_up(block);
        const plant::vertex_handle_t panels = graph().find_pad(b, tarn ? plant::tarnplate_e : plant::plimplate_e);
        plant::vertex_handle_t first = nullptr;
        for (const wchar_t* name : {L"Entrance A", L"Entrance B"}) {
            boost::shared_ptr<plant::vertex_data_t> panel;
            if (tarn)
                panel = boost::make_shared<plant::node_plate_tarn_t>(name, &tarn_panel_type, L"");
            else
                panel = boost::make_shared<plant::node_plate_plim_t>(name, &plim_panel_type, L"");
            const plant::vertex_handle_t v = hang(panels, panel);
            if (!first)
                first = v;
        }
        graph().add_edge(graph().find_pad(b, plant::door_unlock_e), first, 0, plant::attach_color_e);
        document.end_transaction(document, true, false);
        return b;
    }

    wx_block_document_t document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t plim_pad = nullptr;
    plant::vertex_handle_t tarn_pad = nullptr;
};

// Shows the vertex's page in a scrolled area of a frame, checks its shown controls, saves a
// screenshot of what the area shows (and, for a page taller than the area, one scrolled to
// its end); answers the texts of the page's combos.
std::vector<std::wstring> show_page(doc::document_t& document, plant::vertex_handle_t vertex, const std::string& shot,
                                    wxSize size = wxSize(560, 560))
{
    std::vector<std::wstring> combos;
    wxtest::show_property_page(
        document, vertex, shot, {"Block page", size, true},
        [&](wxWindow& control) {
            if (auto* combo = dynamic_cast<wxComboBox*>(&control))
                combos.push_back(combo->GetValue().ToStdWstring());
        },
        [&](wxWindow& holder, wxWindow& panel) {
            const int height = panel.GetClientSize().y;
            if (height > holder.GetClientSize().y) {
                dynamic_cast<wxScrolledWindow&>(holder).Scroll(0, height);
                wxtest::run_for(100);
                std::printf("screenshot %s\n", wxtest::save_screenshot(&holder, shot + "_end").c_str());
            }
        });
    return combos;
}

TEST(wx_block_pages, plim_block_in_a_plain_and_an_ossel_plant)
{
    {
        wx_plant_t p(false);
        const auto block = p.block_with_panels<plant::node_blockplim_t>([](auto&) {});
        // Identifier (editable), default door, AUX1 mode, AUX2 mode.
        EXPECT_EQ(show_page(p.document, block, "pages/block_plim"),
                  (std::vector<std::wstring>{L"0A1B2C", L"Entrance A", L"On video enabled", L"Always (24h)"}));
    }
    wx_plant_t p(true);
    const auto block = p.block_with_panels<plant::node_blockplim_t>([](auto& b) { b.ossel_type_ = 2; });
    EXPECT_EQ(show_page(p.document, block, "pages/block_plim_ossel"),
              (std::vector<std::wstring>{L"0A1B2C", L"On video enabled", L"Always (24h)", L"Only audio/video"}));
}

TEST(wx_block_pages, tarn_block)
{
    wx_plant_t p(false);
    const auto block = p.block_with_panels<plant::node_blocktarn_t>([](auto& b) { b.intercom_enabled_ = 1; });
    EXPECT_EQ(show_page(p.document, block, "pages/block_tarn"),
              (std::vector<std::wstring>{L"B0ABCDEF", L"Entrance A", L"On video enabled", L"Always (24h)", L"Enabled"}));
}

TEST(wx_block_pages, translation_with_the_fastel_set)
{
    wx_plant_t p(false);
    auto node = boost::make_shared<plant::node_translation_t>(L"Texts", &program_type(L"text_transl"));
    plant::fill_default_texts(*node, nullptr, nullptr);
    const auto vertex = p.hang(p.pad(p.root, plant::fastel_transl_e, 1), node);
    show_page(p.document, vertex, "pages/translation_fastel", wxSize(560, 740));
}

} // namespace wx_block_pages
