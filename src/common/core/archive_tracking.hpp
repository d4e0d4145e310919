#pragma once
// How the plain named and physical node classes are tracked when written.
//
// Boost tracks the objects of a class that is written through a pointer anywhere in the
// program; a tracked class carries tracking_level="1" and object ids wherever it appears, also
// as the base part of every node. The plain classes are written through pointers (group nodes
// and generic devices are plain objects) and must stay written as they always were:
//   - XML files: neither class is tracked;
//   - text archives (text plant files and the clipboard): the named part is tracked, as the
//     clipboard has always registered it (the clipboard finds its top node again through that
//     tracking); the physical part is not.
// Each is a vote of the output serializer of that archive and class, declared here for every
// file that instantiates their writing (core/serialize_instances.hpp, core/export_implement.hpp)
// and defined once in core/archive_tracking.cpp.
#include <boost/archive/detail/oserializer.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>

#include "core/nodes.hpp"
#include "core/plant_oarchive.hpp"

namespace boost {
namespace archive {
namespace detail {

template <>
bool oserializer<plant::plant_xml_oarchive_t, plant::node_named_t>::tracking(const unsigned int) const;
template <>
bool oserializer<plant::plant_xml_oarchive_t, plant::node_physical_t>::tracking(const unsigned int) const;
template <>
bool oserializer<boost::archive::xml_woarchive, plant::node_named_t>::tracking(const unsigned int) const;
template <>
bool oserializer<boost::archive::xml_woarchive, plant::node_physical_t>::tracking(const unsigned int) const;
template <>
bool oserializer<boost::archive::text_woarchive, plant::node_physical_t>::tracking(const unsigned int) const;

} // namespace detail
} // namespace archive
} // namespace boost
