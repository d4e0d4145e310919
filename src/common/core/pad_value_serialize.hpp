#pragma once
// The serialize body of pad_value_t<T>; include it only where an instance is
// explicitly instantiated.
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>

#include "core/archive_errors.hpp"
#include "core/pad_value.hpp"

namespace plant {

template <class T>
template <class Archive>
void pad_value_t<T>::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("pad_value_t", version, 0);
    ar & boost::serialization::make_nvp("pad_t", boost::serialization::base_object<pad_t>(*this));
    ar & boost::serialization::make_nvp("value_", value_);
}

} // namespace plant
