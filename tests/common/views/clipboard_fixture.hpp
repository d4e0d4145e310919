#pragma once
// Plants for the clipboard and drop commands of the devices view: a root ("devroot") with
// address pads, blocks with address pads of their own, and devices (physical nodes that take
// an address) hung on them through containment pads; registered device types, so that a
// copy read back from its text finds its type again; a document offering those types; an
// in-memory clipboard installed for the fixture's life.
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/addressing/address_plant_generator.hpp"
#include "common/core/doc_fixture.hpp"
#include "base/assert.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant_archive.hpp"
#include "core/serialize_instances.hpp"
#include "devtypes/io_nodes.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/dragndrop.hpp"
#include "gui/clipboard.hpp"
#include "views/device_commands.hpp"

namespace clipboard_test {

using plant::vertex_handle_t;

// A registered type creating physical devices that hang on containment pads and take an
// address; `fail` makes create_node throw (1: a document error, 2: another exception, 3: a
// failed internal check).
template <const wchar_t* KEY, int FAIL = 0>
class device_type_t : public doc::device_type_info_t {
public:
    static doc::device_type_info_t* instance()
    {
        static device_type_t type;
        return &type;
    }
    std::wstring get_type_key() const override { return KEY; }
    std::wstring get_display_name() const override { return KEY; }
    doc::build_wizard_t* make_build_wizard() override { return new doc::build_wizard_t(); }
    doc::dragndrop_handler_t* make_dragndrop_handler(doc::document_t& document) override
    {
        return new doc::dragndrop_handler_add_t(&document, this, plant::make_mask({plant::ipplant_e}));
    }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        auto data = boost::make_shared<plant::node_gresk3plim_t>(init.name, this, L"");
        data->add_attach_category(plant::ipplant_e);
        data->add_attach_category(plant::address_alloc_e);
        vertex_handle_t made = document.add_vertex(data);
        if (FAIL == 1)
            doc::throw_document_exception(L"This device cannot be made here");
        if (FAIL == 2)
            throw std::runtime_error("wizard broke");
        if (FAIL == 3)
            stdext::assertion_failed("graph_[vertex]->type() == node_e");
        return made;
    }
};

inline constexpr wchar_t root_key[] = L"devroot";
inline constexpr wchar_t block_key[] = L"block";
inline constexpr wchar_t device_key[] = L"device";
inline constexpr wchar_t ios_key[] = L"generic-ios";
inline constexpr wchar_t refused_key[] = L"test-clip-refused";
inline constexpr wchar_t broken_key[] = L"test-clip-broken";
inline constexpr wchar_t foreign_key[] = L"test-clip-foreign";
inline constexpr wchar_t checked_key[] = L"test-clip-checked";

// "devroot" is registered by the views test fixture (views_fixture.cpp).
inline doc::device_type_registrar_t register_block{block_key, &device_type_t<block_key>::instance};
inline doc::device_type_registrar_t register_device{device_key, &device_type_t<device_key>::instance};
inline doc::device_type_registrar_t register_ios{ios_key, &device_type_t<ios_key>::instance};
inline doc::device_type_registrar_t register_refused{refused_key, &device_type_t<refused_key, 1>::instance};
inline doc::device_type_registrar_t register_broken{broken_key, &device_type_t<broken_key, 2>::instance};
inline doc::device_type_registrar_t register_foreign{foreign_key, &device_type_t<foreign_key>::instance};
inline doc::device_type_registrar_t register_checked{checked_key, &device_type_t<checked_key, 3>::instance};

// Offers every type above but the foreign one.
class clip_document_t : public test::test_document_t {
public:
    clip_document_t()
    {
        static const doc::device_type_ref_t types[] = {
            {root_key, 0, false}, {block_key, 1, false}, {device_key, 1, false}, {ios_key, 1, false}, {refused_key, 1, false}, {broken_key, 1, false}, {checked_key, 1, false}, {nullptr, 0, false}};
        table_ = types;
    }
};

// A plant: root with (8, 8), (4, 4), (0, 4) address pads; blocks and devices below.
struct clip_plant_t {
    clip_plant_t() : build(document)
    {
        build.root_pads(0);
    }

    vertex_handle_t block(vertex_handle_t parent, const std::wstring& name)
    {
        vertex_handle_t b = build.block(parent, 0, name);
        document.plant_.data(b).add_attach_category(plant::ipplant_e);
        return b;
    }
    vertex_handle_t device(vertex_handle_t parent, const std::wstring& name, const std::wstring& identifier = L"",
                           const std::wstring& key = device_key)
    {
        auto data = boost::make_shared<plant::node_gresk3plim_t>(name, nullptr, identifier);
        data->type_name_ = key;
        data->edited_ = false;
        data->add_attach_category(plant::address_alloc_e);
        data->add_attach_category(plant::ipplant_e);
        vertex_handle_t d = document.plant_.add_vertex(data);
        document.plant_.add_edge(build.tree_pad(parent), d, 0, plant::attach_color_e);
        return d;
    }

    plant::plant_t& plant() { return document.plant_; }

    clip_document_t document;
    test::address_plant_t build;
};

// The plant's text archive: equal texts, equal plants (ids, data, edges in order). Plain
// named nodes (the root and the blocks here) are registered with the archive.
inline std::string plant_text(const plant::plant_t& plant)
{
    plant::prepare_archives();
    std::wostringstream out;
    {
        boost::archive::text_woarchive archive(out);
        archive.register_type<plant::node_named_t>();
        archive << plant;
    }
    return to_utf8(out.str());
}

// The nodes of the plant whose name is `name`.
inline std::vector<vertex_handle_t> named(const plant::plant_t& plant, const std::wstring& name)
{
    std::vector<vertex_handle_t> out;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        if (plant.data(v).type() == plant::node_e && plant.data(v).get_name() == name)
            out.push_back(v);
    });
    return out;
}

inline std::uint32_t address_of(const plant::plant_t& plant, vertex_handle_t v)
{
    return dynamic_cast<const plant::node_addressable_t&>(plant.data(v)).get_address();
}

// The addresses of every addressable node; false when one is given twice (0 aside).
inline bool addresses_unique(const plant::plant_t& plant)
{
    std::set<std::uint32_t> seen;
    bool unique = true;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        if (auto* node = dynamic_cast<const plant::node_addressable_t*>(&plant.data(v)))
            if (node->get_address() != 0 && !seen.insert(node->get_address()).second)
                unique = false;
    });
    return unique;
}

// The command context of a view over the document, recording status messages.
struct view_t {
    explicit view_t(doc::document_t& document)
    {
        context.document = &document;
        context.walker = &walker;
        context.status = [this](const std::wstring& text) { statuses.push_back(text); };
        context.reset_highlighting = [this] { ++highlight_resets; };
    }

    plant::tree_walk_categories_t walker{plant::tree_categories()};
    doc::devices_view_context_t context;
    std::vector<std::wstring> statuses;
    int highlight_resets = 0;
};

// An in-memory clipboard for the scope.
struct clipboard_scope_t {
    clipboard_scope_t() : clipboard(std::make_shared<gui::memory_clipboard_t>())
    {
        previous = gui::set_clipboard_port(clipboard);
    }
    ~clipboard_scope_t() { gui::set_clipboard_port(previous); }

    std::shared_ptr<gui::memory_clipboard_t> clipboard;
    std::shared_ptr<gui::clipboard_port_t> previous;
};

} // namespace clipboard_test
