#include "panel_catalogue/panel_sql.hpp"

#include <ostream>

#include "base/text.hpp"
#include "core/nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/ip_panels.hpp"

namespace net::panel_sql {

namespace {

// The contact reference column: the row is inserted only when the contact exists.
void add_contact_reference(sql_insert_t& statement, std::int32_t contact_id)
{
    statement.add_select("c.id", "contact_id", " from contact c where c.id = " + to_decimal(contact_id));
}

void add_text_if_set(sql_insert_t& statement, const std::string& text, const std::string& column)
{
    if (!text.empty())
        statement.add_text(text, column);
}

} // namespace

// Row builders.

auth_info_x_row_t::auth_info_x_row_t(const plant::node_plate_ip_t& panel)
    : username(to_utf8(panel.format_address())), userid(username)
{
}

codes_row_t::codes_row_t(std::string code, std::int32_t code_type, std::int32_t input_addr)
    : code(std::move(code)), code_type(code_type), input_addr(input_addr)
{
}

contact_member_row_t::contact_member_row_t(const plant::node_named_t& member, std::int32_t contact_id,
                                           std::int32_t& counter)
    : id(++counter), description(to_utf8(member.get_name())), contact_id(contact_id)
{
}

extension_row_t::extension_row_t(const plant::node_addressable_t& node, std::int32_t type, std::int32_t contact_id,
                                 std::int32_t& counter)
    : id(++counter),
      description(to_utf8(node.get_name())),
      type(type),
      sipAccount(to_utf8(node.format_address())),
      quorL3Address(format_unsigned(node.get_address(), 8, 16)),
      contact_id(contact_id)
{
    if (const auto* user = dynamic_cast<const plant::node_user_marlo_t*>(&node))
        shortNumber = to_utf8(user->call_code_);
}

homepage_functions_row_t::homepage_functions_row_t(std::int32_t pos, std::int32_t type, std::string description,
                                                   std::string rawdata)
    : pos(pos), type(type), description(std::move(description)), rawdata(std::move(rawdata))
{
}

homepage_functions_row_t::homepage_functions_row_t(std::int32_t pos, std::int32_t type, std::string rawdata)
    : pos(pos), type(type), rawdata(std::move(rawdata))
{
}

homepage_layout_row_t::homepage_layout_row_t(const std::wstring& func, const std::wstring& custom_homepage_text)
    : func(to_utf8(func)), custom_homepage_text(to_utf8(custom_homepage_text))
{
}

homepage_layout_row_t::homepage_layout_row_t(const std::wstring& func) : func(to_utf8(func)) {}

homepage_search_group_row_t::homepage_search_group_row_t(std::int32_t id, std::string description)
    : id(id), description(std::move(description))
{
}

homepage_search_group_row_t::homepage_search_group_row_t(std::string description, std::int32_t type,
                                                         std::string prefix)
    : description(std::move(description)), type(type), prefix(std::move(prefix))
{
}

language_row_t::language_row_t(const std::wstring& code) : code(to_utf8(code)) {}

proxy_x_row_t::proxy_x_row_t(const std::wstring& host, const std::wstring& account, const std::wstring& display_name)
    : reg_proxy(to_utf8(L"sip:" + host))
{
    // The name sits between double quotes inside a quoted SQL text: its own double quotes and
    // apostrophes become the typographic closing quotes.
    std::wstring name = display_name;
    for (auto& c : name)
        if (c == L'"')
            c = L'\u201D';
    for (auto& c : name)
        if (c == L'\'')
            c = L'\u2019';
    reg_identity = to_utf8(L"\"" + name + L" \"<sip:" + account + L"@" + host + L">");
}

// Table names.

template <> const char* table_name<auth_info_x_row_t>() { return "auth_info_x"; }
template <> const char* table_name<codes_row_t>() { return "codes"; }
template <> const char* table_name<contact_member_row_t>() { return "contact_member"; }
template <> const char* table_name<contact_row_t>() { return "contact"; }
template <> const char* table_name<event_rules_row_t>() { return "event_rules"; }
template <> const char* table_name<extension_row_t>() { return "extension"; }
template <> const char* table_name<homepage_functions_row_t>() { return "homepage_functions"; }
template <> const char* table_name<homepage_layout_row_t>() { return "homepage_layout"; }
template <> const char* table_name<homepage_search_button_layout_row_t>() { return "homepage_search_button_layout"; }
template <> const char* table_name<homepage_search_group_contact_row_t>() { return "homepage_search_group_contact"; }
template <> const char* table_name<homepage_search_group_row_t>() { return "homepage_search_group"; }
template <> const char* table_name<keypad_button_row_t>() { return "keypad_button"; }
template <> const char* table_name<language_row_t>() { return "language"; }
template <> const char* table_name<proxy_x_row_t>() { return "proxy_x"; }
template <> const char* table_name<shortnumber_row_t>() { return "shortnumber"; }

template <class Row>
std::string delete_statement(bool sqlite, bool enabled)
{
    return make_delete_text(table_name<Row>(), sqlite, enabled);
}

// Columns.

void add_columns(sql_insert_t& statement, const auth_info_x_row_t& row)
{
    statement.add_int(row.quor_id, "__quor__id");
    statement.add_text(row.username, "username");
    statement.add_text(row.passwd, "passwd");
    statement.add_text(row.userid, "userid");
}

void add_columns(sql_insert_t& statement, const codes_row_t& row)
{
    add_text_if_set(statement, row.code, "code");
    statement.add_int(row.code_type, "code_type");
    statement.add_int(row.input_addr, "input_addr");
}

void add_columns(sql_insert_t& statement, const contact_member_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_text(row.description, "description");
    add_contact_reference(statement, row.contact_id);
}

void add_columns(sql_insert_t& statement, const contact_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_text(row.description, "description");
    statement.add_int(row.type, "type");
}

void add_columns(sql_insert_t& statement, const event_rules_row_t& row)
{
    statement.add_int(row.addr_group, "addr_group");
    statement.add_int(row.addr_mask, "addr_mask");
    statement.add_int(row.rele, "rele");
    statement.add_int(row.event, "event");
}

void add_columns(sql_insert_t& statement, const extension_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_int(row.type, "type");
    statement.add_text(row.description, "description");
    statement.add_text(row.sipAccount, "sipAccount");
    statement.add_text(row.quorL3Address, "quorL3Address");
    statement.add_text(row.shortNumber, "shortNumber");
    add_contact_reference(statement, row.contact_id);
}

void add_columns(sql_insert_t& statement, const homepage_functions_row_t& row)
{
    statement.add_int(row.pos, "pos");
    statement.add_int(row.type, "type");
    add_text_if_set(statement, row.description, "description");
    statement.add_text(row.rawdata, "rawdata");
}

void add_columns(sql_insert_t& statement, const homepage_layout_row_t& row)
{
    add_text_if_set(statement, row.custom_homepage_text, "custom_homepage_text");
    statement.add_text(row.func, "func");
}

void add_columns(sql_insert_t& statement, const homepage_search_button_layout_row_t& row)
{
    statement.add_int(row.pos, "pos");
    statement.add_int(row.contact_id, "contact_id");
}

void add_columns(sql_insert_t& statement, const homepage_search_group_contact_row_t& row)
{
    statement.add_int(row.search_group_id, "search_group_id");
    statement.add_int(row.contact_id, "contact_id");
}

void add_columns(sql_insert_t& statement, const homepage_search_group_row_t& row)
{
    add_text_if_set(statement, row.description, "description");
    statement.add_int(row.type, "type");
    if (!row.prefix.empty())
        statement.add_text(row.prefix, "prefix");
    else
        statement.add_int(row.id, "id");
}

void add_columns(sql_insert_t& statement, const keypad_button_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_int(row.number, "number");
    statement.add_int(row.extension_id, "extension_id");
}

void add_columns(sql_insert_t& statement, const language_row_t& row)
{
    statement.add_int(row.id, "id");
    add_text_if_set(statement, row.code, "code");
}

void add_columns(sql_insert_t& statement, const proxy_x_row_t& row)
{
    statement.add_int(row.quor_id, "__quor__id");
    statement.add_text(row.reg_proxy, "reg_proxy");
    statement.add_text(row.reg_identity, "reg_identity");
    statement.add_int(row.reg_expires, "reg_expires");
    statement.add_int(row.reg_sendregister, "reg_sendregister");
    statement.add_int(row.quor_proxytype, "__quor__proxytype");
    statement.add_text(row.quor_accountname, "__quor__accountname");
}

void add_columns(sql_insert_t& statement, const shortnumber_row_t& row)
{
    statement.add_text(row.num, "num");
    statement.add_int(row.extension_id, "extension_id");
}

// Tables.

template <class Row>
std::ostream& table_t<Row>::write(std::ostream& out) const
{
    return write_insert_rows(out, name_, options_, *rows_,
                             [](sql_insert_t& statement, const Row& row) { add_columns(statement, row); });
}

#define LZ_PANEL_SQL_ROW(Row)                                                                                          \
    template std::string delete_statement<Row>(bool, bool);                                                            \
    template class table_t<Row>;
LZ_PANEL_SQL_ROW(auth_info_x_row_t)
LZ_PANEL_SQL_ROW(codes_row_t)
LZ_PANEL_SQL_ROW(contact_member_row_t)
LZ_PANEL_SQL_ROW(contact_row_t)
LZ_PANEL_SQL_ROW(event_rules_row_t)
LZ_PANEL_SQL_ROW(extension_row_t)
LZ_PANEL_SQL_ROW(homepage_functions_row_t)
LZ_PANEL_SQL_ROW(homepage_layout_row_t)
LZ_PANEL_SQL_ROW(homepage_search_button_layout_row_t)
LZ_PANEL_SQL_ROW(homepage_search_group_contact_row_t)
LZ_PANEL_SQL_ROW(homepage_search_group_row_t)
LZ_PANEL_SQL_ROW(keypad_button_row_t)
LZ_PANEL_SQL_ROW(language_row_t)
LZ_PANEL_SQL_ROW(proxy_x_row_t)
LZ_PANEL_SQL_ROW(shortnumber_row_t)
#undef LZ_PANEL_SQL_ROW

std::string to_decimal(std::int32_t value)
{
    return std::to_string(value);
}

std::string strip_leading_zeros(const std::string& text)
{
    return stdext::strip_leading_zeros(text, stdext::zeros_only_e::empty_e);
}

} // namespace net::panel_sql
