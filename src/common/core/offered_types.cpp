#include "core/offered_types.hpp"

#include <algorithm>
#include <array>
#include <map>

namespace doc {

namespace {

struct placed_rows_t {
    int place;
    std::uint32_t level;
    type_branch_t rows;
};

// The groups declared for each plant type, in declaration order.
std::map<int, std::vector<placed_rows_t>>& declared_groups()
{
    static std::map<int, std::vector<placed_rows_t>> groups;
    return groups;
}

const device_type_ref_t* make_table(plant_type_place_e plant_type)
{
    std::vector<placed_rows_t> groups = declared_groups()[plant_type];
    std::stable_sort(groups.begin(), groups.end(),
                     [](const placed_rows_t& a, const placed_rows_t& b) { return a.place < b.place; });
    std::vector<device_type_ref_t> rows;
    for (const placed_rows_t& group : groups)
        for (const type_branch_row_t& row : group.rows)
            rows.push_back({row.key, row.depth == allowed_only ? 0u : group.level + std::uint32_t(row.depth),
                            row.collapsed});
    rows.push_back({nullptr, 0, false});
    // Never freed: the documents hand the table out for the life of the program, and the
    // caller's static pointer keeps it reachable.
    auto* table = new device_type_ref_t[rows.size()];
    std::copy(rows.begin(), rows.end(), table);
    return table;
}

// The devices root heads every table.
constexpr type_branch_row_t root_rows[] = {{L"devroot", 0, false}};
const offered_rows_t offer_root(root_rows, {{place_gsm_e, 0, 0},
                                            {place_ossel_e, 0, 0},
                                            {place_ossel_kit_e, 0, 0},
                                            {place_wan_e, 0, 0},
                                            {place_plate_serverless_e, 0, 0},
                                            {place_plim_e, 0, 0},
                                            {place_plim_mb_e, 0, 0},
                                            {place_single_plate_tarn_e, 0, 0},
                                            {place_tarn_e, 0, 0}});

} // namespace

offered_rows_t::offered_rows_t(type_branch_t rows, std::initializer_list<offer_place_t> places)
{
    for (const offer_place_t& place : places)
        declared_groups()[place.plant_type].push_back({place.place, place.level, rows});
}

const device_type_ref_t* offered_type_table(plant_type_place_e plant_type)
{
    // All made at once, on the first call from any thread.
    static const auto tables = [] {
        std::array<const device_type_ref_t*, place_tarn_e + 1> made{};
        for (int place = place_gsm_e; place <= place_tarn_e; ++place)
            made[place] = make_table(plant_type_place_e(place));
        return made;
    }();
    return tables.at(plant_type);
}

std::vector<std::wstring> offered_place_clashes()
{
    std::vector<std::wstring> clashes;
    for (const auto& [plant_type, groups] : declared_groups())
        for (std::size_t i = 0; i < groups.size(); ++i)
            for (std::size_t j = i + 1; j < groups.size(); ++j)
                if (groups[i].place == groups[j].place)
                    clashes.push_back(std::to_wstring(plant_type) + L": " + std::to_wstring(groups[i].place));
    return clashes;
}

} // namespace doc
