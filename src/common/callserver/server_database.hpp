#pragma once
// The call-server database script of a plant: the builder that gathers the rows of the 27
// tables while every vertex of the plant is offered to it, and writes the script (DELETEs,
// INSERT blocks, the call server's trailing UPDATE) in its finishing step.
//
//   net::write_server_database(plant, out, features, server_vertex, block_gateway);
//
// The entry point refuses an incomplete feature set ("Cannot complete programming: server
// not up to date", nothing written) unless the option "tolerant" is set. Row builders
// test each node's class themselves, so every vertex is offered to every builder. The
// script is written by finish(); the destructor only frees. A plant with no node linked to
// the root gives an empty script.
#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "base/bitset.hpp"
#include "callserver/sip_buddies.hpp"
#include "callserver/sql_tables.hpp"
#include "core/categories.hpp"
#include "core/nodes.hpp"
#include "programming/plate_features.hpp"

namespace plant {
class plant_t;
class vertex_data_t;
class node_user_marlo_t;
} // namespace plant

namespace plant::details {

// A row builder met a node whose description (UTF-8, cut to 50 bytes) is empty; add_node
// reports "A child of %1 has empty description" with the name of the node's tree parent.
struct null_descr_exception_t : std::exception {
    const char* what() const noexcept override { return "empty description"; }
};

} // namespace plant::details

namespace net {

// The completeness check of the entry point: basic_, aux_, asteriskmd5secret_, callcode_,
// l3siplut_ and quibip_, and videoconf_ when master_ is set.
bool is_server_up_to_date(const server_features_t& features);
// Why the check refuses the features: the feature list was not read (where it is looked for),
// or the elements it lacks.
std::wstring server_out_of_date_cause(const server_features_t& features);

// The hook behind plant::catalogue_services().write_server_database: checks the features
// (unless "tolerant"), builds the database of the plant for the device at `server` and
// writes it into the stream with LF line ends. `block_gateway` is set for an Ossel gateway
// of type "ossel-block-gw". Errors are document errors.
void generate_server_database(const plant::plant_t& plant, std::ostream& out, const server_features_t& features,
                              plant::vertex_handle_t server, bool block_gateway);

// A growable set of group ids (bit n = group id n).
using permission_bits_t = std::vector<std::uint32_t>;

class server_database_t;

// Offers every vertex of the plant to the builder in vertex order, then finishes it.
void build_server_database(const plant::plant_t& plant, server_database_t& builder);

class server_database_t {
public:
    using vertex_t = plant::vertex_handle_t;
    using data_t = plant::vertex_data_t;
    template <class Row>
    using rows_t = std::vector<Row>;

    // Stores the stream, a copy of the features, the server node and the flag, builds the
    // walk mask, then adds the virtual call servers (master panel, Kestro masters, Voskel
    // Wi-Fi masters).
    server_database_t(std::ostream& out, const server_features_t& features, const plant::plant_t& plant,
                      vertex_t server, bool block_gateway);
    server_database_t(const server_database_t&) = delete;
    server_database_t& operator=(const server_database_t&) = delete;
    // Frees only: the script is written by finish().
    ~server_database_t();

    // One vertex of the walk: its trace line, then (when linked to the root) the row
    // builders in their fixed order.
    void add_node(const plant::plant_t& plant, vertex_t vertex);
    // Completes the rows and writes the script; nothing when no linked node was added.
    void finish();

    // ---- the walk's row builders, in the order add_node runs them -------------------------
    void add_marlo_user_rows(const data_t& data, vertex_t vertex);
    void add_marlo_user(const plant::node_user_marlo_t& node, vertex_t vertex, const std::wstring& name);
    void add_sip_node_rows(const data_t& data, vertex_t vertex);
    void add_panel_and_camera_rows(const data_t& data, vertex_t vertex, rows_t<plant::details::targhe_row_t>& rows);
    void add_queue_rows(const data_t& data, vertex_t vertex, rows_t<plant::details::queue_row_t>& rows);
    void add_relay_contact(const data_t& data, vertex_t vertex);
    void add_input_contact(const data_t& data, vertex_t vertex);
    void add_aux_command_rows(const data_t& data, vertex_t vertex);
    // Ossel gateways: the trunk, its two accounts and the trunk's two relations.
    enum class ossel_account_e { trunk_e /* "001" */, plate_e /* "000" */ };
    void add_ossel_trunk(const data_t& data, vertex_t vertex, rows_t<plant::details::tronconi_row_t>& rows);
    void add_ossel_sip_accounts(const data_t& data, vertex_t vertex, rows_t<plant::details::sip_buddies_row_t>& rows,
                                ossel_account_e account);
    void add_ossel_trunk_accounts(const data_t& data, vertex_t vertex,
                                  rows_t<plant::details::r_tronconi_sipaccount_row_t>& rows, ossel_account_e account);
    void add_call_server_rows(const data_t& data, vertex_t vertex);

    // ---- user adders (called by add_sip_node_rows) ----------------------------------------
    void add_user_ip_receiver(const data_t& data, vertex_t vertex, std::int32_t id);
    void add_user_ip_device(const data_t& data, vertex_t vertex, std::int32_t id);
    void add_user_generic(const data_t& data, vertex_t vertex, std::int32_t id);
    void add_user_voskel_slave(const data_t& data, vertex_t vertex, std::int32_t id);
    void add_user_voskel_wifi_master(const data_t& data, vertex_t vertex, std::int32_t id);
    void add_user_kestro_master(const data_t& data, vertex_t vertex, std::int32_t id);
    void add_user_kestro_slave(const data_t& data, vertex_t vertex, std::int32_t id);
    void add_gateway_account(const data_t& data, const plant::details::gwvoip_row_t& gateway, vertex_t vertex,
                             std::int32_t id);
    // The "l3addr_to_sipaccount" pair of a node whose SIP account name was changed by hand;
    // false when the node is of none of the seven classes.
    bool add_l3addr_pair(const data_t& data, rows_t<plant::details::l3addr_to_sipaccount_row_t>& rows);

    // ---- constructor steps: the virtual call servers --------------------------------------
    void add_master_panel_server(const plant::plant_t& plant);
    void add_kestro_master_servers(const plant::plant_t& plant, bool kestromasterstatic2);
    void add_voskel_master_servers(const plant::plant_t& plant, bool kestromasterstatic2);
    static std::vector<vertex_t> list_kestro_masters(const plant::plant_t& plant);
    static std::vector<vertex_t> list_voskel_wifi_masters(const plant::plant_t& plant);

    // ---- lookups for the row builders -----------------------------------------------------
    // The IP entrance panel a vertex belongs to; null when none.
    vertex_t find_ip_panel(vertex_t vertex) const;
    // The vertex id of the Ossel gateway above the vertex (cached by the address's high
    // byte); nothing when none.
    std::optional<std::int32_t> find_gateway_id(vertex_t vertex, std::uint32_t address);

    // ---- finishing steps ------------------------------------------------------------------
    void add_porter_plate_relations();
    void add_network_masks(plant::category_t address_category);
    std::int32_t find_or_add_netmask(std::uint32_t value, std::uint32_t mask);
    void inherit_permissions(vertex_t vertex, std::uint32_t& group_counter, std::vector<vertex_t> visible,
                             permission_bits_t allowed);
    void mark_visibility(vertex_t vertex, std::vector<vertex_t>& visible, bool add);
    void prune_permission_groups();
    void build_permission_groups();
    std::int32_t find_permission_group(vertex_t vertex) const;
    void resolve_permission_groups(rows_t<plant::details::utenti_row_t>& rows) const;
    void resolve_permission_groups(rows_t<plant::details::portieri_row_t>& rows) const;
    std::int32_t add_actuator_group(vertex_t vertex);
    void add_plant_tree(vertex_t root, rows_t<plant::details::plant_node_t>& rows);
    void add_aux_tree(vertex_t root, rows_t<plant::details::aux_node_t>& rows);
    // The l3addr pairs of every linked vertex, in vertex order.
    void collect_l3addr_rows(rows_t<plant::details::l3addr_to_sipaccount_row_t>& rows);

    // ---- members ---------------------------------------------------------------------------
    std::ostream& out_;
    rows_t<plant::details::tronconi_row_t> tronconi_;
    rows_t<plant::details::targhe_row_t> targhe_;
    rows_t<plant::details::utenti_row_t> utenti_;
    rows_t<plant::details::sip_buddies_row_t> sip_buddies_;
    rows_t<plant::details::r_tronconi_sipaccount_row_t> r_tronconi_sipaccount_;
    rows_t<plant::details::r_portieri_targhe_row_t> r_portieri_targhe_;
    rows_t<plant::details::folder_row_t> folder_;
    rows_t<plant::details::plant_node_t> plant_tree_;
    // One entry per row that stands for a vertex; sorted by vertex id before the trees.
    rows_t<plant::details::row_ref_t> registry_;
    rows_t<plant::details::portieri_row_t> portieri_;
    rows_t<plant::details::queue_row_t> queue_;
    rows_t<plant::details::queue_member_row_t> queue_member_;
    rows_t<plant::details::queue_member_attivi_row_t> queue_member_attivi_;
    rows_t<plant::details::contacts_row_t> contacts_;
    rows_t<plant::details::comandiaux_row_t> comandiaux_;
    rows_t<plant::details::gruppi_attuatori_row_t> gruppi_attuatori_;
    rows_t<plant::details::l3netmask_row_t> l3netmask_;
    rows_t<plant::details::aux_node_t> aux_tree_;
    rows_t<plant::details::r_l3netmask_targhe_row_t> r_l3netmask_targhe_;
    rows_t<plant::details::gwvoip_row_t> gwvoip_;
    rows_t<plant::details::gwextension_row_t> gwextension_;
    rows_t<plant::details::phone_book_row_t> phone_book_;
    rows_t<plant::details::extension_row_t> extension_;
    rows_t<plant::details::server_row_t> server_;
    // The call server's time-out UPDATE, written after every INSERT block.
    std::string trailing_text_;
    // Address high byte -> vertex id of the Ossel gateway above that group (none: no gateway).
    std::map<std::uint8_t, std::optional<std::int32_t>> gateway_cache_;
    // Null until the first node linked to the root is added.
    const plant::plant_t* plant_ = nullptr;
    server_features_t features_;
    vertex_t server_node_ = nullptr;
    plant::category_mask_t walk_mask_;
    rows_t<plant::details::gruppi_permessi_row_t> gruppi_permessi_;
    // The permission heritage, keyed by vertex id (so ordered by it): a user vertex's group,
    // the groups allowed on a vertex, a vertex's permission text.
    std::map<std::uint32_t, plant::details::gruppi_permessi_row_t> user_groups_;
    std::map<std::uint32_t, permission_bits_t> allowed_groups_;
    std::map<std::uint32_t, std::wstring> permission_texts_;
    bool block_gateway_ = false;
    // The source of the generic accounts' random numbers (below 2^31); the system's CSPRNG
    // unless a test injects one.
    std::function<std::uint32_t()> random_;
    // The plant the constructor was given (plant_ stays null until a linked node is added).
    const plant::plant_t& source_plant_;
    // The SIP account kinds with the SIP words of the settings (read on first use) and random_.
    const sip_account_maker_t& accounts();
    std::optional<sip_account_maker_t> accounts_;
};

// The walk mask of a feature set: the containment categories less the ones no script row
// comes from (and plimaccessories_e without aux_).
plant::category_mask_t make_walk_mask(const server_features_t& features);

// Tests inject a fixed random sequence through this (null: the system's CSPRNG).
lz::hook_t<std::uint32_t()>& server_database_random_source();

} // namespace net
