#pragma once
// What every file that serializes plant classes must see, so that all of them make the
// same code (core/nodes.hpp includes it; it needs only declarations of the classes):
//  - the export keys of the core's own exported classes (pads, the plant root, the
//    documents of the plant families);
//  - the construction hook of nodes and pads read through pointers, which lets the reader
//    destroy the node it was filling when its record fails (plant::loaded_objects_t).
#include <type_traits>

#include <boost/serialization/serialization.hpp>

#include "export_key.hpp"  // beside this file: also usable as a forced include

namespace net::details {
struct signature_t;
} // namespace net::details

namespace plant {
class vertex_data_t;
class pad_t;
class pad_numbered_t;
class pad_plate_key_t;
class pad_address_t;
template <class T>
class pad_value_t;
class node_root_t;
class node_named_t;
class node_addressable_t;
class node_physical_t;
} // namespace plant

namespace doc {
class document_gsm_t;
class document_plim_t;
class document_plim_mb_t;
class document_tarn_t;
class document_single_plate_tarn_t;
} // namespace doc

LZ_EXPORT_KEY(plant::pad_t, "pad_t")
LZ_EXPORT_KEY(plant::pad_numbered_t, "pad_numbered_t")
LZ_EXPORT_KEY(plant::pad_plate_key_t, "pad_plate_key_t")
LZ_EXPORT_KEY(plant::pad_address_t, "pad_address_t")
LZ_EXPORT_KEY(plant::pad_value_t<net::details::signature_t>, "pad_value_signature_t")
LZ_EXPORT_KEY(plant::node_root_t, "node_root_t")
// Group nodes ("users", "badge_group", ...) and generic devices ("unknown", ...) are plain
// objects of these three classes, written through the same pointers as every other node, so
// they need keys too. Exporting a class makes Boost track its objects, which would change how
// these classes are written as the base part of every node: core/archive_tracking.hpp keeps
// them as they have always been written.
LZ_EXPORT_KEY(plant::node_named_t, "node_named_t")
LZ_EXPORT_KEY(plant::node_addressable_t, "node_addressable_t")
LZ_EXPORT_KEY(plant::node_physical_t, "node_physical_t")
LZ_EXPORT_KEY(doc::document_gsm_t, "document_gsm_t")
LZ_EXPORT_KEY(doc::document_plim_t, "document_plim_t")
LZ_EXPORT_KEY(doc::document_plim_mb_t, "document_plim_mb_t")
LZ_EXPORT_KEY(doc::document_tarn_t, "document_tarn_t")
LZ_EXPORT_KEY(doc::document_single_plate_tarn_t, "document_sp_tarn_t")

namespace plant {

// Tells the plant archive reader that the archive has made this object.
void note_loaded_vertex_data(vertex_data_t* data);

// Boost makes every object read through a pointer with load_construct_data and then reads
// its record into it; when the record fails, Boost has handed the object to no one. Noting
// each node and pad made lets the reader destroy the one it was filling. Found by argument-
// dependent lookup for every class of namespace plant derived from vertex_data_t.
template <class Archive, class T>
std::enable_if_t<std::is_base_of_v<vertex_data_t, T>> load_construct_data(Archive& ar, T* t,
                                                                           const boost::serialization::version_type version)
{
    // Boost's own construction (it may use a default constructor that only it can reach).
    boost::serialization::load_construct_data(ar, t, static_cast<unsigned int>(version));
    note_loaded_vertex_data(t);
}

} // namespace plant
