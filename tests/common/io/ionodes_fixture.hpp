#pragma once
// What the tests of the I/O nodes, walks and rules share: the layers installed up to the I/O
// layer (their hooks restored afterwards), small plants laid out directly in a document, and
// the values of a programming pool as (id, bytes) pairs.
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/document_file.hpp"
#include "core/node_services.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/prog_value.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "support/restore.hpp"
#include "program/program_install.hpp"

namespace ionodes_test {

using plant::vertex_handle_t;
using bytes_t = std::vector<std::uint8_t>;
using values_t = std::vector<std::pair<std::uint16_t, bytes_t>>;

struct layers_t {
    layers_t()
    {
        program::install_program_up_to<"io">();
    }
    ~layers_t() { plant::set_gresk_rule_builder({}); }
    test::restore_t<plant::node_services_t> saved{plant::node_services()};
    test::restore_t<plant::catalogue_services_t> catalogue{plant::catalogue_services()};
    test::restore_t<plant::pool_contributors_t> saved_contributors{plant::pool_contributors()};
    test::restore_t<doc::document_file_services_t> files{doc::document_file_services()};
};

inline values_t values_of(const net::prog_pool_t& pool)
{
    values_t out;
    for (const net::prog_value_t& v : pool.values_)
        out.emplace_back(v.id(), bytes_t(v.begin(), v.end()));
    return out;
}

// Lays out I/O plants in a document's plant (no commands).
struct io_builder_t : test::doc_builder_t {
    using test::doc_builder_t::doc_builder_t;

    template <class Node, class... Args>
    vertex_handle_t add(Args&&... args)
    {
        return plant.add_vertex(boost::make_shared<Node>(std::forward<Args>(args)...));
    }
    // An addressable node at the address, hung on `pad` when given.
    vertex_handle_t addressable(const std::wstring& name, std::uint32_t address, vertex_handle_t pad = nullptr)
    {
        auto node = boost::make_shared<plant::node_addressable_t>(name, nullptr);
        node->set_address(address);
        vertex_handle_t v = plant.add_vertex(node);
        if (pad)
            attach(v, pad);
        return v;
    }
    // An address pad of `source` starting at `start` over level + block bits.
    vertex_handle_t address_pad(vertex_handle_t source, std::uint32_t start, std::uint32_t level_bits,
                                std::uint32_t block_bits = 0)
    {
        auto pad = boost::make_shared<plant::pad_address_t>(block_bits, level_bits, 0u);
        pad->start_ = start;
        vertex_handle_t p = plant.add_vertex(pad);
        plant.add_edge(source, p, 0, plant::own_pad_color_e);
        return p;
    }
    // A relay hung on `pad`; its event pad (category 27) in `events`.
    vertex_handle_t relay(vertex_handle_t pad, vertex_handle_t* events)
    {
        vertex_handle_t r = add<plant::node_relay_t>(L"1", nullptr);
        attach(r, pad);
        *events = this->pad(r, plant::plimevent_e);
        return r;
    }
    // An event of the class with the code on the relay's event pad, `source` (when given) on
    // its own event-target pad (category 28).
    template <class Event>
    vertex_handle_t event(vertex_handle_t events, std::uint32_t code, vertex_handle_t source = nullptr)
    {
        vertex_handle_t e = add<Event>(L"event", nullptr, code);
        attach(e, events);
        vertex_handle_t target = pad(e, plant::plimevent_target_e);
        if (source)
            attach(source, target);
        return e;
    }
    // An input with the number hung on `pad`.
    vertex_handle_t input(vertex_handle_t pad, std::uint32_t number)
    {
        auto node = boost::make_shared<plant::node_input_t>(L"i", nullptr);
        node->input_ = number;
        vertex_handle_t v = plant.add_vertex(node);
        attach(v, pad);
        return v;
    }
};

} // namespace ionodes_test
