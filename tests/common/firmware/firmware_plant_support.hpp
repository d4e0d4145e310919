#pragma once
// Helpers of the firmware update's tests on plants: the file name a node's firmware follows,
// and the emulator set up to play the panel of a plant's display module.
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "emulator_core.hpp"
#include "firmware/firmware_tags.hpp"

#include <stdexcept>
#include <string>

namespace firmware_test {

// A file name that follows the node's rule (its pattern with `stem` for the '*').
inline std::wstring firmware_file_name(const doc::document_t& document, plant::vertex_handle_t vertex,
                                       const std::wstring& stem)
{
    const auto& node = dynamic_cast<const plant::node_named_t&>(document.plant_.data(vertex));
    doc::device_type_info_t* type = node.get_device_type_info();
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    const net::firmware_tag_t* tag =
        type ? net::find_firmware_tag(net::firmware_device_code(type->get_product_code(), id)) : nullptr;
    if (tag == nullptr)
        throw std::runtime_error("the node has no firmware tag");
    std::wstring name = net::firmware_file_pattern(*tag, type->get_type_key());
    name.replace(name.find(L'*'), 1, stem);
    return name;
}

// The first display module of the plant; `emulator` answers for its panel (a panel without
// identifier is the device at the end of the link, which then takes the identifier 1A2B).
// Returns the "firmware-target" line that puts the module behind that panel.
inline std::string display_target(doc::document_t& document, emu::emulator_t& emulator, plant::vertex_handle_t& display)
{
    plant::vertex_list_t displays;
    document.plant_.vertices_of_type(L"plate-mod-dy", displays);
    if (displays.empty())
        throw std::runtime_error("the plant has no display module");
    display = displays.front();
    const plant::vertex_handle_t panel = plant::find_parent_node(document.plant_, display, plant::tree_categories());
    if (panel == nullptr)
        throw std::runtime_error("the display module hangs on no panel");
    std::wstring panel_id = dynamic_cast<const plant::node_physical_t&>(document.plant_.data(panel)).get_identifier();
    if (panel_id.empty()) {
        if (emulator.command("id 0x1A2B") != "ok")
            throw std::runtime_error("the emulator refused its identifier");
        panel_id = L"1A2B";
    }
    return "firmware-target plim " + to_utf8(panel_id) + " module 6";
}

} // namespace firmware_test
