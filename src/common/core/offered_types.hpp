#pragma once
// The offered-type tables of the plant types, declared by the families whose types they offer.
//
// A family declares its rows in groups (a block with its panels, the receivers, the users, one
// row of a type of its own) beside the registration of the group's first type, with every plant
// type that offers the group: where the group goes in that plant type's table and the palette
// level of its first row. A plant type's table is every group declared for it, laid out by
// ascending place, and is made once, on its first use, after the static declarations ran.
//
// Places are numbers chosen by the declaring families, ten apart so that a group can go between
// two others; two groups at one place of one table are reported by offered_place_clashes() (their
// order would depend on the order the program was linked in).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/document.hpp"
#include "core/plant_types.hpp"

namespace doc {

// One row of a group: the key, its depth below the group's level (0 for the group's first row),
// and whether adding it leaves its parent folded. A row of depth allowed_only is offered as an
// allowed type only (level 0, not shown in the palette).
struct type_branch_row_t {
    const wchar_t* key;
    int depth;
    bool collapsed;
};
inline constexpr int allowed_only = -1;

using type_branch_t = std::span<const type_branch_row_t>;

// Where a group goes: the plant type (its place in the registry of plant types), the group's
// place in that plant type's table, and the level of its first row.
struct offer_place_t {
    plant_type_place_e plant_type;
    int place;
    std::uint32_t level;
};

// Declares a group of rows at its places (a static object of the declaring family's file).
class offered_rows_t {
public:
    offered_rows_t(type_branch_t rows, std::initializer_list<offer_place_t> places);
};

// The table of a plant type: the rows of every group declared for it, by place, ended by a null
// key. Made on the first call and kept for the life of the program.
const device_type_ref_t* offered_type_table(plant_type_place_e plant_type);

// "<plant type place>: <place>" for every place of a table that two or more groups declare.
std::vector<std::wstring> offered_place_clashes();

} // namespace doc
