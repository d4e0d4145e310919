#pragma once
// Helpers of the core tests: writing objects to wide XML and text archives and
// reading them back, with the program's registrations.
#include <sstream>
#include <string>

#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "core/nodes.hpp"
#include "core/plant_archive.hpp"
#include "core/pad_value.hpp"

namespace test {

// The classes are registered exactly as the program registers them (plant::prepare_archives):
// a class written through a pointer is one with an export key. A test registration of any
// other class would give this binary pointer serializers the program does not have, and with
// them object tracking (and object ids) the program's files do not have.
inline void register_node_classes() { plant::prepare_archives(); }

template <class T>
std::wstring save_xml(const T& object, const char* name)
{
    std::wostringstream os;
    {
        boost::archive::xml_woarchive ar(os);
        register_node_classes();
        ar << boost::serialization::make_nvp(name, object);
    }
    return os.str();
}

template <class T>
void load_xml(const std::wstring& text, T& object, const char* name)
{
    std::wistringstream is(text);
    boost::archive::xml_wiarchive ar(is);
    register_node_classes();
    ar >> boost::serialization::make_nvp(name, object);
}

template <class T>
std::wstring save_text(const T& object)
{
    std::wostringstream os;
    {
        boost::archive::text_woarchive ar(os);
        register_node_classes();
        ar << object;
    }
    return os.str();
}

template <class T>
void load_text(const std::wstring& text, T& object)
{
    std::wistringstream is(text);
    boost::archive::text_wiarchive ar(is);
    register_node_classes();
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
