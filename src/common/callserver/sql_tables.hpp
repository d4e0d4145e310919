#pragma once
// The 27 tables of the call server's configuration database: one row record per table, the
// table names, the statements that empty them, the columns each row adds to its INSERT
// statement and the writer of one table (one INSERT per row, in container order).
//
// Records keep wide texts (UTF-16 units in a std::wstring); the statements hold their UTF-8
// form, quoted by net::sql_quote. "node" members name plant vertices and are never written.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/nodes.hpp"
#include "panel_catalogue/sql_insert.hpp"
#include "programming/plate_features.hpp"

namespace plant::details {

// One entry of the row registry: the row that stands for a plant vertex, and the column
// through which a tree row points to it ("utente_id", "targa_id", "folder_id", ...).
struct row_ref_t {
    vertex_handle_t vertex = nullptr;
    std::int32_t key = 0;
    std::string id_column;
    // Both empty in the entries made here; a tree row then writes the plain key.
    std::string select_expression;
    std::string select_suffix;
};

// "aux_tree": nested-set numbers and the row the tree node stands for.
struct aux_node_t {
    std::int32_t rght = 0;
    std::int32_t lft = 0;
    row_ref_t ref;
};

// "plant_tree": the aux_tree fields and the permission characters below the node (each
// UTF-16 unit one group's charperm, ascending, each once).
struct plant_node_t : aux_node_t {
    std::wstring bitmask;
};

struct comandiaux_row_t {
    std::int32_t id = 0;
    std::wstring descrizione;
    std::int32_t aux_num = 0;
    std::int32_t netmask_id = 0;
    std::int32_t gruppi_attuatori_id = 0;
};

struct extension_row_t {
    std::wstring exten;
};

struct folder_row_t {
    std::wstring descrizione;
    std::int32_t id = 0;
};

struct gruppi_attuatori_row_t {
    std::wstring descrizione;
    std::int32_t id = 0;
    std::int32_t trunk_id = 0;
    std::int32_t targa_id = 0;
};

struct gruppi_permessi_row_t {
    std::wstring nome;
    std::wstring charperm;
    std::int32_t id = 0;
};

struct gwextension_row_t {
    std::int32_t id = 0;
    std::wstring descrizione;
    std::wstring label;
    std::int32_t gwvoip_id = 0;
    std::wstring callcode;
};

struct gwvoip_row_t {
    std::int32_t id = 0;
    std::wstring descrizione;
    std::wstring sip_username;
    std::wstring callcode;
};

struct l3addr_to_sipaccount_row_t {
    std::wstring l3addr;
    std::wstring sipaccount;
};

struct l3netmask_row_t {
    std::int32_t id = 0;
    std::int32_t baseaddr = 0;
    std::int32_t netmask = 0;
};

struct phone_book_row_t {
    std::wstring description;
    std::wstring short_number;
    std::int32_t trunk = 0;
    std::int32_t addr = 0;
    std::wstring sipaccount;
};

struct portieri_row_t {
    std::wstring descrizione;
    std::int32_t id = 0;
    std::wstring username;
    std::wstring password;
    std::wstring accountcode;
    std::wstring callcode;
    std::int32_t gruppi_permessi_id = 0;
    vertex_handle_t node = nullptr;
};

struct queue_row_t {
    std::wstring description;
    std::wstring name;
    std::wstring strategy;
    std::wstring callcode;
    std::int32_t timeout = 0;
    std::int32_t id = 0;
    std::int32_t server_id = 0;
    std::int32_t call_mode = 0;
};

struct queue_member_row_t {
    std::wstring queue_name;
    std::wstring interface;
    std::wstring penalty;
    std::int32_t addr = 0;
    std::int32_t trunk = 0;
};

// "queue_member_attivi" rows: the same record in a table of their own.
struct queue_member_attivi_row_t : queue_member_row_t {
    queue_member_attivi_row_t() = default;
    explicit queue_member_attivi_row_t(const queue_member_row_t& row) : queue_member_row_t(row) {}
};

struct r_portieri_targhe_row_t {
    std::int32_t portiere_id = 0;
    std::int32_t targa_id = 0;
};

struct r_tronconi_sipaccount_row_t {
    std::int32_t trunk = 0;
    std::wstring accountcode;
};

struct contacts_row_t {
    std::int32_t id = 0;
    std::wstring descrizione;
    std::int32_t tipo = 0;
    std::int32_t addr = 0;
    std::int32_t gruppi_attuatori_id = 0;
};

struct r_l3netmask_targhe_row_t {
    std::int32_t id = 0;
    std::int32_t l3netmask_id = 0;
    std::int32_t targa_id = 0;
};

struct server_row_t {
    std::int32_t id = 0;
    std::wstring descrizione;
    std::wstring sip_username;
    std::string ipaddress;
    bool active = false;
};

// One SIP account. A non-empty md5secret is a marker: with the server's
// asteriskmd5secret_ the statement carries the digest of accountcode ":asterisk:" secret
// in place of the secret.
struct sip_buddies_row_t {
    std::wstring name;
    std::wstring accountcode;
    std::wstring defaultuser;
    std::wstring username;
    std::wstring secret;
    std::wstring md5secret;
    std::wstring progressinband;
    std::wstring fromuser;
    std::wstring context;
    std::wstring transport;
    std::wstring auth;
    std::wstring host;
    std::int32_t port = 0;
    std::wstring allow;

    // name, accountcode, defaultuser and username := user name; secret := word + user name;
    // with a non-empty word md5secret := secret (the marker).
    void set_account(const std::wstring& user_name, const std::wstring& word);
};

// The leading part of "targhe" and "utenti" rows.
struct unit_row_t {
    std::wstring descrizione;
    std::int32_t addr = 0; // the statement writes its low 16 bits
    std::int32_t trunk_id = 0;
    std::int32_t id = 0;
};

struct targhe_row_t : unit_row_t {
    std::int32_t tipo = 0;
    std::wstring sip_username;
};

struct tronconi_row_t {
    std::int32_t numero = 0;
    std::wstring descrizione;
    std::int32_t id = 0;
};

struct utenti_row_t : unit_row_t {
    std::wstring username;
    std::wstring callcode;
    std::wstring sip_username;
    std::wstring sn;
    std::wstring videotype;
    std::int32_t gruppi_permessi_id = 0;
    bool enabled = false;
    bool has_account = false;
    bool app_remote_commands = false;
    vertex_handle_t node = nullptr;
};

// The two tables that are only ever emptied.
struct preferiti_row_t {};
struct preferiti_utenti_row_t {};

} // namespace plant::details

namespace net {

using server_features_t = plant::plate_info_t::features_t;

// The table of a row record.
template <class Row>
const char* sql_table_name();

// "DELETE FROM <table>;\n" and the separator of the flag; empty when not enabled.
template <class Row>
std::string make_delete_statement(bool sqlite, bool enabled);

#define LZ_CALLSERVER_TABLE(Row)                                                                                       \
    template <>                                                                                                        \
    const char* sql_table_name<plant::details::Row>();                                                                 \
    template <>                                                                                                        \
    std::string make_delete_statement<plant::details::Row>(bool sqlite, bool enabled);
LZ_CALLSERVER_TABLE(plant_node_t)
LZ_CALLSERVER_TABLE(extension_row_t)
LZ_CALLSERVER_TABLE(phone_book_row_t)
LZ_CALLSERVER_TABLE(l3addr_to_sipaccount_row_t)
LZ_CALLSERVER_TABLE(aux_node_t)
LZ_CALLSERVER_TABLE(folder_row_t)
LZ_CALLSERVER_TABLE(r_tronconi_sipaccount_row_t)
LZ_CALLSERVER_TABLE(r_portieri_targhe_row_t)
LZ_CALLSERVER_TABLE(preferiti_row_t)
LZ_CALLSERVER_TABLE(preferiti_utenti_row_t)
LZ_CALLSERVER_TABLE(queue_member_attivi_row_t)
LZ_CALLSERVER_TABLE(queue_member_row_t)
LZ_CALLSERVER_TABLE(queue_row_t)
LZ_CALLSERVER_TABLE(portieri_row_t)
LZ_CALLSERVER_TABLE(utenti_row_t)
LZ_CALLSERVER_TABLE(gwextension_row_t)
LZ_CALLSERVER_TABLE(gwvoip_row_t)
LZ_CALLSERVER_TABLE(server_row_t)
LZ_CALLSERVER_TABLE(r_l3netmask_targhe_row_t)
LZ_CALLSERVER_TABLE(gruppi_permessi_row_t)
LZ_CALLSERVER_TABLE(comandiaux_row_t)
LZ_CALLSERVER_TABLE(contacts_row_t)
LZ_CALLSERVER_TABLE(gruppi_attuatori_row_t)
LZ_CALLSERVER_TABLE(targhe_row_t)
LZ_CALLSERVER_TABLE(sip_buddies_row_t)
LZ_CALLSERVER_TABLE(tronconi_row_t)
LZ_CALLSERVER_TABLE(l3netmask_row_t)
#undef LZ_CALLSERVER_TABLE

// Thrown while a plant_tree row is added whose bitmask exceeds this many units.
inline constexpr std::size_t max_plant_tree_bitmask = 49000;

// The leading columns of targhe and utenti rows: descrizione (50 bytes), addr (four hex
// digits), id, and trunk_id when not 0.
void add_unit_columns(sql_insert_t& statement, const plant::details::unit_row_t& row);

// The columns of one row, in the table's order and under its conditions (the feature set is
// the statement's).
void add_row_columns(sql_insert_t& statement, const plant::details::aux_node_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::plant_node_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::comandiaux_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::extension_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::folder_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::gruppi_attuatori_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::gruppi_permessi_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::gwextension_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::gwvoip_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::l3addr_to_sipaccount_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::l3netmask_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::phone_book_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::portieri_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::queue_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::queue_member_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::r_portieri_targhe_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::r_tronconi_sipaccount_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::contacts_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::r_l3netmask_targhe_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::server_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::sip_buddies_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::targhe_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::tronconi_row_t& row);
void add_row_columns(sql_insert_t& statement, const plant::details::utenti_row_t& row);

// The md5secret value of a row: lower-case hex MD5 of UTF-8(accountcode ":asterisk:" secret).
std::string make_md5secret(const plant::details::sip_buddies_row_t& row);

// The INSERT statements of one table, one per row in container order. Holds a reference to
// the rows (which must outlive it) and its own copy of the feature set.
template <class Row>
class sql_table_writer_t {
public:
    sql_table_writer_t(const std::vector<Row>& rows, const server_features_t& features)
        : rows_(rows), name_(sql_table_name<Row>()), features_(features)
    {
    }
    std::ostream& write(std::ostream& out) const;

private:
    const std::vector<Row>& rows_;
    std::string name_;
    server_features_t features_;
};

// Defined for the 25 tables that have rows.
#define LZ_CALLSERVER_WRITER(Row) extern template class sql_table_writer_t<plant::details::Row>;
LZ_CALLSERVER_WRITER(plant_node_t)
LZ_CALLSERVER_WRITER(extension_row_t)
LZ_CALLSERVER_WRITER(phone_book_row_t)
LZ_CALLSERVER_WRITER(l3addr_to_sipaccount_row_t)
LZ_CALLSERVER_WRITER(aux_node_t)
LZ_CALLSERVER_WRITER(folder_row_t)
LZ_CALLSERVER_WRITER(r_tronconi_sipaccount_row_t)
LZ_CALLSERVER_WRITER(r_portieri_targhe_row_t)
LZ_CALLSERVER_WRITER(queue_member_attivi_row_t)
LZ_CALLSERVER_WRITER(queue_member_row_t)
LZ_CALLSERVER_WRITER(queue_row_t)
LZ_CALLSERVER_WRITER(portieri_row_t)
LZ_CALLSERVER_WRITER(utenti_row_t)
LZ_CALLSERVER_WRITER(gwextension_row_t)
LZ_CALLSERVER_WRITER(gwvoip_row_t)
LZ_CALLSERVER_WRITER(server_row_t)
LZ_CALLSERVER_WRITER(r_l3netmask_targhe_row_t)
LZ_CALLSERVER_WRITER(gruppi_permessi_row_t)
LZ_CALLSERVER_WRITER(comandiaux_row_t)
LZ_CALLSERVER_WRITER(contacts_row_t)
LZ_CALLSERVER_WRITER(gruppi_attuatori_row_t)
LZ_CALLSERVER_WRITER(targhe_row_t)
LZ_CALLSERVER_WRITER(sip_buddies_row_t)
LZ_CALLSERVER_WRITER(tronconi_row_t)
LZ_CALLSERVER_WRITER(l3netmask_row_t)
#undef LZ_CALLSERVER_WRITER

template <class Row>
std::ostream& operator<<(std::ostream& out, const sql_table_writer_t<Row>& writer)
{
    return writer.write(out);
}

} // namespace net
