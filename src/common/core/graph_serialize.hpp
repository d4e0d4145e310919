#pragma once
// The stored record of the plant graph (Boost Graph's adjacency-list layout, written by our
// own code in core/plant_serialize.cpp), for records that hold a graph of their own beside
// the plant file's (the clipboard sub-graph). Instantiated there for every archive kind of
// core/serialize_instances.hpp.
#include <boost/serialization/level.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

#include "core/plant.hpp"

BOOST_CLASS_VERSION(plant::graph_t, 1)
BOOST_CLASS_TRACKING(plant::graph_t, boost::serialization::track_never)

namespace boost::serialization {

template <class Archive>
void serialize(Archive& ar, plant::graph_t& graph, const unsigned int version);

} // namespace boost::serialization
