#pragma once
// Reading and editing the XML form of a saved plant in tests of stored records: the element
// of the first object of a class, the names of an element's children, and a copy of the file
// with an object's class version, elements or text changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// The position of the '<' that ends the element whose content starts at `body`.
inline std::size_t record_close(const std::string& xml, std::size_t body)
{
    int depth = 0;
    for (std::size_t pos = body;;) {
        const std::size_t lt = xml.find('<', pos);
        const std::size_t gt = xml.find('>', lt);
        if (lt == std::string::npos || gt == std::string::npos)
            return std::string::npos;
        pos = gt + 1;
        if (xml[lt + 1] == '/') {
            if (depth-- == 0)
                return lt;
        } else if (xml[gt - 1] != '/') {
            ++depth;
        }
    }
}

struct record_span_t {
    std::size_t start = std::string::npos;  // '<' of the start tag
    std::size_t body = std::string::npos;   // after the start tag
    std::size_t end = std::string::npos;    // '<' of the end tag
};

// The element of the first object written of class `key` (the one that names its class).
inline record_span_t record_object(const std::string& xml, const std::string& key)
{
    record_span_t span;
    const std::size_t at = xml.find("class_name=\"" + key + "\"");
    if (at == std::string::npos)
        return span;
    span.start = xml.rfind('<', at);
    span.body = xml.find('>', at) + 1;
    span.end = record_close(xml, span.body);
    return span;
}

// The first element `name` inside [from, to).
inline record_span_t record_element(const std::string& xml, const std::string& name, std::size_t from,
                                    std::size_t to)
{
    record_span_t span;
    for (std::size_t at = xml.find("<" + name, from); at < to; at = xml.find("<" + name, at + 1)) {
        const char next = xml[at + name.size() + 1];
        if (next != '>' && next != ' ')
            continue;
        span.start = at;
        span.body = xml.find('>', at) + 1;
        span.end = record_close(xml, span.body);
        return span;
    }
    return span;
}

// The names of the direct child elements inside the span.
inline std::vector<std::string> record_children(const std::string& xml, const record_span_t& span)
{
    std::vector<std::string> names;
    if (span.end == std::string::npos)
        return names;
    int depth = 0;
    for (std::size_t pos = span.body; pos < span.end;) {
        const std::size_t lt = xml.find('<', pos);
        if (lt >= span.end)
            break;
        const std::size_t gt = xml.find('>', lt);
        pos = gt + 1;
        if (xml[lt + 1] == '/') {
            --depth;
            continue;
        }
        if (depth == 0)
            names.push_back(xml.substr(lt + 1, xml.find_first_of(" />", lt + 1) - lt - 1));
        if (xml[gt - 1] != '/')
            ++depth;
    }
    return names;
}

// The children of the element of the first object of class `key`.
inline std::vector<std::string> record_children(const std::string& xml, const std::string& key)
{
    return record_children(xml, record_object(xml, key));
}

// The first object of class `key` is written with that class version and holds exactly
// those child elements, in order.
inline void expect_record(const std::string& xml, const std::string& key, const std::string& version,
                          const std::vector<std::string>& elements)
{
    SCOPED_TRACE(key);
    const record_span_t span = record_object(xml, key);
    ASSERT_NE(span.end, std::string::npos);
    EXPECT_EQ(record_children(xml, span), elements);
    EXPECT_NE(xml.substr(span.start, span.body - span.start).find(" version=\"" + version + "\""), std::string::npos);
}

// A change of the saved file: the object's class version set, some of its own elements
// removed, a text replaced (its first occurrence inside the object), and an element
// inserted (before another, or last).
struct record_edit_t {
    std::string key;
    std::string version;
    std::vector<std::string> removed = {};
    std::string inserted = {};
    std::string inserted_before = {};
    std::string replaced = {};
    std::string replacement = {};
};

inline std::string record_edited(std::string xml, const record_edit_t& edit)
{
    record_span_t span = record_object(xml, edit.key);
    EXPECT_NE(span.end, std::string::npos) << edit.key;
    if (span.end == std::string::npos)
        return xml;
    const std::size_t version = xml.find(" version=\"", span.start);
    EXPECT_LT(version, span.body);
    const std::size_t value = version + 10;
    xml.replace(value, xml.find('"', value) - value, edit.version);
    for (const std::string& item : edit.removed) {
        span = record_object(xml, edit.key);
        const record_span_t element = record_element(xml, item, span.body, span.end);
        EXPECT_LT(element.end, span.end) << item;
        if (element.end < span.end)
            xml.erase(element.start, element.end + item.size() + 3 - element.start);
    }
    if (!edit.replaced.empty()) {
        span = record_object(xml, edit.key);
        const std::size_t at = xml.find(edit.replaced, span.body);
        EXPECT_LT(at, span.end) << edit.replaced;
        if (at < span.end)
            xml.replace(at, edit.replaced.size(), edit.replacement);
    }
    if (!edit.inserted.empty()) {
        span = record_object(xml, edit.key);
        std::size_t before = span.end;
        if (!edit.inserted_before.empty())
            before = record_element(xml, edit.inserted_before, span.body, span.end).start;
        EXPECT_LE(before, span.end);
        if (before <= span.end)
            xml.insert(before, edit.inserted);
    }
    return xml;
}

} // namespace test
