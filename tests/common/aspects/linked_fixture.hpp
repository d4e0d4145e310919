#pragma once
// A document and a plant builder for the tests of the link choosers, the link and
// linked-plate walks and the pages that use them. Device types are registered under the
// keys the code under test looks for; nodes take their type from the registry, so that a
// type another part of the program registers under the same key is used consistently.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"

namespace linked_test {

template <const wchar_t* KEY, int KIND>
class type_t : public doc::type_helper_t<type_t<KEY, KIND>, KEY> {
public:
    type_t() : doc::type_helper_t<type_t<KEY, KIND>, KEY>(descriptor()) {}
    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"test.ico", KEY, L"", L"", 0};
        return record;
    }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(static_cast<doc::system_kind_e>(KIND)); }
};

// The arguments after the kind are the capabilities the type declares, as its family does.
#define LINKED_TEST_TYPE(name, key, kind, ...) \
    inline constexpr wchar_t name[] = key; \
    inline doc::device_type_registrar_t register_##name{name, &type_t<name, doc::kind>::create_instance, {__VA_ARGS__}};

LINKED_TEST_TYPE(devroot_key, L"devroot", kind_independent_e)
LINKED_TEST_TYPE(input_key, L"digitalinput", kind_independent_e)
LINKED_TEST_TYPE(block_plim_key, L"block_plim", kind_independent_e)
LINKED_TEST_TYPE(block_tarn_key, L"block_tarn", kind_independent_e)
LINKED_TEST_TYPE(block_ossel_key, L"block_ossel", kind_independent_e)
LINKED_TEST_TYPE(gresk2relay_key, L"gresk2relay", kind_independent_e)
LINKED_TEST_TYPE(plimgresk3_key, L"plimgresk3", kind_independent_e)
LINKED_TEST_TYPE(gresk3inputs_key, L"gresk3inputs", kind_independent_e)
LINKED_TEST_TYPE(pavrov_key, L"plate-pavrov", kind_independent_e, doc::capability_e::latch_panel, doc::capability_e::pavro_panel)
LINKED_TEST_TYPE(pavroa_key, L"plate-pavroa", kind_independent_e, doc::capability_e::latch_panel, doc::capability_e::pavro_panel)
LINKED_TEST_TYPE(pavrov_plus_key, L"plate-pavrov-plus", kind_independent_e, doc::capability_e::latch_panel, doc::capability_e::pavro_panel)
LINKED_TEST_TYPE(modra_lite_key, L"plate-modra-lite", kind_independent_e)
LINKED_TEST_TYPE(na_can_key, L"plate-na-can", kind_independent_e)
LINKED_TEST_TYPE(can_rfid_key, L"plate-can-rfid", kind_independent_e)
LINKED_TEST_TYPE(ojw16e_key, L"module-ojw16e", kind_independent_e)
LINKED_TEST_TYPE(tsn08_key, L"module-tsn08", kind_independent_e)
LINKED_TEST_TYPE(plate_ip_key, L"plate_ip_a", kind_independent_e)
LINKED_TEST_TYPE(kelvane_key, L"plate-kelvane", kind_independent_e)
// Keys of the tests alone: a plain node, a bus device (a system device) and an IP device.
LINKED_TEST_TYPE(plain_key, L"test-linked-plain", kind_independent_e)
LINKED_TEST_TYPE(bus_key, L"test-linked-bus", kind_plim_e)
LINKED_TEST_TYPE(ip_key, L"test-linked-ip", kind_ip_e)

#undef LINKED_TEST_TYPE

// The type registered under the key (the first registration).
inline doc::device_type_info_t* registered(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    std::wstring title_ = L"Linked test plant";
};

// Builds plants in a document directly (no commands, nothing to undo).
struct plant_t {
    plant::plant_t& graph() { return document.plant_; }

    // A node of the registered type of that key, hung on the pad when one is given.
    plant::vertex_handle_t node(const std::wstring& key, const std::wstring& name, plant::vertex_handle_t on_pad = nullptr)
    {
        return add(boost::make_shared<plant::node_named_t>(name, registered(key)), on_pad);
    }
    template <class Data>
    plant::vertex_handle_t add(boost::shared_ptr<Data> data, plant::vertex_handle_t on_pad = nullptr)
    {
        plant::vertex_handle_t v = graph().add_vertex(data);
        if (on_pad)
            attach(v, on_pad);
        return v;
    }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 64)
    {
        plant::vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(plant::vertex_handle_t child, plant::vertex_handle_t pad, std::int32_t color = plant::attach_color_e)
    {
        graph().add_edge(pad, child, 0, color);
    }
    // A node with one tree pad (category 3) on which its children hang; returns the node.
    plant::vertex_handle_t branch(const std::wstring& key, const std::wstring& name, plant::vertex_handle_t on_pad = nullptr)
    {
        plant::vertex_handle_t v = node(key, name, on_pad);
        pads_[v] = pad(v, plant::plimplate_e);
        return v;
    }
    // The tree pad of a node made by branch().
    plant::vertex_handle_t below(plant::vertex_handle_t branch_node) { return pads_.at(branch_node); }
    std::wstring name(plant::vertex_handle_t v) { return graph().data(v).get_name(); }
    // "name/colour" of every vertex attached to the pad (its owner's edge left out).
    std::vector<std::wstring> attachments(plant::vertex_handle_t pad)
    {
        std::vector<std::wstring> out;
        for (auto [it, end] = graph().incident_edges(pad); it != end; ++it)
            if (graph().edge_color(*it) != plant::own_pad_color_e)
                out.push_back(name(graph().far_end(*it)) + L"/" + std::to_wstring(graph().edge_color(*it)));
        return out;
    }
    // The owners of the category-59 pads the node is attached to (colour 0).
    std::vector<std::wstring> linked_plates(plant::vertex_handle_t node)
    {
        std::vector<std::wstring> out;
        for (auto [it, end] = graph().incident_edges(node); it != end; ++it) {
            const plant::vertex_handle_t far = graph().far_end(*it);
            if (graph().edge_color(*it) == plant::attach_color_e && graph().data(far).category() == plant::plate_jw16e_e)
                out.push_back(name(graph().get_pad_owner(far)));
        }
        return out;
    }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }
    std::vector<std::wstring> names(const std::vector<plant::vertex_handle_t>& vs)
    {
        std::vector<std::wstring> out;
        for (auto v : vs)
            out.push_back(name(v));
        return out;
    }

    document_t document;
    std::map<plant::vertex_handle_t, plant::vertex_handle_t> pads_;
};

} // namespace linked_test

#include "common/base/trace_capture.hpp"

namespace linked_test {

using trace_capture_t = test::trace_capture_t;

} // namespace linked_test
