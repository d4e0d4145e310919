#pragma once
// The default texts of a panel text translation. A translation under a display module
// ("plate-mod-dy") holds the 62 texts of the display; any other (under a Fastel module) the
// 28 texts of the Fastel module. Each row pairs the text with the description that labels
// it on the translation's page.
#include <span>
#include <vector>

#include "core/plant.hpp"

namespace plant {

class node_translation_t;

struct translation_text_row_t {
    const wchar_t* description;
    const wchar_t* text;
};

// The two tables of a set: the Fastel set (true) has 22 + 6 rows, the display set (false)
// 23 + 39. The translation's page shows the second table under "Available only for manual
// configuration". Static data, never translated.
struct translation_text_tables_t {
    std::span<const translation_text_row_t> first;
    std::span<const translation_text_row_t> second;
};
translation_text_tables_t translation_text_tables(bool parent_fastel);

// The rows of the Fastel set (true, 28 rows) or of the display set (false, 62 rows), in order:
// the first table, then the second.
std::vector<translation_text_row_t> translation_text_rows(bool parent_fastel);

// With a plant, is_parent_fastel_ first becomes true when no ancestor of the vertex is a
// "plate-mod-dy" display module (without one the flag is kept). Then the default texts of
// the set the flag chooses are appended to translation_.
void fill_default_texts(node_translation_t& node, const plant_t* plant, vertex_handle_t vertex);

} // namespace plant
