#pragma once
// Include in the one .cpp that implements the export of a class (see core/export_key.hpp);
// it brings the archive kinds of plant files (Boost's four, and the checked input archives
// that read plant files) so that pointer serializers are made for each of them.
#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>

#include "core/plant_iarchive.hpp"
// After the archives.
#include <boost/serialization/export.hpp>

#include "core/archive_traits.hpp"
#include "core/archive_tracking.hpp"

#define LZ_EXPORT_IMPLEMENT(T) BOOST_CLASS_EXPORT_IMPLEMENT(T)
