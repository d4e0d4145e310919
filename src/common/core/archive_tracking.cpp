#include <boost/archive/detail/oserializer.hpp>

#include "core/plant_oarchive.hpp"
#include "core/archive_tracking.hpp"

namespace boost {
namespace archive {
namespace detail {

template <>
bool oserializer<plant::plant_xml_oarchive_t, plant::node_named_t>::tracking(const unsigned int) const
{
    return false;
}

template <>
bool oserializer<plant::plant_xml_oarchive_t, plant::node_physical_t>::tracking(const unsigned int) const
{
    return false;
}

template <>
bool oserializer<boost::archive::xml_woarchive, plant::node_named_t>::tracking(const unsigned int) const
{
    return false;
}

template <>
bool oserializer<boost::archive::xml_woarchive, plant::node_physical_t>::tracking(const unsigned int) const
{
    return false;
}

template <>
bool oserializer<boost::archive::text_woarchive, plant::node_physical_t>::tracking(const unsigned int) const
{
    return false;
}

} // namespace detail
} // namespace archive
} // namespace boost
