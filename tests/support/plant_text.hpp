#pragma once
// The text plant file of a graph, but for its last number: the counter of vertex ids, which
// undo leaves as it is (an id is never handed out twice). Two graphs that read the same here
// hold the same nodes, pads and links.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/plant.hpp"
#include "core/plant_archive.hpp"
#include "devtypes/user_nodes.hpp"

namespace test {

inline std::wstring plant_text_but_id_counter(const plant::plant_t& graph)
{
    plant::register_user_node_export_keys();
    plant::prepare_archives();
    std::wostringstream out;
    plant::save_plant(out, plant::archive_kind_e::text_e, graph);
    std::wstring text = out.str();
    const std::size_t end = text.find_last_not_of(L"\n");
    const std::size_t start = text.find_last_of(L' ', end);
    EXPECT_NE(start, std::wstring::npos);
    return text.substr(0, start);
}

} // namespace test
