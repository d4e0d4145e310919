#pragma once
// A small IP plant for the page tests of the IP, Kelvane and modular IP panels: a plant root
// owning the pad the panels hang on, panels of the chosen device-type key (types known by
// key and display name, not registered), modules hung directly or further down, and the page
// of a panel shown in a headless frame.
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/headless_factory.hpp"
#include "panel_catalogue/ip_pages.hpp"

namespace ippage_test {

inline constexpr wchar_t ippage_ip_key[] = L"plate_ip_a";
inline constexpr wchar_t ippage_kelvane_key[] = L"plate-kelvane";
inline constexpr wchar_t ippage_modip_key[] = L"plate-modip-av";
inline constexpr wchar_t ippage_display_key[] = L"plate-mod-dy";
inline constexpr wchar_t ippage_buttons_key[] = L"plate-mod-bf";
inline constexpr wchar_t ippage_other_module_key[] = L"plate-mod-kb";

// A device type with a key and a display name ("<key> unit"), of the IP family as the IP
// panel types are (so a panel without a parent is loose, not linked to the root).
class ippage_type_t : public doc::device_type_info_t {
public:
    explicit ippage_type_t(std::wstring key) : key_(std::move(key)) {}
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_display_name() const override { return key_ + L" unit"; }
    doc::system_kind_t get_system_kind() const override
    {
        doc::system_kind_t kind(doc::kind_ip_e);
        kind.set(doc::kind_plim_e);
        return kind;
    }

private:
    std::wstring key_;
};

inline doc::device_type_info_t* ippage_type(const std::wstring& key)
{
    static std::vector<std::unique_ptr<ippage_type_t>> types;
    for (const auto& type : types)
        if (type->get_type_key() == key)
            return type.get();
    types.push_back(std::make_unique<ippage_type_t>(key));
    return types.back().get();
}

class ippage_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Zefra Multi server"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t none[] = {{nullptr, 0, false}};
        return none;
    }
};

// The plant, laid out directly (nothing to undo), and the page of one panel.
struct ippage_fixture_t {
    ippage_fixture_t()
    {
        root = plant().add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Root")));
        panels_pad = pad(root, plant::ipplant_e, 100);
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
        if (on_pad)
            plant().add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }

    // A panel of the class and key hung on the root's pad (loose when `linked` is false).
    template <class Panel = plant::node_plate_ip_t>
    plant::vertex_handle_t add_panel(const std::wstring& key, const std::wstring& account, bool linked = true)
    {
        auto panel = boost::make_shared<Panel>(L"Panel", ippage_type(key), L"");
        panel->account_ = account;
        return hang(panel, linked ? panels_pad : nullptr);
    }
    // A module of the key on a new pad of the owner.
    plant::vertex_handle_t add_module(plant::vertex_handle_t owner, const std::wstring& key)
    {
        return hang(boost::make_shared<plant::node_physical_t>(L"Module", ippage_type(key), L""),
                    pad(owner, plant::module_dy_e, 1));
    }

    template <class Node = plant::node_plate_ip_t>
    Node& node(plant::vertex_handle_t v)
    {
        return dynamic_cast<Node&>(plant().data(v));
    }

    // The page of the panel, shown; the window it fills.
    gui::headless::window_t& open(plant::vertex_handle_t v)
    {
        vertex = v;
        page.reset(node<plant::node_named_t>(v).create_property_dialog(frame));
        page->show(document, v);
        return *frame.children().back();
    }
    gui::headless::window_t& window() const { return *frame.children().back(); }
    // Applies the page; the text of the error that stopped it, empty when none did.
    std::wstring apply()
    {
        try {
            page->apply();
        } catch (const doc::document_exception_t& error) {
            return from_utf8(error.what());
        }
        return std::wstring();
    }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }
    bool shown(const std::wstring& label) const { return window().label(label).visible(); }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    ippage_document_t document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t panels_pad = nullptr;
    plant::vertex_handle_t vertex = nullptr;
    std::unique_ptr<doc::property_page_t> page;
};

} // namespace ippage_test
