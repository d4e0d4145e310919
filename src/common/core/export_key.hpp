#pragma once
// Export keys of the classes written through base pointers in plant files.
//
// A class written through a base pointer (the documents of the plant families, every
// node and pad class) is named in the archive by its export key the first time it occurs.
// The keys are part of the file format: export_key_table() lists all of them, and a class
// must use exactly its entry (plant::export_key_table(), core/plant_archive.hpp).
//
// Registering a class takes two lines:
//  - in the class's header, after the class:   LZ_EXPORT_KEY(plant::pad_t, "pad_t")
//    (the key must be visible wherever the class is serialized, so it goes in the header);
//  - in the .cpp that defines the class's first virtual function (so that the object file
//    is linked whenever the class is used), after including "core/export_implement.hpp":
//    LZ_EXPORT_IMPLEMENT(plant::pad_t)
// The classes of the core itself have their keys in core/archive_traits.hpp and are
// implemented in core/export_keys.cpp.
#include <boost/serialization/extended_type_info.hpp>

// Same expansion as BOOST_CLASS_EXPORT_KEY2, without pulling in boost/serialization/export.hpp.
#define LZ_EXPORT_KEY(T, K)                                  \
    namespace boost {                                        \
    namespace serialization {                                \
    template <>                                              \
    struct guid_defined<T> : boost::mpl::true_ {};           \
    template <>                                              \
    inline const char* guid<T>()                             \
    {                                                        \
        return K;                                            \
    }                                                        \
    } /* serialization */                                    \
    } /* boost */
