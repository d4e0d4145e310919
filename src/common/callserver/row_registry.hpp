#pragma once
// The row registry of the call-server database builder: which row of which table stands for
// which plant vertex. The tree walks find a vertex's rows through it and point the "plant_tree"
// and "aux_tree" rows at them by the entry's id column.
//
// Entries are appended while the plant is walked, then sorted by vertex id (stable, so the
// entries of one vertex keep the order in which they were made) before the trees are built;
// lookups are lower bounds by vertex id, and folder entries made by the walks are inserted at
// the place of the lookup so the registry stays sorted.
#include <cstdint>
#include <string>
#include <vector>

#include "callserver/sql_tables.hpp"
#include "core/plant.hpp"

namespace net {

using row_registry_t = std::vector<plant::details::row_ref_t>;

// The id column names through which tree rows point to the rows of the other tables (the
// spellings are the server's column names).
namespace id_columns {
inline constexpr char utente_id[] = "utente_id";
inline constexpr char server_id[] = "server_id";
inline constexpr char targa_id[] = "targa_id";
inline constexpr char gruppiattuatori_id[] = "gruppiattuatori_id";
inline constexpr char contacts_id[] = "contacts_id";
inline constexpr char troncone_id[] = "troncone_id";
inline constexpr char folder_id[] = "folder_id";
inline constexpr char portiere_id[] = "portiere_id";
inline constexpr char queue_id[] = "queue_id";
inline constexpr char gwvoip_id[] = "gwvoip_id";
inline constexpr char gwexten_id[] = "gwexten_id";
} // namespace id_columns

// Appends {vertex, id, column} (empty select texts).
void register_row(row_registry_t& registry, plant::vertex_handle_t vertex, std::int32_t id, const char* column);

// One adder per id column: (registry, vertex, row) appends {vertex, row.id, column}.
#define LZ_CALLSERVER_REGISTER(column)                                                              \
    template <class Row>                                                                            \
    void register_##column(row_registry_t& registry, plant::vertex_handle_t vertex, const Row& row) \
    {                                                                                               \
        register_row(registry, vertex, row.id, id_columns::column);                                 \
    }
LZ_CALLSERVER_REGISTER(utente_id)
LZ_CALLSERVER_REGISTER(server_id)
LZ_CALLSERVER_REGISTER(targa_id)
LZ_CALLSERVER_REGISTER(gruppiattuatori_id)
LZ_CALLSERVER_REGISTER(contacts_id)
LZ_CALLSERVER_REGISTER(troncone_id)
LZ_CALLSERVER_REGISTER(portiere_id)
LZ_CALLSERVER_REGISTER(queue_id)
LZ_CALLSERVER_REGISTER(gwvoip_id)
LZ_CALLSERVER_REGISTER(gwexten_id)
#undef LZ_CALLSERVER_REGISTER

// Sorts the entries by the vertex id of their vertex; entries of one vertex keep their order.
void sort_registry(const plant::plant_t& plant, row_registry_t& registry);
// The first entry whose vertex id is not below the vertex's: the vertex's first entry, or
// the first entry of a later vertex, or the end. The registry must be sorted.
row_registry_t::iterator find_first_entry(const plant::plant_t& plant, row_registry_t& registry,
                                          plant::vertex_handle_t vertex);

} // namespace net
