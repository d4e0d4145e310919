#pragma once
// What the tests of the IP wizards and receiver limits share: the layers installed as the
// program installs them (up to the IP catalogue), a new plant of one of the four IP kinds
// with the drop handlers its palette registers, drops performed as the devices view
// performs them (one action: the wizard, then the address allocation from the target), and
// readers of the plant.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addressing/allocation.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/graph_queries.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "core/wizard_proposals.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip_catalogue/install.hpp"
#include "support/plant_text.hpp"
#include "views/device_commands.hpp"

namespace ip_wizard_test {

using gui::headless::window_t;
using plant::vertex_handle_t;
using plant::vertex_list_t;
using names_t = std::vector<std::wstring>;

enum class kind_e { lan, kit, wan, serverless };

inline doc::document_t* make_ip_document(kind_e kind)
{
    switch (kind) {
    case kind_e::lan:
        return doc::make_document_ossel(false);
    case kind_e::kit:
        return doc::make_document_ossel_kit(false);
    case kind_e::wan:
        return doc::make_document_wan(false);
    default:
        return doc::make_document_plate_serverless(false);
    }
}

struct catalogue_layers_t : ip_test::layers_t {
    catalogue_layers_t() { plant::install_ip_catalogue(); }
};

struct ip_wizard_fixture_t : ::testing::Test {
    catalogue_layers_t layers;
    gui::headless::environment_t env;
    std::unique_ptr<doc::document_t> document;
    plant::tree_walk_categories_t walker{plant::tree_categories()};

    // A new plant of the kind, its handlers registered as its palette registers them; the
    // wizards propose from their start again, as after File > New.
    void open(kind_e kind)
    {
        doc::restart_wizard_proposals();
        document.reset(make_ip_document(kind));
        ASSERT_TRUE(document);
        register_handlers();
    }
    void register_handlers()
    {
        if (const doc::device_type_ref_t* table = document->get_device_types())
            for (; table->key; ++table) {
                doc::device_type_factory_t factory = nullptr;
                if (!doc::find_device_type(table->key, factory) || !factory || doc::find_registered_handler(*document, table->key))
                    continue;
                std::unique_ptr<doc::dragndrop_handler_t> handler(factory()->make_dragndrop_handler(*document));
                if (handler)
                    document->add_typeinfo(table->key, std::make_shared<doc::dragndrop_record_t>(std::move(handler)));
            }
    }

    plant::plant_t& graph() { return document->plant_; }
    // Ends what the test built by hand as an undo step of its own, so that the next action
    // (and its undo) covers that action alone.
    void settle()
    {
        if (document->has_open_transaction())
            document->end_transaction(*document, true, false);
    }
    vertex_handle_t root() { return plant::find_root_node(graph()); }

    doc::dragndrop_handler_t* handler(const std::wstring& key)
    {
        return dynamic_cast<doc::dragndrop_handler_t*>(doc::find_registered_handler(*document, key));
    }

    // Drops the key on the target as the devices view does; the script plays the page
    // (and must end it), none for a page-less wizard. False when the action failed (its
    // message is among env.messages()).
    bool drop(const std::wstring& key, vertex_handle_t target, std::function<void(window_t&)> script = nullptr)
    {
        if (script)
            env.on_modal(std::move(script));
        settle();
        doc::devices_view_context_t context;
        context.document = document.get();
        context.walker = &walker;
        document->clear_added_vertices();
        doc::dragndrop_handler_t* h = handler(key);
        EXPECT_TRUE(h) << "no handler for key";
        const bool done = doc::drop_device_type(context, h, target);
        document->clear_added_vertices();
        return done;
    }

    // Runs the address allocation from the start vertex as one action (as after a paste).
    void allocate_from(vertex_handle_t start)
    {
        settle();
        doc::transaction_t action(*document);
        plant::addresses::allocate_addresses(*document, walker, start);
    }

    vertex_list_t children(vertex_handle_t v) { return plant::get_child_nodes(graph(), v, plant::tree_categories()); }
    vertex_list_t children_of_type(vertex_handle_t v, const std::wstring& key)
    {
        vertex_list_t out;
        for (vertex_handle_t c : children(v))
            if (plant::get_type_key(graph(), c) == key)
                out.push_back(c);
        return out;
    }
    vertex_list_t all_of_type(const std::wstring& key)
    {
        vertex_list_t out;
        doc::find_vertices_of_type(*document, key, out);
        return out;
    }
    names_t names(const vertex_list_t& vertices)
    {
        names_t out;
        for (vertex_handle_t v : vertices)
            out.push_back(plant::get_node_name(graph(), v));
        return out;
    }
    std::wstring key_of(vertex_handle_t v) { return plant::get_type_key(graph(), v); }
    std::wstring saved() { return test::plant_text_but_id_counter(graph()); }
    // The plant as vertex ids with their content and links, apart from the order of the
    // vertices (undoing a deletion appends the vertex again).
    std::map<std::uint32_t, std::wstring> structure()
    {
        std::map<std::uint32_t, std::wstring> out;
        const plant::plant_t& p = graph();
        plant::for_each_vertex(p, [&](vertex_handle_t v) {
            const plant::vertex_data_t& data = p.data(v);
            std::wstring text = std::to_wstring(data.type()) + L" " + data.get_name() + L" " +
                                std::to_wstring(data.category()) + L"/" + std::to_wstring(data.degree()) + L" @" +
                                std::to_wstring(plant::get_vertex_address(p, v));
            std::vector<std::pair<std::uint32_t, int>> links;
            for (auto [it, end] = p.incident_edges(v); it != end; ++it)
                links.emplace_back(p.get_vertex_id(p.far_end(*it)), p.edge_color(*it));
            std::sort(links.begin(), links.end());
            for (auto [id, colour] : links)
                text += L" " + std::to_wstring(id) + L":" + std::to_wstring(colour);
            out[p.get_vertex_id(v)] = text;
        });
        return out;
    }
    names_t messages()
    {
        names_t out;
        for (const auto& m : env.messages())
            out.push_back(m.text);
        return out;
    }
    void undo() { document->undo(*document); }
};

// Plays an OK on the page after the script.
inline std::function<void(window_t&)> then_ok(std::function<void(window_t&)> script)
{
    return [script](window_t& w) {
        if (script)
            script(w);
        w.button(L"Ok").click();
    };
}

} // namespace ip_wizard_test
