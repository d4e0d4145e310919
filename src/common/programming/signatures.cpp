#include "programming/signatures.hpp"

#include <cstring>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/pad_value.hpp"
#include "core/plant.hpp"
#include "core/update_strategy.hpp"

namespace net::details {

const wchar_t* const excluded_type_keys[] = {
    L"wr300",        L"jqa",          L"ub350",        L"ebt300",       L"ro300",      L"drassa",
    L"drassaxl",     L"drassakx",     L"belto",        L"pesk",         L"umbrin",     L"yq300",
    L"yr300",        L"yr301",        L"yr310",        L"vb300",        L"zaum-bas",   L"zaum-bld",
    L"new_zaum-bas", L"new_zaum-bld", L"vosk",         L"wenli",        L"tazo",       L"ulx",
    L"quib",         L"server_sip",   L"brakka-sip",   L"brakka-loc",   L"quib-ip",    L"tarsk-ip",
    L"halvex_7_tarn", L"vosk_wifi",   nullptr,
};

namespace {

// The plain strategy takes no step: adding or removing a signature pad changes nothing that
// programming sends, so it flags no device.
doc::update_strategy_t* no_strategy()
{
    return &doc::update_strategy_t::instance();
}

} // namespace

bool is_excluded_type(const std::wstring& type_key)
{
    for (const wchar_t* const* key = excluded_type_keys; *key; ++key)
        if (type_key == *key)
            return true;
    return false;
}

void store_signature(doc::document_t& document, vertex_handle_t node, const signature_t& signature)
{
    plant::plant_t& plant = document.plant_;
    // Posted from a programming run: the node may have gone in the meantime.
    if (!node || !plant.contains(node))
        return;
    const auto node_data = plant.get_vertex_data(node);
    if (!node_data || node_data->type() != plant::node_e)
        return;

    if (vertex_handle_t pad = plant.find_pad(node, plant::generic_data_e)) {
        if (auto* stored = dynamic_cast<plant::pad_value_signature_t*>(plant.get_vertex_data(pad).get())) {
            if (stored->get_value().md5 != signature.md5)
                document.update_signature_value(pad, &plant::pad_value_signature_t::set_value, signature);
            return;
        }
        document.delete_node(pad, false);
    }

    vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_value_signature_t>(signature));
    document.add_edge(node, pad, 0, plant::own_pad_color_e, no_strategy());
}

bool get_stored_signature(const plant::plant_t& plant, vertex_handle_t vertex, signature_t& out)
{
    if (!vertex || !plant.contains(vertex))
        return false;
    const auto data = plant.get_vertex_data(vertex);
    const doc::device_type_info_t* type = data ? data->get_device_type_info() : nullptr;
    if (!type || is_excluded_type(type->get_type_key()))
        return false;
    vertex_handle_t pad = plant.find_pad(vertex, plant::generic_data_e);
    if (!pad)
        return false;
    const auto* stored = dynamic_cast<const plant::pad_value_signature_t*>(plant.get_vertex_data(pad).get());
    if (!stored)
        return false;
    out = stored->get_value();
    return true;
}

std::vector<vertex_handle_t> collect_signature_pads(const plant::plant_t& plant)
{
    std::vector<vertex_handle_t> pads;
    plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (dynamic_cast<const plant::pad_value_signature_t*>(plant.get_vertex_data(vertex).get()))
            pads.push_back(vertex);
    });
    return pads;
}

void rinse_signatures(doc::document_t& document)
{
    // Removing a pad's edges would otherwise run the owner's update strategy, which flags the
    // device; and without a background handler nothing would take the device out of that.
    for (vertex_handle_t pad : collect_signature_pads(document.plant_))
        if (document.plant_.contains(pad))
            document.delete_node(pad, false, no_strategy());
    document.set_update_handler(nullptr);
    document.end_transaction(document, true, true);
}

} // namespace net::details
