#pragma once
// The tables of an IP panel's own database that the generated scripts fill ("Plant.sql",
// "Sipconf.sql", "LocalEventRules.sql"): one row record per table, the builders that turn
// plant nodes into rows, the statement that empties a table, and the table object that writes
// one INSERT statement per row. Texts are narrow UTF-8; integers are written as the unsigned
// decimal of their 32-bit pattern.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "core/nodes.hpp"
#include "panel_catalogue/sql_insert.hpp"
#include "programming/plate_features.hpp"

namespace plant {
class plant_t;
class node_addressable_t;
class node_named_t;
class node_plate_ip_t;
struct short_code_t;
} // namespace plant

namespace net {
class prog_pool_t;
} // namespace net

namespace net::panel_sql {

using vertex_handle_t = plant::vertex_handle_t;
using options_t = plant::plate_info_t::features_t;

struct auth_info_x_row_t {
    std::int32_t quor_id = 0; // "__quor__id"
    std::string username;
    std::string passwd; // always empty: written as NULL
    std::string userid;
    auth_info_x_row_t() = default;
    // Both names the panel's SIP account text (format_address).
    explicit auth_info_x_row_t(const plant::node_plate_ip_t& panel);
};

struct codes_row_t {
    std::int32_t spare = 0;
    std::string code;
    std::int32_t code_type = 0;
    std::int32_t input_addr = 0;
    codes_row_t() = default;
    codes_row_t(std::string code, std::int32_t code_type, std::int32_t input_addr);
};

struct contact_member_row_t {
    std::int32_t id = 0;
    std::string description;
    std::int32_t contact_id = 0;
    contact_member_row_t() = default;
    // Increments the counter and takes its new value as id.
    contact_member_row_t(const plant::node_named_t& member, std::int32_t contact_id, std::int32_t& counter);
};

struct contact_row_t {
    std::int32_t id = 0;
    std::string description;
    std::int32_t type = 0;
};

struct event_rules_row_t {
    std::int32_t spare = 0;
    std::int32_t addr_group = 0;
    std::int32_t addr_mask = 0;
    std::int32_t rele = 0;
    std::int32_t event = 0;
};

struct extension_row_t {
    std::int32_t id = 0;
    std::string description;
    std::int32_t type = 0;
    std::string sipAccount;
    std::string quorL3Address; // eight upper-case hexadecimal digits
    std::string shortNumber;   // the call code of a Marlo user, else empty
    std::int32_t contact_id = 0;
    extension_row_t() = default;
    // Increments the counter and takes its new value as id.
    extension_row_t(const plant::node_addressable_t& node, std::int32_t type, std::int32_t contact_id,
                    std::int32_t& counter);
};

struct homepage_functions_row_t {
    std::int32_t pos = 0;
    std::int32_t type = 0;
    std::string description;
    std::string spare;
    std::string rawdata;
    homepage_functions_row_t() = default;
    homepage_functions_row_t(std::int32_t pos, std::int32_t type, std::string description, std::string rawdata);
    homepage_functions_row_t(std::int32_t pos, std::int32_t type, std::string rawdata);
};

struct homepage_layout_row_t {
    std::string func;
    std::string spare1;
    std::string custom_homepage_text;
    std::string spare2;
    homepage_layout_row_t() = default;
    homepage_layout_row_t(const std::wstring& func, const std::wstring& custom_homepage_text);
    explicit homepage_layout_row_t(const std::wstring& func);
};

struct homepage_search_button_layout_row_t {
    std::int32_t pos = 0;
    std::int32_t contact_id = 0;
};

struct homepage_search_group_contact_row_t {
    std::int32_t search_group_id = 0;
    std::int32_t contact_id = 0;
};

struct homepage_search_group_row_t {
    std::int32_t id = 0;
    std::string description;
    std::int32_t type = 0;
    std::string prefix;
    std::string spare;
    homepage_search_group_row_t() = default;
    homepage_search_group_row_t(std::int32_t id, std::string description);
    // id 0 (written only when the prefix is empty).
    homepage_search_group_row_t(std::string description, std::int32_t type, std::string prefix);
};

struct keypad_button_row_t {
    std::int32_t id = 0;
    std::int32_t number = 0;
    std::int32_t extension_id = 0;
};

struct language_row_t {
    std::int32_t id = 1;
    std::string code;
    language_row_t() = default;
    explicit language_row_t(const std::wstring& code);
};

struct proxy_x_row_t {
    std::int32_t quor_id = 0; // "__quor__id"
    std::string reg_proxy;
    std::string reg_identity;
    std::int32_t reg_expires = 120;
    std::int32_t reg_sendregister = 1;
    std::int32_t quor_proxytype = 0; // "__quor__proxytype"
    std::string quor_accountname;    // "__quor__accountname", written as NULL
    proxy_x_row_t() = default;
    proxy_x_row_t(const std::wstring& host, const std::wstring& account, const std::wstring& display_name);
};

struct shortnumber_row_t {
    std::string num;
    std::int32_t extension_id = 0;
};

// The table name of each row record.
template <class Row>
const char* table_name();
template <> const char* table_name<auth_info_x_row_t>();
template <> const char* table_name<codes_row_t>();
template <> const char* table_name<contact_member_row_t>();
template <> const char* table_name<contact_row_t>();
template <> const char* table_name<event_rules_row_t>();
template <> const char* table_name<extension_row_t>();
template <> const char* table_name<homepage_functions_row_t>();
template <> const char* table_name<homepage_layout_row_t>();
template <> const char* table_name<homepage_search_button_layout_row_t>();
template <> const char* table_name<homepage_search_group_contact_row_t>();
template <> const char* table_name<homepage_search_group_row_t>();
template <> const char* table_name<keypad_button_row_t>();
template <> const char* table_name<language_row_t>();
template <> const char* table_name<proxy_x_row_t>();
template <> const char* table_name<shortnumber_row_t>();

// "DELETE FROM <table>;\n" and the separator of the flag; empty when enabled is false.
template <class Row>
std::string delete_statement(bool sqlite, bool enabled = true);

// The row's columns, as the table's column list gives them.
void add_columns(sql_insert_t& statement, const auth_info_x_row_t& row);
void add_columns(sql_insert_t& statement, const codes_row_t& row);
void add_columns(sql_insert_t& statement, const contact_member_row_t& row);
void add_columns(sql_insert_t& statement, const contact_row_t& row);
void add_columns(sql_insert_t& statement, const event_rules_row_t& row);
void add_columns(sql_insert_t& statement, const extension_row_t& row);
void add_columns(sql_insert_t& statement, const homepage_functions_row_t& row);
void add_columns(sql_insert_t& statement, const homepage_layout_row_t& row);
void add_columns(sql_insert_t& statement, const homepage_search_button_layout_row_t& row);
void add_columns(sql_insert_t& statement, const homepage_search_group_contact_row_t& row);
void add_columns(sql_insert_t& statement, const homepage_search_group_row_t& row);
void add_columns(sql_insert_t& statement, const keypad_button_row_t& row);
void add_columns(sql_insert_t& statement, const language_row_t& row);
void add_columns(sql_insert_t& statement, const proxy_x_row_t& row);
void add_columns(sql_insert_t& statement, const shortnumber_row_t& row);

// Writes one INSERT statement per row of the vector, in order.
template <class Row>
class table_t {
public:
    table_t(const options_t& options, const std::vector<Row>& rows) : rows_(&rows), options_(options) {}
    std::ostream& write(std::ostream& out) const;

private:
    const std::vector<Row>* rows_;
    std::string name_ = table_name<Row>();
    options_t options_;
};

// Defined, with delete_statement, for the fifteen row records only.
extern template class table_t<auth_info_x_row_t>;
extern template class table_t<codes_row_t>;
extern template class table_t<contact_member_row_t>;
extern template class table_t<contact_row_t>;
extern template class table_t<event_rules_row_t>;
extern template class table_t<extension_row_t>;
extern template class table_t<homepage_functions_row_t>;
extern template class table_t<homepage_layout_row_t>;
extern template class table_t<homepage_search_button_layout_row_t>;
extern template class table_t<homepage_search_group_contact_row_t>;
extern template class table_t<homepage_search_group_row_t>;
extern template class table_t<keypad_button_row_t>;
extern template class table_t<language_row_t>;
extern template class table_t<proxy_x_row_t>;
extern template class table_t<shortnumber_row_t>;

template <class Row>
std::ostream& operator<<(std::ostream& out, const table_t<Row>& table)
{
    return table.write(out);
}

// The narrow decimal text of a signed value.
std::string to_decimal(std::int32_t value);
// The text without its leading '0' characters ("000" gives the empty text).
std::string strip_leading_zeros(const std::string& text);

// The Kelvane panel's own access checks from its programming pool, walked in order: value 24
// sets the current relay byte (its last byte; -1 before any), value 25 adds an event rule
// (event byte 0, group bytes 1-4, mask bytes 5-8, low byte first; the current relay byte),
// value 36 an access code: flags byte 0, the entry number in bytes 1-4 when bit 0 is set
// (otherwise the previous entry's number), then the entry's text. A badge (bits 3 and 2) is
// hashed with its text padded with "0" to 16 characters, a keypad code (bit 2, bits 3 and 1
// clear) without the "R" in front of it; texts are cut at a zero byte (a keypad code also at
// an "R") and at 16 bytes, with A-Z lowered. The code is the MD5 digest in lower-case
// hexadecimal; a code already listed is not added again. Short values are skipped.
void collect_local_codes(const net::prog_pool_t& pool, std::vector<codes_row_t>& codes,
                         std::vector<event_rules_row_t>& event_rules);

// The rows of one panel's "Plant.sql" (and of its "LocalEventRules.sql"), gathered while the
// plant is walked. Lives for one writer call.
class plant_data_t {
public:
    plant_data_t(const plant::plant_t& plant, const plant::node_plate_ip_t& panel);

    // Fills modules (the panel's button modules by position), then adds the contacts of the
    // users the panel's call keys reach (keypad buttons included).
    void collect_call_key_users(vertex_handle_t panel_vertex);
    // One contact with its extensions and contact members; a keypad button when with_button.
    void add_contact(const plant::short_code_t& entry, vertex_handle_t vertex, bool with_button);

    std::int32_t button_counter = 0;
    std::int32_t extension_counter = 0;
    // Button position -> the call address of its cell (the non-zero cells only).
    std::map<std::int32_t, std::uint32_t> modules;
    std::vector<keypad_button_row_t> keypad_buttons;
    std::vector<extension_row_t> extensions;
    std::vector<shortnumber_row_t> short_numbers;
    std::vector<contact_row_t> contacts;
    std::vector<contact_member_row_t> contact_members;
    std::vector<homepage_layout_row_t> homepage_layouts;
    std::vector<homepage_functions_row_t> homepage_functions;
    std::vector<homepage_search_button_layout_row_t> search_buttons;
    std::vector<homepage_search_group_row_t> search_groups;
    std::vector<homepage_search_group_contact_row_t> search_group_contacts;
    std::vector<codes_row_t> codes;
    std::vector<event_rules_row_t> event_rules;
    std::vector<language_row_t> languages;
    const plant::plant_t& plant;
    const plant::node_plate_ip_t& panel;
};

} // namespace net::panel_sql
