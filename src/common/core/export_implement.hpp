#pragma once
// Include in the one .cpp that implements the export of a class (see core/export_key.hpp);
// it brings the four archive kinds of plant files so that pointer serializers are made
// for each of them.
#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
// After the archives.
#include <boost/serialization/export.hpp>

#include "core/archive_traits.hpp"

#define LZ_EXPORT_IMPLEMENT(T) BOOST_CLASS_EXPORT_IMPLEMENT(T)
