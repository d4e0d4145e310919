#include "callserver/server_database.hpp"

#include <sys/random.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"

namespace net {

using namespace plant::details;

bool is_server_up_to_date(const server_features_t& features)
{
    return features.basic_ && features.aux_ && features.asteriskmd5secret_ && features.callcode_ &&
           features.l3siplut_ && features.quibip_ && (!features.master_ || features.videoconf_);
}

std::wstring server_out_of_date_cause(const server_features_t& features)
{
    const std::wstring file = from_utf8(plant::plate_info_t::features_file_name);
    if (!features.basic_)
        return format_t(translate(L"the server's feature list \"%1\" is missing or unreadable in the home folder of "
                                  L"the service user \"%2\" (device setting \"console-user\")")) %
               file % cfg::get_service_user();
    struct required_t {
        bool server_features_t::*flag;
        const wchar_t* element;
    };
    static const required_t required[] = {{&server_features_t::aux_, L"<aux/>"},
                                          {&server_features_t::asteriskmd5secret_, L"<asteriskmd5secret/>"},
                                          {&server_features_t::callcode_, L"<callcode/>"},
                                          {&server_features_t::l3siplut_, L"<l3siplut/>"},
                                          {&server_features_t::quibip_, L"<quibip/>"}};
    std::wstring missing;
    for (const required_t& entry : required)
        if (!(features.*entry.flag))
            missing += (missing.empty() ? L"" : L", ") + std::wstring(entry.element);
    if (features.master_ && !features.videoconf_)
        missing += (missing.empty() ? L"" : L", ") + std::wstring(L"<videoconf/> (the plant has an IP monitor master)");
    return format_t(translate(L"the server's feature list \"%1\" lacks %2")) % file % missing;
}

void generate_server_database(const plant::plant_t& plant, std::ostream& out, const server_features_t& features,
                              plant::vertex_handle_t server, bool block_gateway)
{
    if (!opt::tolerant.get() && !is_server_up_to_date(features))
        doc::throw_document_exception(translate_string(L"Cannot complete programming: server not up to date") +
                                      L" - " + server_out_of_date_cause(features));
    server_database_t builder(out, features, plant, server, block_gateway);
    build_server_database(plant, builder);
}

void build_server_database(const plant::plant_t& plant, server_database_t& builder)
{
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) { builder.add_node(plant, vertex); });
    builder.finish();
}

plant::category_mask_t make_walk_mask(const server_features_t& features)
{
    plant::category_mask_t mask = plant::tree_categories();
    for (const plant::category_t category :
         {plant::plimplates_e, plant::tarnreceiver_e, plant::tarnplates_e, plant::tarnplate_e, plant::module_buttons_e,
          plant::module_rfid_e, plant::plimevent_e, plant::module_gorra_e, plant::code_input_e, plant::module_glm4_e,
          plant::module_glm8_e, plant::tradesman_e, plant::module_hrn2_e, plant::module_combo_e,
          plant::gsm_code_input_e})
        mask.clear(category);
    if (!features.aux_)
        mask.clear(plant::plimaccessories_e);
    return mask;
}

namespace {

// A number below 2^31 from the system's CSPRNG.
std::uint32_t system_random()
{
    std::uint32_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("getrandom failed");
        }
        got += static_cast<std::size_t>(n);
    }
    return value & 0x7FFFFFFFu;
}

} // namespace

lz::hook_t<std::uint32_t()>& server_database_random_source()
{
    static lz::hook_t<std::uint32_t()> source;
    return source;
}

server_database_t::server_database_t(std::ostream& out, const server_features_t& features, const plant::plant_t& plant,
                                     vertex_t server, bool block_gateway)
    : out_(out), features_(features), server_node_(server), walk_mask_(make_walk_mask(features)),
      block_gateway_(block_gateway), source_plant_(plant)
{
    random_ = server_database_random_source() ? server_database_random_source().function() : system_random;
    add_master_panel_server(plant);
    add_kestro_master_servers(plant, features_.kestromasterstatic2_);
    add_voskel_master_servers(plant, features_.kestromasterstatic2_);
}

server_database_t::~server_database_t() = default;

void server_database_t::add_node(const plant::plant_t& plant, vertex_t vertex)
{
    const auto& data = plant.data(vertex);
    if (data.type() == plant::pad_e)
        return;
    {
        debug_line_t line;
        line.put_ascii("PROGRAMMING... type: ");
        const auto* type = data.get_device_type_info();
        line.put_string(type ? type->get_display_name().c_str() : L"");
        line.put_ascii(" name: ");
        line.put_string(data.get_name().c_str());
    }
    if (!doc::is_linked_to_root(plant, vertex, &data))
        return;
    plant_ = &plant;
    try {
        add_marlo_user_rows(data, vertex);
        add_sip_node_rows(data, vertex);
        add_panel_and_camera_rows(data, vertex, targhe_);
        add_queue_rows(data, vertex, queue_);
        if (features_.aux_) {
            add_relay_contact(data, vertex);
            add_input_contact(data, vertex);
            add_aux_command_rows(data, vertex);
        }
        // The Ossel gateway's rows (each adder passes over other nodes).
        add_ossel_trunk(data, vertex, tronconi_);
        add_ossel_sip_accounts(data, vertex, sip_buddies_, ossel_account_e::trunk_e);
        add_ossel_sip_accounts(data, vertex, sip_buddies_, ossel_account_e::plate_e);
        add_ossel_trunk_accounts(data, vertex, r_tronconi_sipaccount_, ossel_account_e::trunk_e);
        add_ossel_trunk_accounts(data, vertex, r_tronconi_sipaccount_, ossel_account_e::plate_e);
        add_call_server_rows(data, vertex);
    } catch (const null_descr_exception_t&) {
        const auto parent = plant::find_parent_node(plant, vertex, plant::tree_categories());
        const std::wstring parent_name = parent ? plant::get_node_name(plant, parent) : std::wstring();
        doc::throw_document_exception(format_t(translate(L"A child of %1 has empty description")) % parent_name);
    }
}

void server_database_t::collect_l3addr_rows(rows_t<l3addr_to_sipaccount_row_t>& rows)
{
    plant::for_each_vertex(*plant_, [&](vertex_t vertex) {
        const auto& data = plant_->data(vertex);
        if (data.type() != plant::pad_e && doc::is_linked_to_root(*plant_, vertex, &data))
            add_l3addr_pair(data, rows);
    });
}

namespace {

// Every subselect key of the script names exactly one account row (and a trunk relation
// exactly one trunk): otherwise the server would silently lack the row, or hold it twice.
class account_keys_t {
public:
    explicit account_keys_t(const std::vector<sip_buddies_row_t>& accounts,
                            const std::vector<tronconi_row_t>& trunks)
    {
        for (const auto& account : accounts) {
            ++by_username_[account.username];
            ++by_accountcode_[account.accountcode];
        }
        for (const auto& trunk : trunks)
            ++trunks_[static_cast<std::uint32_t>(trunk.numero)];
    }

    void check_username(const std::wstring& key, const std::wstring& owner) const { check(by_username_, key, owner); }
    void check_accountcode(const std::wstring& key, const std::wstring& owner) const
    {
        check(by_accountcode_, key, owner);
    }
    void check_trunk(std::uint32_t numero, const std::wstring& accountcode) const
    {
        const std::wstring owner = L"trunk " + from_utf8(format_unsigned(numero, 1, 16));
        const auto found = trunks_.find(numero);
        if (found == trunks_.end() || found->second != 1)
            refuse(owner, owner);
        check(by_accountcode_, accountcode, owner);
    }

private:
    using counts_t = std::map<std::wstring, int>;
    static void check(const counts_t& counts, const std::wstring& key, const std::wstring& owner)
    {
        const auto found = counts.find(key);
        if (found == counts.end() || found->second != 1)
            refuse(key, owner);
    }
    [[noreturn]] static void refuse(const std::wstring& key, const std::wstring& owner)
    {
        doc::throw_document_exception(format_t(translate(L"SIP account %1 of %2 is missing or not unique")) % key %
                                      owner);
    }
    counts_t by_username_;
    counts_t by_accountcode_;
    std::map<std::uint32_t, int> trunks_;
};

} // namespace

void server_database_t::finish()
{
    if (!plant_)
        return;
    add_porter_plate_relations();
    for (const plant::category_t category :
         {plant::category_t(1), plant::category_t(4), plant::category_t(5), plant::category_t(6),
          plant::category_t(11)})
        add_network_masks(category);
    std::stable_sort(registry_.begin(), registry_.end(), [this](const row_ref_t& a, const row_ref_t& b) {
        return plant_->get_vertex_id(a.vertex) < plant_->get_vertex_id(b.vertex);
    });
    const vertex_t root = plant::find_root_node(*plant_);
    std::uint32_t group_counter = 0;
    inherit_permissions(root, group_counter, {}, {});
    prune_permission_groups();
    build_permission_groups();
    std::stable_sort(gruppi_permessi_.begin(), gruppi_permessi_.end(),
                     [](const gruppi_permessi_row_t& a, const gruppi_permessi_row_t& b) { return a.id < b.id; });
    add_plant_tree(root, plant_tree_);
    if (features_.aux_) {
        add_aux_tree(root, aux_tree_);
        if (aux_tree_.size() == 1)
            aux_tree_.clear();
    }
    resolve_permission_groups(utenti_);
    resolve_permission_groups(portieri_);
    rows_t<l3addr_to_sipaccount_row_t> l3addr_to_sipaccount;
    collect_l3addr_rows(l3addr_to_sipaccount);

    const account_keys_t keys(sip_buddies_, tronconi_);
    for (const auto& row : targhe_)
        if (!row.sip_username.empty())
            keys.check_username(row.sip_username, row.descrizione);
    for (const auto& row : utenti_)
        if (row.has_account)
            keys.check_username(row.sip_username, row.descrizione);
    for (const auto& row : portieri_)
        keys.check_accountcode(row.accountcode, row.descrizione);
    for (const auto& row : server_)
        keys.check_username(row.sip_username, row.descrizione);
    for (const auto& row : gwvoip_)
        keys.check_username(row.sip_username, row.descrizione);
    for (const auto& row : r_tronconi_sipaccount_)
        keys.check_trunk(static_cast<std::uint32_t>(row.trunk), row.accountcode);

    // The whole script is made before any of it reaches the stream, so an error (the plant
    // tree's limit) leaves the stream as it was.
    const auto& f = features_;
    const bool sq = f.sqlite3_;
    std::ostringstream script;
    script << make_delete_statement<plant_node_t>(sq, true) << make_delete_statement<extension_row_t>(sq, f.l3siplut_)
           << make_delete_statement<phone_book_row_t>(sq, f.l3siplut_)
           << make_delete_statement<l3addr_to_sipaccount_row_t>(sq, f.l3siplut_)
           << make_delete_statement<aux_node_t>(sq, f.aux_) << make_delete_statement<folder_row_t>(sq, true)
           << make_delete_statement<r_tronconi_sipaccount_row_t>(sq, true)
           << make_delete_statement<r_portieri_targhe_row_t>(sq, true)
           << make_delete_statement<preferiti_row_t>(sq, true)
           << make_delete_statement<preferiti_utenti_row_t>(sq, true)
           << make_delete_statement<queue_member_attivi_row_t>(sq, true)
           << make_delete_statement<queue_member_row_t>(sq, true) << make_delete_statement<queue_row_t>(sq, true)
           << make_delete_statement<portieri_row_t>(sq, true) << make_delete_statement<utenti_row_t>(sq, true)
           << make_delete_statement<gwextension_row_t>(sq, f.l3siplut_)
           << make_delete_statement<gwvoip_row_t>(sq, f.l3siplut_)
           << make_delete_statement<server_row_t>(sq, f.l3siplut_)
           << make_delete_statement<r_l3netmask_targhe_row_t>(sq, true)
           << make_delete_statement<gruppi_permessi_row_t>(sq, true)
           << make_delete_statement<comandiaux_row_t>(sq, f.aux_) << make_delete_statement<contacts_row_t>(sq, f.aux_)
           << make_delete_statement<gruppi_attuatori_row_t>(sq, f.aux_)
           << make_delete_statement<targhe_row_t>(sq, true) << make_delete_statement<sip_buddies_row_t>(sq, true)
           << make_delete_statement<tronconi_row_t>(sq, true) << make_delete_statement<l3netmask_row_t>(sq, f.aux_);
    script << sql_table_writer_t(tronconi_, f) << sql_table_writer_t(gruppi_permessi_, f)
           << sql_table_writer_t(sip_buddies_, f) << sql_table_writer_t(targhe_, f) << sql_table_writer_t(utenti_, f)
           << sql_table_writer_t(portieri_, f) << sql_table_writer_t(server_, f) << sql_table_writer_t(queue_, f)
           << sql_table_writer_t(queue_member_, f) << sql_table_writer_t(queue_member_attivi_, f)
           << sql_table_writer_t(r_tronconi_sipaccount_, f) << sql_table_writer_t(r_portieri_targhe_, f)
           << sql_table_writer_t(folder_, f) << sql_table_writer_t(l3netmask_, f)
           << sql_table_writer_t(gruppi_attuatori_, f) << sql_table_writer_t(contacts_, f)
           << sql_table_writer_t(comandiaux_, f) << sql_table_writer_t(plant_tree_, f)
           << sql_table_writer_t(aux_tree_, f) << sql_table_writer_t(r_l3netmask_targhe_, f)
           << sql_table_writer_t(l3addr_to_sipaccount, f) << sql_table_writer_t(gwvoip_, f)
           << sql_table_writer_t(gwextension_, f) << sql_table_writer_t(phone_book_, f)
           << sql_table_writer_t(extension_, f);
    script << trailing_text_;
    out_ << script.str();
}

} // namespace net
