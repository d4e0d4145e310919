#pragma once
// The offered-type tables of the plant kinds, built from branches: a branch is an ordered group
// of rows that several plant kinds offer together (a block with its panels, the receivers, the
// users), declared once; a plant kind's table is a list of branches, each placed at a palette
// level, and rows of its own.
//
// The branches here are those the Plim, Tarn and GSM plants offer (the IP plants offer them
// too, beside branches of their own): the core documents hold those tables, so the branches live
// with them, whatever family registers the types they name.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/document.hpp"

namespace doc {

// One row of a branch: the key, its depth below the branch's place (0 for the branch's first
// row), and whether adding it leaves its parent folded. A row of depth allowed_only is offered
// as an allowed type only (level 0, not shown in the palette).
struct type_branch_row_t {
    const wchar_t* key;
    int depth;
    bool collapsed;
};
inline constexpr int allowed_only = -1;

using type_branch_t = std::span<const type_branch_row_t>;

// One part of a table: a branch placed at a level (its first row gets that level), or one row
// of the plant kind's own.
class type_table_part_t {
public:
    type_table_part_t(type_branch_t branch, std::uint32_t level) : branch_(branch), level_(level) {}
    type_table_part_t(const wchar_t* key, std::uint32_t level, bool collapsed) : row_{key, level, collapsed} {}

    // Appends the part's rows, in order.
    void append_to(std::vector<device_type_ref_t>& rows) const;

private:
    type_branch_t branch_;
    std::uint32_t level_ = 0;
    device_type_ref_t row_{nullptr, 0, false};
};

// The rows of the parts, in order, ended by a null key. The rows stay for the life of the
// program: each table is made once (a function-local static) and handed out as a pointer.
const device_type_ref_t* make_type_table(std::span<const type_table_part_t> parts);
inline const device_type_ref_t* make_type_table(std::initializer_list<type_table_part_t> parts)
{
    return make_type_table(std::span<const type_table_part_t>(parts.begin(), parts.size()));
}

// ---- the branches ------------------------------------------------------------------------------
namespace branches {

// The Plim block: its panels, the camera selector, the I/O and RFID modules (19 rows).
type_branch_t plim_block();
// The Tarn block: its panels, the allowed-only panel parts and the camera selector (20 rows).
type_branch_t tarn_block();
// The accessory panel with its keyboard, modules and relays (13 rows).
type_branch_t accessories();
// The modular accessory panel with its modules (9 rows).
type_branch_t modular_accessories();
// The Tarn porter and its switchboard (2 rows).
type_branch_t porter();
// The users, their units and badges (5 rows).
type_branch_t users();
// The receivers and interfaces of the bus, and the allowed-only bus fall-backs (33 rows).
type_branch_t receivers();
// The allowed-only I/O points and the IP camera gateway (8 rows).
type_branch_t io_points();

} // namespace branches

} // namespace doc
