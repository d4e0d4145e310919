#pragma once
// A small plant for the page tests of the modular panels and modules: a document whose
// system title a test sets, a plant root (node_root_t, with the plant's short-code size)
// owning a pad the plates hang on, modules hung below a node on pads of their own, and the
// page of a node shown in a headless frame.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/keypad_page.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/headless_factory.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"

namespace modpage_test {

template <const wchar_t* KEY>
using modpage_keyed_type_t = test::keyed_type_t<KEY>;

inline constexpr wchar_t modpage_zefra_key[] = L"plate-modzefra-av";
inline constexpr wchar_t modpage_tarn_key[] = L"plate-modra-av";
inline constexpr wchar_t modpage_lite_key[] = L"plate-modra-lite";
inline constexpr wchar_t modpage_can_key[] = L"plate-na-can";
inline constexpr wchar_t modpage_display_key[] = L"plate-mod-dy";
inline constexpr wchar_t modpage_buttons_key[] = L"plate-mod-bf";
inline constexpr wchar_t modpage_gorra_key[] = L"plate-mod-kb";
inline constexpr wchar_t modpage_keypad_key[] = L"plate-mod-ch";
inline constexpr wchar_t modpage_page_key[] = L"keyboard";
inline constexpr wchar_t modpage_user_key[] = L"user-ip";
inline constexpr wchar_t modpage_other_key[] = L"plate-mod-other";

template <const wchar_t* KEY>
doc::device_type_info_t* modpage_type_of()
{
    return test::keyed_type<KEY>();
}

class modpage_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t none[] = {{nullptr, 0, false}};
        return none;
    }

    std::wstring title_ = L"Single plate Tarn plant";
};

struct modpage_plant_fixture_t {
    modpage_plant_fixture_t()
    {
        root = plant().add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Root")));
        plates_pad = pad(root, plant::tarnplant_e, 100);
    }

    plant::plant_t& plant() { return document.plant_; }
    plant::node_root_t& root_node() { return dynamic_cast<plant::node_root_t&>(plant().data(root)); }

    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = plant().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }

    // The node hung on a new pad of the category owned by `owner` (the root's plate pad when
    // null), laid out directly (nothing to undo).
    template <class Node>
    plant::vertex_handle_t hang(boost::shared_ptr<Node> node, plant::vertex_handle_t owner = nullptr,
                                plant::category_t category = plant::module_dy_e)
    {
        plant::vertex_handle_t v = plant().add_vertex(node);
        plant::vertex_handle_t on = owner ? pad(owner, category, 1) : plates_pad;
        plant().add_edge(on, v, 0, plant::attach_color_e);
        return v;
    }

    template <class Node>
    Node& node(plant::vertex_handle_t v)
    {
        return dynamic_cast<Node&>(plant().data(v));
    }

    std::size_t undo_steps() const { return document.get_undo_list().size(); }

    modpage_document_t document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t plates_pad = nullptr;
};

// The keypad page installed as its class's page maker while it lives (the modular tests add the
// pages of the modular modules, common/modular/module_page_fixture.hpp).
struct modpage_module_pages_installed_t {
    modpage_module_pages_installed_t() { plant::install_keypad_page(); }
    test::restore_t<plant::page_maker_t<plant::node_keyboard_t>> keypad{plant::page_maker<plant::node_keyboard_t>()};
};

// The page of one node shown in a headless frame.
struct modpage_page_fixture_t {
    template <class Node>
    gui::headless::window_t& open(Node& node, plant::vertex_handle_t vertex)
    {
        page.reset(node.create_property_dialog(frame));
        page->show(fx.document, vertex);
        return *frame.children().back();
    }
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
            if (w->visible() && !w->text().empty())
                texts.push_back(w->text());
        return texts;
    }

    modpage_module_pages_installed_t module_pages;
    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    modpage_plant_fixture_t fx;
    std::unique_ptr<doc::property_page_t> page;
};

} // namespace modpage_test
