#pragma once
// Draft row records until the table header lands (replaced by callserver/sql_tables.hpp).
#include <cstdint>
#include <string>

#include "core/nodes.hpp"

namespace plant::details {

struct row_ref_t {
    vertex_handle_t vertex = nullptr;
    std::int32_t key = 0;
    std::string id_column;
    std::string select_expression;
    std::string select_suffix;
};

struct aux_node_t {
    std::int32_t rght = 0;
    std::int32_t lft = 0;
    row_ref_t ref;
};

struct plant_node_t : aux_node_t {
    std::wstring bitmask;
};

struct folder_row_t {
    std::wstring descrizione;
    std::int32_t id = 0;
};

struct null_descr_exception_t {};

struct unit_row_t {
    std::wstring descrizione;
    std::int32_t addr = 0;
    std::int32_t trunk_id = 0;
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

struct targhe_row_t : unit_row_t {
    std::int32_t tipo = 0;
    std::wstring sip_username;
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

struct phone_book_row_t {
    std::wstring description;
    std::wstring short_number;
    std::int32_t trunknum = 0;
    std::int32_t addr = 0;
    std::wstring sipaccount;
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

struct extension_row_t {
    std::wstring exten;
};

struct l3addr_to_sipaccount_row_t {
    std::wstring l3addr;
    std::wstring sipaccount;
};

struct server_row_t {
    std::int32_t id = 0;
    std::wstring descrizione;
    std::wstring sip_username;
    std::string ipaddress;
    bool active = false;
};

struct comandiaux_row_t {
    std::int32_t id = 0;
    std::wstring descrizione;
    std::int32_t aux_num = 0;
    std::int32_t netmask_id = 0;
    std::int32_t gruppi_attuatori_id = 0;
};

struct tronconi_row_t {
    std::int32_t numero = 0;
    std::wstring descrizione;
    std::int32_t id = 0;
};

struct r_tronconi_sipaccount_row_t {
    std::int32_t numero = 0;
    std::wstring accountcode;
};

struct contacts_row_t {
    std::int32_t id = 0;
    std::wstring descrizione;
    std::int32_t tipo = 0;
    std::int32_t addr = 0;
    std::int32_t gruppi_attuatori_id = 0;
};

} // namespace plant::details
