#pragma once
// A device type known only by its key: a node made with it answers that key to the page and
// walk code that looks types up by key, without the real type's behaviour.
//
//   auto display = boost::make_shared<plant::node_named_t>(L"Display", test::keyed_type<display_key>());
#include <string>

#include "core/device_type.hpp"

namespace test {

template <const wchar_t* KEY>
struct keyed_type_t : doc::device_type_info_t {
    std::wstring get_type_key() const override { return KEY; }
    static doc::device_type_info_t* instance()
    {
        static keyed_type_t type;
        return &type;
    }
};

template <const wchar_t* KEY>
doc::device_type_info_t* keyed_type()
{
    return keyed_type_t<KEY>::instance();
}

} // namespace test
