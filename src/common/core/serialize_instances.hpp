#pragma once
// Instantiates a class's serialize function for every archive kind of plant files.
// Include in the .cpp that defines the serialize functions, after core/export_implement.hpp.
#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>

#include "core/plant_iarchive.hpp"
#include "core/plant_oarchive.hpp"
#include "core/archive_tracking.hpp"

#define LZ_INSTANTIATE_SERIALIZE(cls)                                                      \
    template void cls::serialize(boost::archive::xml_wiarchive&, const unsigned int);  \
    template void cls::serialize(boost::archive::xml_woarchive&, const unsigned int);  \
    template void cls::serialize(plant::plant_xml_oarchive_t&, const unsigned int);    \
    template void cls::serialize(boost::archive::text_wiarchive&, const unsigned int); \
    template void cls::serialize(boost::archive::text_woarchive&, const unsigned int); \
    template void cls::serialize(plant::plant_xml_iarchive_t&, const unsigned int);    \
    template void cls::serialize(plant::plant_text_iarchive_t&, const unsigned int);
