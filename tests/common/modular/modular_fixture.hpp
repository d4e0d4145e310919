#pragma once
// A document offering the modular types (with the catalogue's and the I/O types they build
// with), helpers that build small plants directly, and a dump of what a node owns: its pads
// in edge order as category/degree with what hangs on each, depth first.
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "modular/modules.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "modular/modular_io_types.hpp"
#include "modular/modular_types.hpp"
#include "support/keyed_type.hpp"
#include "program/program_install.hpp"

namespace modular_test {

using plant::vertex_handle_t;

inline void install_all()
{
    program::install_program_up_to<"modular">();
}

// Offers every registered type, under the given system title.
class document_t : public doc::document_t {
public:
    explicit document_t(std::wstring title = L"Modular test plant") : title_(std::move(title)) {}

    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const std::vector<std::wstring> keys = [] {
            std::vector<std::wstring> out;
            for (const doc::device_type_entry_t& entry : doc::device_type_registry())
                if (std::find(out.begin(), out.end(), entry.key_) == out.end())
                    out.push_back(entry.key_);
            return out;
        }();
        static const std::vector<doc::device_type_ref_t> table = [] {
            std::vector<doc::device_type_ref_t> out;
            out.push_back({L"devroot", 0, false});
            for (const std::wstring& key : keys)
                out.push_back({key.c_str(), 2, false});
            out.push_back({nullptr, 0, false});
            return out;
        }();
        return table.data();
    }

private:
    std::wstring title_;
};

inline constexpr wchar_t target_key[] = L"modular-test-target";

struct plant_builder_t {
    explicit plant_builder_t(std::wstring title = L"Modular test plant") : document(std::move(title)) { install_all(); }

    plant::plant_t& graph() { return document.plant_; }

    vertex_handle_t node(const std::wstring& name = L"Target", vertex_handle_t on_pad = nullptr)
    {
        vertex_handle_t v = graph().add_vertex(boost::make_shared<plant::node_named_t>(name, test::keyed_type<target_key>()));
        if (on_pad)
            attach(on_pad, v);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 1)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(vertex_handle_t pad, vertex_handle_t v) { graph().add_edge(pad, v, 0, plant::attach_color_e); }
    int accepts(const std::wstring& key, vertex_handle_t target)
    {
        std::unique_ptr<doc::dragndrop_handler_t> handler(
            doc::registered_device_type(key).make_dragndrop_handler(document));
        return handler ? handler->accepts(target) : -1;
    }
    // create_node of the registered type with the name and kind.
    vertex_handle_t create(const std::wstring& key, const std::wstring& name = L"N", int kind = 0)
    {
        doc::node_init_t init;
        init.name = name;
        init.value = kind;
        vertex_handle_t vertex = doc::registered_device_type(key).create_node(document, init);
        // One step of its own, apart from what a test does next.
        document.end_transaction(document, true, false);
        return vertex;
    }

    document_t document;
};

// One line per pad the vertex owns ("cat/degree", "#n" for a numbered pad, "key n type t" for
// a key pad), each followed by what hangs on it ("- <type key> '<name>'") and, one level
// deeper, that node's own pads.
inline void dump_owned(const plant::plant_t& plant, vertex_handle_t vertex, int depth, std::wostringstream& out)
{
    const std::wstring indent(static_cast<std::size_t>(depth) * 2, L' ');
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != plant::own_pad_color_e)
            continue;
        vertex_handle_t pad = plant.far_end(*it);
        const plant::vertex_data_t& data = plant.data(pad);
        out << indent << data.category() << L'/' << data.degree();
        if (auto* numbered = dynamic_cast<const plant::pad_numbered_t*>(&data))
            out << L" #" << numbered->number_;
        if (auto* key = dynamic_cast<const plant::pad_plate_key_t*>(&data))
            out << L" key " << key->number_ << L" type " << key->type_;
        out << L'\n';
        for (auto [a, a_end] = plant.incident_edges(pad); a != a_end; ++a) {
            if (plant.edge_color(*a) != plant::attach_color_e)
                continue;
            vertex_handle_t child = plant.far_end(*a);
            const plant::vertex_data_t& node = plant.data(child);
            out << indent << L"- " << doc::vertex_type_key(&node) << L" '" << node.get_name() << L"'\n";
            dump_owned(plant, child, depth + 1, out);
        }
    }
}

inline std::wstring dump_owned(const plant::plant_t& plant, vertex_handle_t vertex)
{
    std::wostringstream out;
    dump_owned(plant, vertex, 0, out);
    return out.str();
}

} // namespace modular_test
