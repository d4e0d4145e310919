#pragma once
// Small plants of I/O modules built directly (nodes of the I/O classes under keyed types, as
// the registered types make them), and the values a programming helper sent, as text.
#include <cstdio>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/prog_value.hpp"
#include "programming/fake_helper.hpp"
#include "support/keyed_type.hpp"

namespace io_test {

using plant::vertex_handle_t;

inline constexpr wchar_t tsn08_key[] = L"module-tsn08";
inline constexpr wchar_t jw16e_key[] = L"module-ojw16e";
inline constexpr wchar_t gresk3_key[] = L"plimgresk3";
inline constexpr wchar_t outputs_key[] = L"gresk3outputs";
inline constexpr wchar_t inputs_key[] = L"gresk3inputs";
inline constexpr wchar_t relay_key[] = L"relay";
inline constexpr wchar_t input_key[] = L"digitalinput";
inline constexpr wchar_t ip_panel_key[] = L"plate_ip_a";
inline constexpr wchar_t pavro_key[] = L"plate-pavroa";
inline constexpr wchar_t block_key[] = L"block_plim";
inline constexpr wchar_t aux_event_key[] = L"relayevent";

class io_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Plim plant"; }
};

template <class Document = io_document_t>
struct io_plant_t {
    io_plant_t()
    {
        root = graph().add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Plim plant")));
        root_pad = pad(root, plant::plimplant_e, 64);
        // A Plim block at 0x000100: the modules hang on its pad.
        auto node = boost::make_shared<plant::node_physical_t>(L"Block", test::keyed_type<block_key>(), L"00B10C");
        node->set_address(0x000100);
        block = graph().add_vertex(node);
        attach(root_pad, block);
        block_pad = pad(block, plant::plimplate_e, 64);
    }

    plant::plant_t& graph() { return document.plant_; }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 1)
    {
        const vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    vertex_handle_t numbered_pad(vertex_handle_t owner, std::uint32_t number)
    {
        const vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_numbered_t>(plant::numbered_e, 1, number));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(vertex_handle_t pad, vertex_handle_t v) { graph().add_edge(pad, v, 0, plant::attach_color_e); }
    template <class Node>
    Node& at(vertex_handle_t v) { return dynamic_cast<Node&>(graph().data(v)); }

    template <const wchar_t* KEY>
    vertex_handle_t addressable(const std::wstring& name, std::uint32_t address, vertex_handle_t on_pad)
    {
        auto node = boost::make_shared<plant::node_addressable_t>(name, test::keyed_type<KEY>());
        node->set_address(address);
        const vertex_handle_t v = graph().add_vertex(node);
        attach(on_pad, v);
        return v;
    }
    vertex_handle_t group(const wchar_t* name, doc::device_type_info_t* type, vertex_handle_t on_pad)
    {
        const vertex_handle_t v = graph().add_vertex(boost::make_shared<plant::node_named_t>(name, type));
        attach(on_pad, v);
        return v;
    }
    vertex_handle_t relay(vertex_handle_t on_pad, std::uint32_t number, std::uint32_t time = 1, std::uint32_t publish = 0)
    {
        auto node = boost::make_shared<plant::node_relay_t>(std::to_wstring(number), test::keyed_type<relay_key>());
        node->address_ = number;
        node->time_ = time;
        node->publish_ = publish;
        const vertex_handle_t v = graph().add_vertex(node);
        attach(on_pad, v);
        pad(v, plant::plimevent_e, 64);
        return v;
    }
    vertex_handle_t input(vertex_handle_t on_pad, std::uint32_t number, std::uint32_t publish = 0)
    {
        auto node = boost::make_shared<plant::node_input_t>(std::to_wstring(number), test::keyed_type<input_key>());
        node->input_ = number;
        node->publish_ = publish;
        const vertex_handle_t v = graph().add_vertex(node);
        attach(on_pad, v);
        return v;
    }
    // An intercom event (its entry: the code as value) on the relay's event pad.
    vertex_handle_t intercom_event(vertex_handle_t relay_vertex, std::uint32_t code)
    {
        auto node = boost::make_shared<plant::node_relay_event_intercom_t>(L"Event", test::keyed_type<aux_event_key>(), code);
        const vertex_handle_t v = graph().add_vertex(node);
        attach(graph().find_pad(relay_vertex, plant::plimevent_e), v);
        pad(v, plant::plimevent_target_e, 1);
        return v;
    }
    // An input event on the relay, linked to the input.
    vertex_handle_t input_event(vertex_handle_t relay_vertex, vertex_handle_t input_vertex)
    {
        auto node = boost::make_shared<plant::node_relay_event_input_t>(L"Input event", test::keyed_type<aux_event_key>(), 34);
        const vertex_handle_t v = graph().add_vertex(node);
        attach(graph().find_pad(relay_vertex, plant::plimevent_e), v);
        graph().add_edge(pad(v, plant::plimevent_target_e, 1), input_vertex, 0, plant::attach_color_e);
        return v;
    }

    // A module with its outputs on numbered pad 0 (relays on numbered pads 0..) and its inputs
    // on numbered pad 1 (inputs on numbered pads 0..), as the module types build them.
    struct io_groups_t {
        vertex_handle_t outputs = nullptr, inputs = nullptr;
        std::vector<vertex_handle_t> output_pads, input_pads;
    };
    io_groups_t groups(vertex_handle_t module, std::size_t relays, std::size_t inputs)
    {
        io_groups_t g;
        g.outputs = group(L"Outputs", test::keyed_type<outputs_key>(), numbered_pad(module, 0));
        g.inputs = group(L"Inputs", test::keyed_type<inputs_key>(), numbered_pad(module, 1));
        for (std::size_t i = 0; i < relays; ++i)
            g.output_pads.push_back(numbered_pad(g.outputs, static_cast<std::uint32_t>(i)));
        for (std::size_t i = 0; i < inputs; ++i)
            g.input_pads.push_back(numbered_pad(g.inputs, static_cast<std::uint32_t>(i)));
        return g;
    }
    vertex_handle_t tsn08(std::uint32_t address, vertex_handle_t on_pad)
    {
        auto node = boost::make_shared<plant::node_module_tsn08_t>(L"TSN08", test::keyed_type<tsn08_key>(), L"0A0B0C");
        node->set_address(address);
        const vertex_handle_t v = graph().add_vertex(node);
        attach(on_pad, v);
        pad(v, plant::access_ctrl_jw16e_e, 4);
        return v;
    }
    vertex_handle_t jw16e(vertex_handle_t tsn08_vertex, const std::wstring& identifier, const std::wstring& name = L"Reader")
    {
        auto node = boost::make_shared<plant::node_module_jw16e_t>(name, test::keyed_type<jw16e_key>());
        node->identifier_ = identifier;
        const vertex_handle_t v = graph().add_vertex(node);
        attach(graph().find_pad(tsn08_vertex, plant::access_ctrl_jw16e_e), v);
        return v;
    }
    vertex_handle_t gresk3(std::uint32_t address, vertex_handle_t on_pad)
    {
        auto node = boost::make_shared<plant::node_gresk3plim_t>(L"Gresk3", test::keyed_type<gresk3_key>(), L"00AB12");
        node->set_address(address);
        const vertex_handle_t v = graph().add_vertex(node);
        attach(on_pad, v);
        return v;
    }

    Document document;
    vertex_handle_t root = nullptr, root_pad = nullptr, block = nullptr, block_pad = nullptr;
};

// "id:hex bytes" per value.
inline std::string value_text(std::uint16_t id, const std::uint8_t* bytes, std::size_t count)
{
    char head[16];
    std::snprintf(head, sizeof head, "%u:", id);
    std::string out = head;
    for (std::size_t i = 0; i < count; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, i == 0 ? "%02x" : " %02x", bytes[i]);
        out += b;
    }
    return out;
}

inline std::vector<std::string> pool_text(const net::prog_pool_t& pool)
{
    std::vector<std::string> out;
    for (const net::prog_value_t& v : pool.values_)
        out.push_back(value_text(v.id(), v.begin(), v.length()));
    return out;
}

// The items of packets sent through a helper (each packet a list of items).
inline std::vector<std::string> items_text(const std::vector<test::bytes_t>& packets)
{
    std::vector<std::string> out;
    for (const test::bytes_t& p : packets)
        for (std::size_t at = 0; at + 3 <= p.size(); at += 3 + p[at + 2])
            out.push_back(value_text(static_cast<std::uint16_t>(p[at] | p[at + 1] << 8), p.data() + at + 3,
                                     std::min<std::size_t>(p[at + 2], p.size() - at - 3)));
    return out;
}

// A TSN08 module at 0x000110 with a jw16e module without identifier (index 0, nothing) and one
// with identifier 1193046 (index 1): two relays, three inputs.
template <class Document = io_document_t>
struct tsn08_plant_t : io_plant_t<Document> {
    using base_t = io_plant_t<Document>;
    using base_t::block_pad;
    tsn08_plant_t()
    {
        module = this->tsn08(0x000110, block_pad);
        this->jw16e(module, L"");
        reader = this->jw16e(module, L"1193046");
        this->template at<plant::node_module_jw16e_t>(reader).set_address(0x000111);
        const auto g = this->groups(reader, 2, 3);
        first = this->relay(g.output_pads[0], 5, 3, 1);
        this->intercom_event(first, 20);
        second = this->relay(g.output_pads[1], 6, 1, 0);
        this->input(g.input_pads[0], 11, 1);
        this->input(g.input_pads[1], 12, 0); // neither published nor linked: 0
        this->input_event(second, this->input(g.input_pads[2], 13, 0));
    }
    vertex_handle_t module = nullptr, reader = nullptr, first = nullptr, second = nullptr;
};

inline const std::vector<std::string> tsn08_golden = {
    "2:54 53 4e 30 38 00",
    "72:01 11 01 00 00 56 34 12",
    "24:00", "9:0b 00 00 00", "57:05 00 00 00", "26:03 00 00 00", "16409:", "25:14 14 00 00 00 ff ff ff ff",
    "24:01", "9:00 00 00 00", "57:00 00 00 00", "26:01 00 00 00", "16409:", "25:22 0d 00 00 00 ff ff ff ff",
    "24:02", "9:0d 00 00 00",
};

// A Gresk3 module at 0x000130: three relays (1 published with an input event), three inputs.
template <class Document = io_document_t>
struct gresk3_plant_t : io_plant_t<Document> {
    using base_t = io_plant_t<Document>;
    using base_t::block_pad;
    gresk3_plant_t()
    {
        module = this->gresk3(0x000130, block_pad);
        const auto g = this->groups(module, 3, 3);
        for (std::uint32_t i = 0; i < 3; ++i) {
            inputs.push_back(this->input(g.input_pads[i], 4 + i, 0));
            relays.push_back(this->relay(g.output_pads[i], 1 + i, 2, i == 0 ? 1 : 0));
            this->input_event(relays.back(), inputs.back());
        }
    }
    vertex_handle_t module = nullptr;
    std::vector<vertex_handle_t> relays, inputs;
};

inline const std::vector<std::string> gresk3_golden = {
    "2:47 72 65 73 6b 33 00",
    "24:00", "9:04 00 00 00", "57:01 00 00 00", "26:02 00 00 00", "16409:", "25:22 04 00 00 00 ff ff ff ff",
    "24:01", "9:05 00 00 00", "57:00 00 00 00", "26:02 00 00 00", "16409:", "25:22 05 00 00 00 ff ff ff ff",
    "24:02", "9:06 00 00 00", "57:00 00 00 00", "26:02 00 00 00", "16409:", "25:22 06 00 00 00 ff ff ff ff",
};

} // namespace io_test
