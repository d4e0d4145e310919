#pragma once
// Comparing plants in tests: a snapshot records every vertex (id, class, content) and
// every edge (end ids, colour, extra); two snapshots are compared and the first
// difference is reported.
//
//   auto before = test::take_snapshot(plant);
//   ... edit, undo ...
//   EXPECT_TRUE(test::same_plant(before, test::take_snapshot(plant)));
//
// Options: `same_objects` also requires the very same vertex data objects (undo and redo
// restore them; a file round trip does not); `edge_order` compares each vertex's incident
// edges in order (a file round trip keeps it, and so do undo and redo);
// `next_id` compares the id counter (undo does not give ids back). `describe` adds
// class-specific content to each vertex's record.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "core/plant.hpp"

namespace test {

struct compare_options_t {
    bool same_objects = false;
    bool edge_order = false;
    bool next_id = false;
    // Extra content of a vertex (for example a device class's own fields).
    std::function<std::string(const plant::vertex_data_t& data)> describe;
};

// The options of an undo/redo check: the very same data objects must come back.
inline compare_options_t identical_objects()
{
    compare_options_t options;
    options.same_objects = true;
    return options;
}

struct vertex_record_t {
    const void* object = nullptr;  // identity of the data object
    std::string content;           // class and fields, as text
    std::vector<std::tuple<std::uint32_t, std::int32_t, std::int32_t>> incident;  // far id, colour, extra
};

struct plant_snapshot_t {
    std::map<std::uint32_t, vertex_record_t> vertices;
    // (lower id, higher id, colour, extra), with multiplicity.
    std::multiset<std::tuple<std::uint32_t, std::uint32_t, std::int32_t, std::int32_t>> edges;
    std::uint32_t next_id = 0;
};

inline std::string describe_data(const plant::vertex_data_t& data, const compare_options_t& options)
{
    std::ostringstream out;
    out << typeid(data).name() << " type=" << data.type() << " category=" << data.category()
        << " degree=" << data.degree() << " name=" << to_utf8(data.get_name())
        << " identifier=" << to_utf8(data.get_identifier());
    if (auto* named = dynamic_cast<const plant::node_named_t*>(&data))
        out << " key=" << to_utf8(named->type_name_) << " mask=" << named->mask_.bits_[0] << ','
            << named->mask_.bits_[1] << ',' << named->mask_.bits_[2];
    if (auto* addressable = dynamic_cast<const plant::node_addressable_t*>(&data))
        out << " address=" << addressable->address_;
    if (auto* physical = dynamic_cast<const plant::node_physical_t*>(&data))
        out << " edited=" << physical->edited_;
    if (options.describe)
        out << ' ' << options.describe(data);
    return out.str();
}

inline plant_snapshot_t take_snapshot(const plant::plant_t& plant, const compare_options_t& options = {})
{
    plant_snapshot_t snapshot;
    snapshot.next_id = plant.get_next_id();
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
        vertex_record_t record;
        auto data = plant.get_vertex_data(vertex);
        record.object = data.get();
        record.content = data ? describe_data(*data, options) : std::string("(no data)");
        const std::uint32_t id = plant.get_vertex_id(vertex);
        for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
            const auto& info = plant.graph()[*it];
            const std::uint32_t far = plant.get_vertex_id(plant.far_end(*it));
            record.incident.emplace_back(far, info.color, info.extra);
            if (id <= far)  // each edge once (from its lower end)
                snapshot.edges.emplace(id, far, info.color, info.extra);
        }
        snapshot.vertices[id] = std::move(record);
    });
    return snapshot;
}

inline ::testing::AssertionResult same_plant(const plant_snapshot_t& a, const plant_snapshot_t& b,
                                             const compare_options_t& options = {})
{
    if (options.next_id && a.next_id != b.next_id)
        return ::testing::AssertionFailure() << "next id " << a.next_id << " != " << b.next_id;
    for (const auto& [id, record] : a.vertices) {
        auto pos = b.vertices.find(id);
        if (pos == b.vertices.end())
            return ::testing::AssertionFailure() << "vertex " << id << " missing in the second plant";
        if (record.content != pos->second.content)
            return ::testing::AssertionFailure()
                   << "vertex " << id << ": " << record.content << " != " << pos->second.content;
        if (options.same_objects && record.object != pos->second.object)
            return ::testing::AssertionFailure() << "vertex " << id << " holds another data object";
        if (options.edge_order && record.incident != pos->second.incident)
            return ::testing::AssertionFailure() << "vertex " << id << ": incident edges differ in order or content";
    }
    for (const auto& [id, record] : b.vertices)
        if (!a.vertices.count(id))
            return ::testing::AssertionFailure() << "vertex " << id << " missing in the first plant";
    if (a.edges != b.edges) {
        std::ostringstream out;
        auto print = [&](const char* label, const auto& edges) {
            out << label << ':';
            for (const auto& [u, v, color, extra] : edges)
                out << " (" << u << '-' << v << " c" << color << " x" << extra << ')';
            out << '\n';
        };
        print("first", a.edges);
        print("second", b.edges);
        return ::testing::AssertionFailure() << "edges differ\n" << out.str();
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult same_plant(const plant::plant_t& a, const plant::plant_t& b,
                                             const compare_options_t& options = {})
{
    return same_plant(take_snapshot(a, options), take_snapshot(b, options), options);
}

} // namespace test
