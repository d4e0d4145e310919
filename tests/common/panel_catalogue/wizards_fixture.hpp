#pragma once
// Device types, a document and a small plant for the tests of the panel wizards, the
// accessory wizards and the built-in parts. The panel and module types make this layer's
// classes (the panel types call the built-in part builders; the modular panels' keyboard and
// display modules are the modular family's classes) and are put in front of the
// registry for the life of the fixture, so they win over any other type of the same key;
// the registry is restored afterwards.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/modules.hpp"
#include "modular/modules.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "panels/accessory_wizards.hpp"
#include "panels/builtin_parts.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/panel_modules.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/panel_wizards.hpp"
#include "panels/translation_node.hpp"
#include "program/program_install.hpp"

namespace wizards_test {

using plant::vertex_handle_t;
using builder_t = void (*)(doc::document_t&, vertex_handle_t);

inline constexpr std::uint32_t ip_kind = doc::system_kind_ip | doc::system_kind_plim;

// A panel type: makes a Node with the attach categories 3, 32 and 33 and the pads 16, 21
// and 24 (capacity 8), then calls the builder.
template <const wchar_t* KEY, class Node, std::uint32_t KIND, int PRODUCT, builder_t BUILD = nullptr>
class panel_type_t : public doc::device_type_info_t {
public:
    static doc::device_type_info_t* instance()
    {
        static panel_type_t type;
        return &type;
    }
    std::wstring get_type_key() const override { return KEY; }
    std::wstring get_display_name() const override { return std::wstring(L"Wizard test ") + KEY; }
    int get_product_code() const override { return PRODUCT; }
    doc::system_kind_t get_system_kind() const override
    {
        doc::system_kind_t kind;
        for (int bit = 0; bit < 32; ++bit)
            if (KIND & (1u << bit))
                kind.set(static_cast<doc::system_kind_e>(bit));
        return kind;
    }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        auto node = boost::make_shared<Node>(init.name, this, init.identifier);
        for (plant::category_t c : {plant::plimplate_e, plant::video_in_e, plant::osselchild_e})
            node->add_attach_category(c);
        vertex_handle_t v = document.add_vertex(node);
        for (plant::category_t c : {plant::user_group_e, plant::selfact_e, plant::badge_reader_e}) {
            vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(c, 8));
            document.add_edge(v, pad, 0, plant::own_pad_color_e);
        }
        if constexpr (BUILD != nullptr)
            BUILD(document, v);
        return v;
    }
};

// A module type: makes a Node named after the record (a keyboard with the record's model
// and eight keys numbered 0 to 7, the even ones of type 2 and the odd ones of type 5).
template <const wchar_t* KEY, class Node>
class module_type_t : public doc::device_type_info_t {
public:
    static doc::device_type_info_t* instance()
    {
        static module_type_t type;
        return &type;
    }
    std::wstring get_type_key() const override { return KEY; }
    std::wstring get_display_name() const override { return std::wstring(L"Module ") + KEY; }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        if constexpr (std::is_same_v<Node, plant::node_keyboard_t>) {
            vertex_handle_t v = document.add_vertex(boost::make_shared<Node>(init.name, this, init.value));
            for (std::uint32_t number = 0; number < 8; ++number) {
                auto type = static_cast<plant::pad_plate_key_t::type_e>(number % 2 == 0 ? 2 : 5);
                vertex_handle_t key = document.add_vertex(boost::make_shared<plant::pad_plate_key_t>(number, type, 1));
                document.add_edge(v, key, 0, plant::own_pad_color_e);
            }
            return v;
        } else {
            return document.add_vertex(boost::make_shared<Node>(init.name, this));
        }
    }
};

inline constexpr wchar_t wizards_keypad_key[] = L"plate-mod-kb";
inline constexpr wchar_t wizards_display_key[] = L"plate-mod-dy";
inline constexpr wchar_t wizards_group_key[] = L"wizards-test-group";

namespace ti = doc::typeinfo;
using plim_type_t = panel_type_t<ti::plate_plim_a, plant::node_plate_plim_t, doc::system_kind_plim, 5>;
using plim_av_type_t = panel_type_t<ti::plate_plim_av, plant::node_plate_plim_t, doc::system_kind_plim, 2>;
using hxt08_type_t =
    panel_type_t<ti::hxt_08, plant::node_plate_plim_t, doc::system_kind_plim, 2, &plant::add_push_button_module>;
using tarn_type_t = panel_type_t<ti::plate_tarn_a, plant::node_plate_tarn_t, doc::system_kind_tarn, 0x1E>;
using hxt01_type_t =
    panel_type_t<ti::hxt_01, plant::node_plate_tarn_t, doc::system_kind_tarn, 0x1E, &plant::add_push_button_module>;
using kelvane_type_t =
    panel_type_t<ti::plate_kelvane, plant::node_plate_kelvane_t, ip_kind, 0, &plant::add_kelvane_keyboard_and_relay>;
using ip_a_type_t =
    panel_type_t<ti::plate_ip_a, plant::node_plate_ip_t, ip_kind, 0, &plant::add_ip_a_keyboard_and_relay>;
using ip_av_type_t =
    panel_type_t<ti::plate_ip_av, plant::node_plate_ip_t, ip_kind, 0, &plant::add_ip_av_keyboard_and_relay>;
using modip_a_type_t = panel_type_t<ti::plate_modip_a, plant::node_plate_modular_ip_t, ip_kind, 0,
                                    &plant::add_modip_a_builtin_keys_and_relay>;
using modip_av_type_t = panel_type_t<ti::plate_modip_av, plant::node_plate_modular_ip_t, ip_kind, 0,
                                     &plant::add_modip_av_builtin_keys_and_relay>;
// An IP panel type without the Plim family bit (as with "std-prog").
inline constexpr wchar_t wizards_ip_std_key[] = L"wizards-test-ip-std";
using ip_std_type_t =
    panel_type_t<wizards_ip_std_key, plant::node_plate_ip_t, doc::system_kind_ip, 0, &plant::add_ip_a_keyboard_and_relay>;

using keyboard_type_t = module_type_t<ti::keyboard, plant::node_keyboard_t>;
using glm4_type_t = module_type_t<ti::module_glm4, plant::node_keyboard_t>;
using keypad_type_t = module_type_t<wizards_keypad_key, plant::node_modular_gorra_t>;
using display_type_t = module_type_t<wizards_display_key, plant::node_modular_display_t>;
using gorra_type_t = module_type_t<ti::gorra_module, plant::node_gorra_module_t>;
using fastel_type_t = module_type_t<ti::module_combo, plant::node_fastel_module_t>;
using rfid_type_t = module_type_t<ti::rfid_reader, plant::node_rfid_reader_t>;
using translation_type_t = module_type_t<ti::text_transl, plant::node_translation_t>;
using group_type_t = module_type_t<wizards_group_key, plant::node_named_t>;

// Puts the fixture's types in front of the registry; restores the registry when it ends.
class wizards_registry_t {
public:
    wizards_registry_t() : saved_(doc::device_type_registry())
    {
        program::install_program_up_to<"panels">();
        const std::vector<doc::device_type_entry_t> entries = {
            {ti::plate_plim_a, &plim_type_t::instance},
            {ti::plate_plim_av, &plim_av_type_t::instance},
            {ti::hxt_08, &hxt08_type_t::instance},
            {ti::plate_tarn_a, &tarn_type_t::instance},
            {ti::hxt_01, &hxt01_type_t::instance},
            {ti::plate_kelvane, &kelvane_type_t::instance},
            {ti::plate_ip_a, &ip_a_type_t::instance},
            {ti::plate_ip_av, &ip_av_type_t::instance},
            {ti::plate_modip_a, &modip_a_type_t::instance},
            {ti::plate_modip_av, &modip_av_type_t::instance},
            {ti::keyboard, &keyboard_type_t::instance},
            {ti::module_glm4, &glm4_type_t::instance},
            {wizards_keypad_key, &keypad_type_t::instance},
            {wizards_display_key, &display_type_t::instance},
            {ti::gorra_module, &gorra_type_t::instance},
            {ti::module_combo, &fastel_type_t::instance},
            {ti::rfid_reader, &rfid_type_t::instance},
            {ti::text_transl, &translation_type_t::instance},
            {wizards_group_key, &group_type_t::instance},
            {wizards_ip_std_key, &ip_std_type_t::instance},
        };
        auto& registry = doc::device_type_registry();
        registry.insert(registry.begin(), entries.begin(), entries.end());
    }
    ~wizards_registry_t() { doc::device_type_registry() = saved_; }
    wizards_registry_t(const wizards_registry_t&) = delete;
    wizards_registry_t& operator=(const wizards_registry_t&) = delete;

private:
    std::vector<doc::device_type_entry_t> saved_;
};

// A document offering every type of the fixture, and "block_tarn" when asked.
class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t with_tarn[] = {
            {ti::plate_plim_a, 0, false}, {ti::plate_plim_av, 0, false}, {ti::hxt_08, 0, false},
            {ti::plate_tarn_a, 0, false}, {ti::hxt_01, 0, false},       {ti::plate_kelvane, 0, false},
            {ti::plate_ip_a, 0, false},   {ti::plate_ip_av, 0, false},  {ti::plate_modip_a, 0, false},
            {ti::plate_modip_av, 0, false}, {ti::gorra_module, 0, false}, {ti::module_combo, 0, false},
            {ti::rfid_reader, 0, false},  {ti::text_transl, 0, false},  {wizards_display_key, 0, false}, {wizards_ip_std_key, 0, false},
            {ti::block_tarn, 0, false},   {nullptr, 0, false}};
        // The same without "block_tarn" (the entry before the end).
        static const doc::device_type_ref_t* without_tarn = [] {
            static doc::device_type_ref_t table[std::size(with_tarn) - 1];
            std::copy(std::begin(with_tarn), std::end(with_tarn) - 2, table);
            table[std::size(table) - 1] = {nullptr, 0, false};
            return table;
        }();
        return offers_block_tarn_ ? with_tarn : without_tarn;
    }

    std::wstring title_ = L"Wizards test plant";
    bool offers_block_tarn_ = true;
};

// Builds a plant in a document directly (no commands, nothing to undo).
struct wizards_plant_t {
    plant::plant_t& graph() { return document.plant_; }

    template <class Data>
    vertex_handle_t add(boost::shared_ptr<Data> data, vertex_handle_t on_pad = nullptr)
    {
        vertex_handle_t v = graph().add_vertex(data);
        if (on_pad)
            graph().add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 64)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    // A node of the registered type of the key, created by that type through commands.
    vertex_handle_t create(const std::wstring& key, const std::wstring& name = L"Node")
    {
        doc::node_init_t init;
        init.name = name;
        return doc::registered_device_type(key).create_node(document, init);
    }
    std::wstring name(vertex_handle_t v) { return graph().data(v).get_name(); }
    std::wstring key(vertex_handle_t v) { return doc::vertex_type_key(&graph().data(v)); }
    // The vertices attached (colour 0) to the pad, in edge order.
    std::vector<vertex_handle_t> on_pad(vertex_handle_t pad)
    {
        std::vector<vertex_handle_t> out;
        for (auto [it, end] = graph().incident_edges(pad); it != end; ++it)
            if (graph().edge_color(*it) == plant::attach_color_e)
                out.push_back(graph().far_end(*it));
        return out;
    }
    // Closes the open transaction as the devices view does after a drop.
    void commit() { document.end_transaction(document, true, true); }

    wizards_registry_t registry;
    document_t document;
};

} // namespace wizards_test
