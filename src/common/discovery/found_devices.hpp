#pragma once
// Devices brought into a plant from outside it (a search over the device link, a list of
// serial numbers): each becomes a node of the open document, made by its device type and
// left detached (not linked to the plant root) until the user places it.
//
// A plant holds a device when one of its nodes has the same device-type key and the same
// identifier, compared in upper case; for a badge the identifier is its RFID code.
//
//   doc::transaction_t transaction(document);   // one search or one import: one undo step
//   for (const auto& found : devices)
//       plant::insert_found_device(document, found.type_key, found.identifier);
#include <functional>
#include <string>

#include "core/device_type.hpp"

namespace doc {
class document_t;
}

namespace plant {

// Whether a node of the plant has that type key and identifier (upper case).
bool holds_device(const doc::document_t& document, const std::wstring& type_key, const std::wstring& identifier);

// Creates the device with its type's create_node (name: the type's display name,
// identifier: the text) inside the caller's open transaction. Null when the plant holds
// the device already, when no type has that key, or when the type makes no node.
vertex_handle_t insert_found_device(doc::document_t& document, const std::wstring& type_key,
                                    const std::wstring& identifier);

// Calls `visit` with the type key and identifier of every node that has both, in vertex
// order: what holds_device compares with.
void for_each_found_device(const doc::document_t& document,
                           const std::function<void(const std::wstring& type_key, const std::wstring& identifier)>& visit);

// Creates the device with the type's create_node as insert_found_device does, without
// asking whether the plant holds it already (for callers that keep their own list).
vertex_handle_t create_found_device(doc::document_t& document, doc::device_type_info_t& type,
                                    const std::wstring& identifier);

} // namespace plant
