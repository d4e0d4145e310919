#pragma once
// Small questions asked of the plant graph by every device family: the type, name and
// address held by a vertex, tree ancestors of given device types, and first-match
// searches over all vertices. Every query accepts the null vertex and then gives the
// neutral answer: empty text, 0, false or null.
//
// "Parent" is the parent in the containment tree: the owner of a pad the vertex is
// attached to (colour 0) whose category is in tree_categories().
#include <cstdint>
#include <string>
#include <vector>

#include "core/plant.hpp"

namespace doc {
class device_type_info_t;
class document_t;
} // namespace doc

namespace plant {

// Device-type keys compared exactly (case-sensitive) with a node's type key.
using type_keys_t = std::vector<std::wstring>;

// The key of the vertex data's device type; empty for the null vertex and for data
// without a device type (pads, plain nodes).
std::wstring get_type_key(const plant_t& plant, vertex_handle_t vertex);
// As get_type_key, for named nodes only (empty for any other data); an unregistered key
// reads as the node's fall-back type.
std::wstring get_named_type_key(const plant_t& plant, vertex_handle_t vertex);
// The name of a named node; empty otherwise.
std::wstring get_node_name(const plant_t& plant, vertex_handle_t vertex);
// The bus address of an addressable node; 0 otherwise.
std::uint32_t get_vertex_address(const plant_t& plant, vertex_handle_t vertex);

// The first direct parent (in edge order) whose type key is listed; null when none.
vertex_handle_t find_parent_by_type(const plant_t& plant, vertex_handle_t vertex, const type_keys_t& keys);
// The nearest proper ancestor along the chain of first parents whose type key is listed;
// the vertex itself is not tested and second parents are never followed.
vertex_handle_t find_ancestor_by_type(const plant_t& plant, vertex_handle_t vertex, const type_keys_t& keys);
// The vertex itself when its type key is listed, else find_ancestor_by_type.
vertex_handle_t find_self_or_ancestor_of_types(const plant_t& plant, vertex_handle_t vertex,
                                               const type_keys_t& keys);
// Whether the candidate is the vertex or one of its first-parent ancestors; a null
// candidate never is.
bool is_ancestor_or_self(const plant_t& plant, vertex_handle_t candidate, vertex_handle_t vertex);

// First matches in vertex-list order; null when none.
// Physical nodes (devices with an identifier) of that name.
vertex_handle_t find_vertex_by_name(const plant_t& plant, const std::wstring& name);
// Named nodes whose stored type key is `key`.
vertex_handle_t find_vertex_by_type_name(const plant_t& plant, const std::wstring& key);
// Physical nodes at that bus address.
vertex_handle_t find_vertex_by_address(const plant_t& plant, std::uint32_t address);

} // namespace plant

namespace doc {

// The key equals one entry of a table of keys ended by a null pointer; a null table
// holds nothing.
bool is_key_in_list(const wchar_t* const* table, const std::wstring& key);
// The same type object, or two types of the video distributor family ("nuvel",
// "nuvelmulti", "nuvelmono"); false when either is null.
bool are_interchangeable_nuvel_types(const device_type_info_t* a, const device_type_info_t* b);

} // namespace doc
