#include "callserver/sql_tables.hpp"

#include <ostream>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "shell/md5.hpp"

namespace net {

using namespace plant::details;

namespace {

constexpr std::size_t description_bytes = 50;
constexpr std::size_t user_name_bytes = 20;

const std::string by_username = " from sip_buddies s where s.username = ";
const std::string by_accountcode = " from sip_buddies s where s.accountcode = ";

// The subselect of the account whose user name is `name`.
void add_account_by_username(sql_insert_t& statement, const std::wstring& name)
{
    statement.add_select("s.id", "sipaccount_id", by_username + sql_quote_wide(name));
}

// A tree row's pointer to the row it stands for: the plain key, or the entry's subselect.
void add_tree_reference(sql_insert_t& statement, const row_ref_t& ref)
{
    if (ref.select_suffix.empty())
        statement.add_int(ref.key, ref.id_column);
    else
        statement.add_select(ref.select_expression, ref.id_column, ref.select_suffix);
}

const server_features_t& features_of(const sql_insert_t& statement)
{
    return statement.options();
}

} // namespace

// ---- names ---------------------------------------------------------------------------------

#define LZ_SQL_TABLE(Row, name)                                                                                        \
    template <>                                                                                                        \
    const char* sql_table_name<Row>()                                                                                  \
    {                                                                                                                  \
        return name;                                                                                                   \
    }                                                                                                                  \
    template <>                                                                                                        \
    std::string make_delete_statement<Row>(bool sqlite, bool enabled)                                                  \
    {                                                                                                                  \
        return make_delete_text(name, sqlite, enabled);                                                                \
    }
LZ_SQL_TABLE(plant_node_t, "plant_tree")
LZ_SQL_TABLE(extension_row_t, "extension")
LZ_SQL_TABLE(phone_book_row_t, "phone_book")
LZ_SQL_TABLE(l3addr_to_sipaccount_row_t, "l3addr_to_sipaccount")
LZ_SQL_TABLE(aux_node_t, "aux_tree")
LZ_SQL_TABLE(folder_row_t, "folder")
LZ_SQL_TABLE(r_tronconi_sipaccount_row_t, "r_tronconi_sipaccount")
LZ_SQL_TABLE(r_portieri_targhe_row_t, "r_portieri_targhe")
LZ_SQL_TABLE(preferiti_row_t, "preferiti")
LZ_SQL_TABLE(preferiti_utenti_row_t, "preferiti_utenti")
LZ_SQL_TABLE(queue_member_attivi_row_t, "queue_member_attivi")
LZ_SQL_TABLE(queue_member_row_t, "queue_member")
LZ_SQL_TABLE(queue_row_t, "queue")
LZ_SQL_TABLE(portieri_row_t, "portieri")
LZ_SQL_TABLE(utenti_row_t, "utenti")
LZ_SQL_TABLE(gwextension_row_t, "gwextension")
LZ_SQL_TABLE(gwvoip_row_t, "gwvoip")
LZ_SQL_TABLE(server_row_t, "server")
LZ_SQL_TABLE(r_l3netmask_targhe_row_t, "r_l3netmask_targhe")
LZ_SQL_TABLE(gruppi_permessi_row_t, "gruppi_permessi")
LZ_SQL_TABLE(comandiaux_row_t, "comandiaux")
LZ_SQL_TABLE(contacts_row_t, "contacts")
LZ_SQL_TABLE(gruppi_attuatori_row_t, "gruppi_attuatori")
LZ_SQL_TABLE(targhe_row_t, "targhe")
LZ_SQL_TABLE(sip_buddies_row_t, "sip_buddies")
LZ_SQL_TABLE(tronconi_row_t, "tronconi")
LZ_SQL_TABLE(l3netmask_row_t, "l3netmask")
#undef LZ_SQL_TABLE

// ---- columns -------------------------------------------------------------------------------

void add_unit_columns(sql_insert_t& statement, const unit_row_t& row)
{
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    statement.add_hex4(static_cast<std::uint32_t>(row.addr), "addr");
    statement.add_int(row.id, "id");
    if (row.trunk_id != 0)
        statement.add_int(row.trunk_id, "trunk_id");
}

void add_row_columns(sql_insert_t& statement, const aux_node_t& row)
{
    statement.add_int(row.lft, "lft");
    statement.add_int(row.rght, "rght");
    add_tree_reference(statement, row.ref);
}

void add_row_columns(sql_insert_t& statement, const plant_node_t& row)
{
    if (row.bitmask.size() > max_plant_tree_bitmask)
        doc::throw_document_exception(translate(L"Too many permissions set in unit view"));
    statement.add_wtext(row.bitmask, "bitmask");
    add_row_columns(statement, static_cast<const aux_node_t&>(row));
}

void add_row_columns(sql_insert_t& statement, const comandiaux_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    statement.add_int(row.aux_num, "aux_num");
    statement.add_int(row.netmask_id, "netmask_id");
    statement.add_int(row.gruppi_attuatori_id, "gruppi_attuatori_id");
}

void add_row_columns(sql_insert_t& statement, const extension_row_t& row)
{
    statement.add_wtext(row.exten, "exten");
}

void add_row_columns(sql_insert_t& statement, const folder_row_t& row)
{
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    statement.add_int(row.id, "id");
}

void add_row_columns(sql_insert_t& statement, const gruppi_attuatori_row_t& row)
{
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    statement.add_int(row.id, "id");
    if (row.trunk_id != 0)
        statement.add_int(row.trunk_id, "trunk_id");
    else
        statement.add_int(row.targa_id, "targa_id");
}

void add_row_columns(sql_insert_t& statement, const gruppi_permessi_row_t& row)
{
    statement.add_wtext(row.nome, "nome");
    statement.add_wtext(row.charperm, "charperm");
    statement.add_int(row.id, "id");
}

void add_row_columns(sql_insert_t& statement, const gwextension_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    statement.add_wtext_max(row.label, "label", description_bytes);
    statement.add_int(row.gwvoip_id, "gwvoip_id");
    statement.add_wtext(row.callcode, "callcode");
}

void add_row_columns(sql_insert_t& statement, const gwvoip_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    if (!row.callcode.empty())
        statement.add_wtext(row.callcode, "callcode");
    add_account_by_username(statement, row.sip_username);
}

void add_row_columns(sql_insert_t& statement, const l3addr_to_sipaccount_row_t& row)
{
    statement.add_wtext(row.l3addr, "l3addr");
    statement.add_wtext(row.sipaccount, "sipaccount");
}

void add_row_columns(sql_insert_t& statement, const l3netmask_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_int(row.baseaddr, "baseaddr");
    statement.add_int(row.netmask, "netmask");
}

void add_row_columns(sql_insert_t& statement, const phone_book_row_t& row)
{
    statement.add_wtext_max(row.description, "description", description_bytes);
    statement.add_wtext(row.short_number, "short_number");
    statement.add_hex(static_cast<std::uint32_t>(row.trunk), "trunknum");
    statement.add_hex4(static_cast<std::uint32_t>(row.addr), "addr");
    statement.add_wtext(row.sipaccount, "sipaccount");
}

void add_row_columns(sql_insert_t& statement, const portieri_row_t& row)
{
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    statement.add_int(row.id, "id");
    statement.add_wtext(row.username, "username");
    statement.add_wtext(row.password, "password");
    if (features_of(statement).callcode_ && !row.callcode.empty())
        statement.add_wtext(row.callcode, "callcode");
    statement.add_int(row.gruppi_permessi_id, "gruppi_permessi_id");
    statement.add_select("s.id", "sipaccount_id", by_accountcode + sql_quote_wide(row.accountcode));
}

void add_row_columns(sql_insert_t& statement, const queue_row_t& row)
{
    const auto& features = features_of(statement);
    statement.add_wtext(row.description, "description");
    statement.add_wtext(row.name, "name");
    statement.add_wtext(row.strategy, "strategy");
    if (row.timeout != 0)
        statement.add_int(row.timeout, "timeout");
    if (features.callcode_ && !row.callcode.empty())
        statement.add_wtext(row.callcode, "callcode");
    statement.add_int(row.id, "id");
    statement.add_int(row.server_id, "server_id");
    if (features.callmode_)
        statement.add_int(row.call_mode, "call_mode");
}

void add_row_columns(sql_insert_t& statement, const queue_member_row_t& row)
{
    statement.add_wtext(row.queue_name, "queue_name");
    statement.add_wtext(row.interface, "interface");
    statement.add_wtext(row.penalty, "penalty");
    if (row.trunk != 0) {
        statement.add_hex(static_cast<std::uint32_t>(row.trunk), "trunk");
        statement.add_hex4(static_cast<std::uint32_t>(row.addr), "addr");
    }
}

void add_row_columns(sql_insert_t& statement, const r_portieri_targhe_row_t& row)
{
    statement.add_int(row.portiere_id, "portiere_id");
    statement.add_int(row.targa_id, "targa_id");
}

void add_row_columns(sql_insert_t& statement, const r_tronconi_sipaccount_row_t& row)
{
    statement.add_select("t.id, s.id", "tronconi_id, sipaccount_id",
                         " from tronconi t, sip_buddies s where t.numero = " +
                             sql_quote(format_unsigned(static_cast<std::uint32_t>(row.trunk), 1, 16)) +
                             " and s.accountcode = " + sql_quote_wide(row.accountcode));
}

void add_row_columns(sql_insert_t& statement, const contacts_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    statement.add_int(row.tipo, "tipo");
    statement.add_int(row.addr, "addr");
    statement.add_int(row.gruppi_attuatori_id, "gruppi_attuatori_id");
}

void add_row_columns(sql_insert_t& statement, const r_l3netmask_targhe_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_int(row.l3netmask_id, "l3netmask_id");
    statement.add_int(row.targa_id, "targa_id");
}

void add_row_columns(sql_insert_t& statement, const server_row_t& row)
{
    statement.add_int(row.id, "id");
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    add_account_by_username(statement, row.sip_username);
    statement.add_text(row.ipaddress, "ipaddress");
    statement.add_bool(row.active, "active");
}

std::string make_md5secret(const sip_buddies_row_t& row)
{
    const std::string text = to_utf8(row.accountcode + L":asterisk:" + row.secret);
    unsigned char digest[md5_digest_size];
    md5_buffer(text.data(), text.size(), digest);
    static const char* const digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

void add_row_columns(sql_insert_t& statement, const sip_buddies_row_t& row)
{
    const auto& features = features_of(statement);
    statement.add_wtext(row.name, "name");
    statement.add_wtext(row.accountcode, "accountcode");
    statement.add_wtext(row.defaultuser, "defaultuser");
    statement.add_wtext(row.username, "username");
    if (features.asteriskmd5secret_ && !row.md5secret.empty())
        statement.add_text(make_md5secret(row), "md5secret");
    else if (!row.secret.empty())
        statement.add_wtext(row.secret, "secret");
    if (!row.fromuser.empty())
        statement.add_wtext(row.fromuser, "fromuser");
    if (!row.context.empty())
        statement.add_wtext(row.context, "context");
    if (!row.transport.empty())
        statement.add_wtext(row.transport, "transport");
    if (!row.host.empty()) {
        statement.add_wtext(row.auth, "auth");
        statement.add_wtext(row.host, "host");
        statement.add_int(row.port, "port");
    }
    if (!row.allow.empty())
        statement.add_wtext(row.allow, "allow");
    if (features.master_)
        statement.add_wtext(row.progressinband, "progressinband");
}

void add_row_columns(sql_insert_t& statement, const targhe_row_t& row)
{
    add_unit_columns(statement, row);
    statement.add_int(row.tipo, "tipo");
    if (!row.sip_username.empty())
        add_account_by_username(statement, row.sip_username);
}

void add_row_columns(sql_insert_t& statement, const tronconi_row_t& row)
{
    statement.add_hex(static_cast<std::uint32_t>(row.numero), "numero");
    statement.add_wtext_max(row.descrizione, "descrizione", description_bytes);
    statement.add_int(row.id, "id");
}

void add_row_columns(sql_insert_t& statement, const utenti_row_t& row)
{
    const auto& features = features_of(statement);
    add_unit_columns(statement, row);
    statement.add_bool(row.enabled, "enabled");
    if (row.has_account)
        statement.add_int(row.gruppi_permessi_id, "gruppi_permessi_id");
    if (features.callcode_ && !row.callcode.empty())
        statement.add_wtext(row.callcode, "callcode");
    if (row.has_account) {
        if (row.enabled)
            statement.add_wtext_max(row.username, "username", user_name_bytes);
        add_account_by_username(statement, row.sip_username);
    }
    if (features.master_)
        statement.add_wtext(row.videotype, "videotype");
    if (features.sn_)
        statement.add_wtext(row.sn, "sn");
    if (features.appremotecmds_)
        statement.add_bool(row.app_remote_commands, "app_remote_commands");
}

// ---- writers -------------------------------------------------------------------------------

template <class Row>
std::ostream& sql_table_writer_t<Row>::write(std::ostream& out) const
{
    return write_insert_rows(out, name_, features_, rows_,
                             [](sql_insert_t& statement, const Row& row) { add_row_columns(statement, row); });
}

template class sql_table_writer_t<plant_node_t>;
template class sql_table_writer_t<extension_row_t>;
template class sql_table_writer_t<phone_book_row_t>;
template class sql_table_writer_t<l3addr_to_sipaccount_row_t>;
template class sql_table_writer_t<aux_node_t>;
template class sql_table_writer_t<folder_row_t>;
template class sql_table_writer_t<r_tronconi_sipaccount_row_t>;
template class sql_table_writer_t<r_portieri_targhe_row_t>;
template class sql_table_writer_t<queue_member_attivi_row_t>;
template class sql_table_writer_t<queue_member_row_t>;
template class sql_table_writer_t<queue_row_t>;
template class sql_table_writer_t<portieri_row_t>;
template class sql_table_writer_t<utenti_row_t>;
template class sql_table_writer_t<gwextension_row_t>;
template class sql_table_writer_t<gwvoip_row_t>;
template class sql_table_writer_t<server_row_t>;
template class sql_table_writer_t<r_l3netmask_targhe_row_t>;
template class sql_table_writer_t<gruppi_permessi_row_t>;
template class sql_table_writer_t<comandiaux_row_t>;
template class sql_table_writer_t<contacts_row_t>;
template class sql_table_writer_t<gruppi_attuatori_row_t>;
template class sql_table_writer_t<targhe_row_t>;
template class sql_table_writer_t<sip_buddies_row_t>;
template class sql_table_writer_t<tronconi_row_t>;
template class sql_table_writer_t<l3netmask_row_t>;

} // namespace net
