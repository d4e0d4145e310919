#include "discovery/detected_placement.hpp"

#include <stdexcept>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "discovery/found_devices.hpp"

namespace net {

bool link_to_free_pad(doc::document_t& document, plant::vertex_handle_t parent, plant::vertex_handle_t vertex)
{
    const plant::category_mask_t free = plant::get_connectable_categories(document.plant_, parent, vertex);
    if (free.empty())
        return false;
    const plant::vertex_handle_t pad =
        document.plant_.find_pad(parent, static_cast<plant::category_t>(free.first()));
    if (!pad)
        return false;
    document.add_edge(pad, vertex, 0, plant::attach_color_e, nullptr);
    return true;
}

plant::vertex_handle_t attach_detected_devices(doc::document_t& document, plant::vertex_handle_t parent,
                                               detected_list_t& list,
                                               const std::optional<std::wstring>& type_key)
{
    for (auto record = list.begin(); record != list.end();) {
        doc::device_type_factory_t factory = nullptr;
        doc::device_type_info_t* type =
            doc::find_device_type(record->type, factory) && factory ? factory() : nullptr;
        if (!type || (type_key && type->get_type_key() != *type_key)) {
            ++record;
            continue;
        }
        const plant::vertex_handle_t vertex = plant::create_found_device(document, *type, record->identifier);
        if (!vertex || !link_to_free_pad(document, parent, vertex)) {
            ++record;
            continue;
        }
        record = list.erase(record);
        if (type_key)
            return vertex;
    }
    return nullptr;
}

plant::vertex_handle_t place_detected_devices(doc::document_t& document, detected_list_t& list)
{
    const plant::vertex_handle_t root = plant::find_root_node(document.plant_);
    if (!root)
        throw std::runtime_error(to_utf8(translate_string(L"Cannot find plant root")));
    const plant::vertex_handle_t block = attach_detected_devices(document, root, list, std::wstring(L"block_plim"));
    if (!block)
        throw std::runtime_error(to_utf8(translate_string(L"Cannot find plant TL08 device")));
    attach_detected_devices(document, block, list, std::nullopt);
    return block;
}

} // namespace net
