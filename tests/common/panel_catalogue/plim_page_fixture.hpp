#pragma once
// A plant for the tests of the Plim panel page and its short-code row: a document whose
// system title and offered device types a test sets, a plant root (node_root_t, with the
// plant's code size) owning the pad the panels hang on, panels of test types under the keys
// the page looks at, modules and digital inputs hung below them, and the page of a node shown
// in a headless frame.
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/headless_factory.hpp"
#include "panels/install.hpp"
#include "panel_catalogue/panel_nodes.hpp"

namespace plimpage_test {

// A Plim bus type under the key, reporting the product code (0: none).
template <const wchar_t* KEY, int CODE>
class plimpage_type_t : public doc::type_helper_plim_t<plimpage_type_t<KEY, CODE>, KEY> {
public:
    plimpage_type_t() : doc::type_helper_plim_t<plimpage_type_t<KEY, CODE>, KEY>(descriptor()) {}
    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"test.ico", KEY, L"", L"", CODE};
        return record;
    }
};

inline constexpr wchar_t plimpage_plim_key[] = L"plate_plim_a";
inline constexpr wchar_t plimpage_plim_va_key[] = L"plate_plim_va";
inline constexpr wchar_t plimpage_vrel_key[] = L"plate_vrel_a";
inline constexpr wchar_t plimpage_kelvane_key[] = L"plate-kelvane";
inline constexpr wchar_t plimpage_modip_key[] = L"plate-modip-a";
inline constexpr wchar_t plimpage_module_key[] = L"test-plimpage-module";
inline constexpr wchar_t plimpage_input_key[] = L"digitalinput";

// "plate_plim_a" is a special-code model (product code 5); the others are not.
using plimpage_plim_type_t = plimpage_type_t<plimpage_plim_key, 5>;
using plimpage_plim_va_type_t = plimpage_type_t<plimpage_plim_va_key, 0>;
using plimpage_vrel_type_t = plimpage_type_t<plimpage_vrel_key, 0>;
using plimpage_kelvane_type_t = plimpage_type_t<plimpage_kelvane_key, 0>;
using plimpage_modip_type_t = plimpage_type_t<plimpage_modip_key, 0>;
using plimpage_module_type_t = plimpage_type_t<plimpage_module_key, 0>;

// The dusk row lists the nodes of the type registered as "digitalinput".
inline doc::device_type_registrar_t plimpage_register_input{
    plimpage_input_key, &plimpage_type_t<plimpage_input_key, 0>::create_instance};

inline doc::device_type_info_t* plimpage_registered(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

class plimpage_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t plim[] = {{L"block_plim", 0, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t ossel[] = {
            {L"block_plim", 0, false}, {L"block_ossel", 0, false}, {nullptr, 0, false}};
        return offers_ossel_ ? ossel : plim;
    }

    std::wstring title_ = L"Zefra/Multi block Plant";
    bool offers_ossel_ = false;
};

struct plimpage_fixture_t {
    explicit plimpage_fixture_t(std::int32_t code_size = 4)
    {
        plant::install_panels();
        auto* root_node = plant::new_root_node(L"Root");
        root_node->size_ = code_size;
        root = plant().add_vertex(boost::shared_ptr<plant::vertex_data_t>(root_node));
        plates_pad = pad(root, plant::plimplant_e, 100);
    }

    plant::plant_t& plant() { return document.plant_; }
    plant::node_root_t& root_node() { return dynamic_cast<plant::node_root_t&>(plant().data(root)); }

    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = plant().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    // A Plim panel of the type hung below the root (laid out directly: nothing to undo).
    template <class Type = plimpage_plim_type_t>
    plant::vertex_handle_t panel(const std::wstring& name, const std::wstring& identifier = L"")
    {
        auto node = boost::make_shared<plant::node_plate_plim_t>(name, Type::create_instance(), identifier);
        plant::vertex_handle_t v = plant().add_vertex(node);
        plant().add_edge(plates_pad, v, 0, plant::attach_color_e);
        return v;
    }
    // A module hung on a new pad of the category owned by the panel.
    plant::vertex_handle_t module(plant::vertex_handle_t panel, plant::category_t category)
    {
        plant::vertex_handle_t v = plant().add_vertex(
            boost::make_shared<plant::node_named_t>(L"Module", plimpage_module_type_t::create_instance()));
        plant().add_edge(pad(panel, category, 1), v, 0, plant::attach_color_e);
        return v;
    }
    // A digital input linked to the root (hung on the root's plate pad).
    plant::vertex_handle_t input(const std::wstring& name)
    {
        plant::vertex_handle_t v = plant().add_vertex(
            boost::make_shared<plant::node_physical_t>(name, plimpage_registered(plimpage_input_key), L""));
        plant().add_edge(plates_pad, v, 0, plant::attach_color_e);
        return v;
    }

    plant::node_plate_plim_t& plim(plant::vertex_handle_t v)
    {
        return dynamic_cast<plant::node_plate_plim_t&>(plant().data(v));
    }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }

    plimpage_document_t document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t plates_pad = nullptr;
};

// The page of one node shown in a headless frame.
struct plimpage_page_t {
    explicit plimpage_page_t(std::int32_t code_size = 4) : fx(code_size) {}

    gui::headless::window_t& open(plant::vertex_handle_t vertex)
    {
        page.reset();
        auto& node = dynamic_cast<plant::node_named_t&>(fx.plant().data(vertex));
        page.reset(node.create_property_dialog(frame));
        page->show(fx.document, vertex);
        return *frame.children().back();
    }
    // Applies the page as the devices view does when the selection moves: a refusal rolls
    // the view's transaction back.
    void apply() { page->apply(); }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }
    // The texts of the visible labels in creation order (the rows shown, top to bottom).
    std::vector<std::wstring> visible_labels() const
    {
        std::vector<std::wstring> texts;
        for (auto* w : frame.children().back()->widgets_of(gui::headless::widget_kind_e::label_e))
            if (w->visible() && !w->text().empty() && w->text() != L" ")
                texts.push_back(w->text());
        return texts;
    }
    bool label_shown(const std::wstring& text) const
    {
        for (const auto& shown : visible_labels())
            if (shown == text)
                return true;
        return false;
    }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    plimpage_fixture_t fx;
    std::unique_ptr<doc::property_page_t> page;
};

} // namespace plimpage_test
