#pragma once
// What the tests of the I/O types, their creation and the relay-event sources share: the
// layers installed up to the I/O layer, a document offering every registered type, plants
// built directly from nodes of the registered types, and the dump of what a node owns.
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/modular/modular_fixture.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "program/program_install.hpp"

namespace io_test {

using plant::vertex_handle_t;

inline void install_layers()
{
    program::install_program_up_to<"io">();
}

inline doc::device_type_info_t& type(const std::wstring& key) { return doc::registered_device_type(key); }

struct installed_t {
    installed_t() { install_layers(); }
};

struct fixture_t : installed_t {
    plant::plant_t& graph() { return document.plant_; }

    // A plain named node of the registered type, hung on the pad when one is given (no command).
    vertex_handle_t node(const std::wstring& key, const std::wstring& name, vertex_handle_t on_pad = nullptr)
    {
        vertex_handle_t v = graph().add_vertex(boost::make_shared<plant::node_named_t>(name, &type(key)));
        if (on_pad)
            attach(v, on_pad);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 64)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(vertex_handle_t child, vertex_handle_t pad) { graph().add_edge(pad, child, 0, plant::attach_color_e); }
    // A node with one tree pad (category 3) on which its children hang.
    vertex_handle_t branch(const std::wstring& key, const std::wstring& name, vertex_handle_t on_pad = nullptr)
    {
        vertex_handle_t v = node(key, name, on_pad);
        pad(v, plant::plimplate_e);
        return v;
    }
    // The tree pad of a node made by branch().
    vertex_handle_t below(vertex_handle_t owner) { return graph().find_pad(owner, plant::plimplate_e); }

    // create_node of the registered type, closed as one undo step of its own.
    vertex_handle_t create(const std::wstring& key, const std::wstring& name = L"N", int value = 0,
                           const std::wstring& identifier = L"")
    {
        doc::node_init_t init;
        init.name = name;
        init.value = value;
        init.identifier = identifier;
        vertex_handle_t vertex = type(key).create_node(document, init);
        document.end_transaction(document, true, false);
        return vertex;
    }
    // The pad category through which the type's drop handler takes the target; -1 without a
    // handler.
    int accepts(const std::wstring& key, vertex_handle_t target)
    {
        std::unique_ptr<doc::dragndrop_handler_t> handler(type(key).make_dragndrop_handler(document));
        return handler ? handler->accepts(target) : -1;
    }
    // "<type key> '<name>'" of what hangs on the pad (colour 0), in edge order.
    std::vector<std::wstring> attached(vertex_handle_t pad)
    {
        std::vector<std::wstring> out;
        for (auto [it, end] = graph().incident_edges(pad); it != end; ++it)
            if (graph().edge_color(*it) == plant::attach_color_e) {
                const plant::vertex_data_t& data = graph().data(graph().far_end(*it));
                out.push_back(doc::vertex_type_key(&data) + L" '" + data.get_name() + L"'");
            }
        return out;
    }
    std::wstring name(vertex_handle_t v) { return graph().data(v).get_name(); }
    std::wstring dump(vertex_handle_t v) { return modular_test::dump_owned(graph(), v); }

    modular_test::document_t document{L"I/O test plant"};
};

} // namespace io_test
