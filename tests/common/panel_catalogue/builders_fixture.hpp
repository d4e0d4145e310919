#pragma once
// A document and device types for the tests of the panel and accessory builders. The keypad
// types build through build_keypad with their attach category, "plate-mod-kb" makes a plain
// named node, and the panel types carry only a key and a system kind (the tests call the
// builders directly). The types are put in front of the registry for the life of the
// fixture and the registry is restored afterwards.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/modules.hpp"
#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "panel_catalogue/accessory_builders.hpp"
#include "panel_catalogue/panel_builders.hpp"
#include "panels/accessory_wizards.hpp"
#include "panels/panel_wizards.hpp"
#include "program/program_install.hpp"

namespace builders_test {

using plant::vertex_handle_t;
namespace ti = doc::typeinfo;

// A panel type known by its key and its system kind bits.
template <const wchar_t* KEY, std::uint32_t KIND>
class panel_type_t : public doc::device_type_info_t {
public:
    static panel_type_t& instance()
    {
        static panel_type_t type;
        return type;
    }
    std::wstring get_type_key() const override { return KEY; }
    doc::system_kind_t get_system_kind() const override
    {
        doc::system_kind_t kind;
        for (unsigned bit = 0; bit < 32; ++bit)
            if (KIND & (1u << bit))
                kind.set(bit);
        return kind;
    }
};

// A keypad or button-module type that builds through build_keypad.
template <const wchar_t* KEY, plant::category_t ATTACH>
class keypad_type_t : public doc::device_type_info_t {
public:
    static doc::device_type_info_t* instance()
    {
        static keypad_type_t type;
        return &type;
    }
    std::wstring get_type_key() const override { return KEY; }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        return plant::build_keypad(document, *this, init, ATTACH);
    }
};

inline constexpr wchar_t keypad_module_key[] = L"plate-mod-kb";

// A module that is a plain named node.
class plain_module_type_t : public doc::device_type_info_t {
public:
    static doc::device_type_info_t* instance()
    {
        static plain_module_type_t type;
        return &type;
    }
    std::wstring get_type_key() const override { return keypad_module_key; }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        last_value = init.value;
        return document.add_vertex(boost::make_shared<plant::node_named_t>(init.name, this));
    }
    // The number of the last creation record.
    static inline int last_value = -1;
};

inline constexpr std::uint32_t ip_kind = doc::system_kind_ip | doc::system_kind_plim;

// Puts the fixture's module types in front of the registry; restores it when it ends.
class builders_registry_t {
public:
    builders_registry_t() : saved_(doc::device_type_registry())
    {
        program::install_program_up_to<"panel_catalogue">();
        const std::vector<doc::device_type_entry_t> entries = {
            {ti::keyboard, &keypad_type_t<ti::keyboard, plant::module_buttons_e>::instance},
            {ti::module_glm4, &keypad_type_t<ti::module_glm4, plant::module_glm4_e>::instance},
            {ti::module_glm8, &keypad_type_t<ti::module_glm8, plant::module_glm8_e>::instance},
            {ti::module_hrn2, &keypad_type_t<ti::module_hrn2, plant::module_hrn2_e>::instance},
            {keypad_module_key, &plain_module_type_t::instance},
        };
        auto& registry = doc::device_type_registry();
        registry.insert(registry.begin(), entries.begin(), entries.end());
    }
    ~builders_registry_t() { doc::device_type_registry() = saved_; }
    builders_registry_t(const builders_registry_t&) = delete;
    builders_registry_t& operator=(const builders_registry_t&) = delete;

private:
    std::vector<doc::device_type_entry_t> saved_;
};

// A document whose offered types list "block_ossel" or not.
class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t with_ossel[] = {
            {ti::plate_ip_a, 0, false}, {L"block_ossel", 0, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t without_ossel[] = {{ti::plate_ip_a, 0, false}, {nullptr, 0, false}};
        return offers_ossel_ ? with_ossel : without_ossel;
    }

    bool offers_ossel_ = false;
};

struct builders_fixture_t {
    plant::plant_t& graph() { return document.plant_; }

    doc::node_init_t record(const std::wstring& name, const std::wstring& identifier = L"", int value = 0)
    {
        doc::node_init_t init;
        init.name = name;
        init.identifier = identifier;
        init.value = value;
        return init;
    }
    // A plain node owning one pad of the category (a place to attach a new node).
    vertex_handle_t parent_with_pad(plant::category_t category, vertex_handle_t* pad_out = nullptr)
    {
        vertex_handle_t parent = document.add_vertex(boost::make_shared<plant::node_named_t>(L"Parent", nullptr));
        vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, 64));
        document.add_edge(parent, pad, 0, plant::own_pad_color_e);
        if (pad_out)
            *pad_out = pad;
        return parent;
    }
    void attach(vertex_handle_t pad, vertex_handle_t node) { document.add_edge(pad, node, 0, plant::attach_color_e); }
    // The owner's pad of the category, made (with that degree) when the owner has none.
    vertex_handle_t own_pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 64)
    {
        vertex_handle_t pad = graph().find_pad(owner, category);
        if (!pad) {
            pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
            document.add_edge(owner, pad, 0, plant::own_pad_color_e);
        }
        return pad;
    }
    // Adds the node and attaches it at the owner's pad of the category.
    vertex_handle_t hang(vertex_handle_t owner, plant::category_t category, boost::shared_ptr<plant::vertex_data_t> node,
                         std::uint32_t degree = 64)
    {
        const vertex_handle_t v = document.add_vertex(std::move(node));
        attach(own_pad(owner, category, degree), v);
        return v;
    }
    void commit() { document.end_transaction(document, true, true); }

    // The vertex's own pads in edge order, "category:degree" each, and the modules on them
    // in brackets ("[key mN]" for a keypad of model N), separated by blanks.
    std::string pads_text(vertex_handle_t vertex)
    {
        std::ostringstream out;
        for (plant::child_iterator_t<plant::pad_t> it(graph(), vertex); !it.at_end(); ++it) {
            const plant::pad_t& pad = *it.typed_target();
            out << (out.tellp() > 0 ? " " : "") << pad.category_ << ':' << pad.degree_;
            for (plant::child_iterator_t<plant::node_named_t> module(graph(), it.target()); !module.at_end();
                 ++module) {
                const plant::node_named_t& node = *module.typed_target();
                out << '[' << to_utf8(node.type_name_);
                if (auto* keypad = dynamic_cast<const plant::node_keyboard_t*>(&node))
                    out << " m" << keypad->model_;
                out << ']';
            }
        }
        return out.str();
    }
    // The categories of the node's attach set, lowest first.
    std::vector<int> attach_categories(vertex_handle_t vertex)
    {
        std::vector<int> out;
        const plant::category_mask_t mask = graph().data(vertex).attach_categories();
        for (unsigned c = 0; c < plant::category_mask_t::bit_count; ++c)
            if (mask.test(c))
                out.push_back(static_cast<int>(c));
        return out;
    }
    // Every edge of the document's plant carries extra value 0 (the builders' edges).
    bool every_extra_is_zero()
    {
        for (auto [it, end] = boost::edges(graph().graph()); it != end; ++it)
            if (graph().graph()[*it].extra != 0)
                return false;
        return true;
    }

    builders_registry_t registry;
    document_t document;
};

} // namespace builders_test
