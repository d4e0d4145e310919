#pragma once
// Helpers of the core tests: writing objects to wide XML and text archives and
// reading them back, with the node and pad classes registered in a fixed order.
#include <sstream>
#include <string>

#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "core/nodes.hpp"
#include "core/pad_value.hpp"

namespace test {

// Without export keys, the polymorphic classes are registered on each archive in the
// same order for writing and reading.
template <class Archive>
void register_node_classes(Archive& ar)
{
    ar.template register_type<plant::pad_t>();
    ar.template register_type<plant::pad_numbered_t>();
    ar.template register_type<plant::pad_plate_key_t>();
    ar.template register_type<plant::pad_address_t>();
    ar.template register_type<plant::pad_value_signature_t>();
    ar.template register_type<plant::node_named_t>();
    ar.template register_type<plant::node_addressable_t>();
    ar.template register_type<plant::node_physical_t>();
    ar.template register_type<plant::node_plate_t>();
}

template <class T>
std::wstring save_xml(const T& object, const char* name)
{
    std::wostringstream os;
    {
        boost::archive::xml_woarchive ar(os);
        register_node_classes(ar);
        ar << boost::serialization::make_nvp(name, object);
    }
    return os.str();
}

template <class T>
void load_xml(const std::wstring& text, T& object, const char* name)
{
    std::wistringstream is(text);
    boost::archive::xml_wiarchive ar(is);
    register_node_classes(ar);
    ar >> boost::serialization::make_nvp(name, object);
}

template <class T>
std::wstring save_text(const T& object)
{
    std::wostringstream os;
    {
        boost::archive::text_woarchive ar(os);
        register_node_classes(ar);
        ar << object;
    }
    return os.str();
}

template <class T>
void load_text(const std::wstring& text, T& object)
{
    std::wistringstream is(text);
    boost::archive::text_wiarchive ar(is);
    register_node_classes(ar);
    ar >> object;
}

// The text without line breaks and tabs (XML archives indent their elements).
inline std::wstring compact(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c != L'\n' && c != L'\t')
            out += c;
    return out;
}

// Replaces the first occurrence of `from` after position `after_text` (or from the
// start); fails the calling test when it is missing.
inline bool replace_once(std::wstring& text, const std::wstring& from, const std::wstring& to,
                         const std::wstring& after_text = std::wstring())
{
    std::size_t start = after_text.empty() ? 0 : text.find(after_text);
    if (start == std::wstring::npos)
        return false;
    std::size_t pos = text.find(from, start);
    if (pos == std::wstring::npos)
        return false;
    text.replace(pos, from.size(), to);
    return true;
}

} // namespace test
