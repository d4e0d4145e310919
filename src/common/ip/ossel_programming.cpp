#include "ip/ossel_programming.hpp"

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "io/gresk_rules.hpp"
#include "io/module_programming.hpp"
#include "ip/ip_helpers.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_operations.hpp"
#include "ip/ip_plant_backup.hpp"
#include "ip/sip_lists.hpp"
#include "ip/sip_sql.hpp"
#include "link/reply_codes.hpp"
#include "programming/prog_feedback_long.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/reply_check.hpp"
#include "receivers/call_collection.hpp"
#include "receivers/receiver_queries.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "views/unit_links.hpp"
#include "views/view_user_entries.hpp"
#include "views/user_merge.hpp"

namespace plant {

namespace {

namespace ids = ossel_value_ids;

// The first vertex attached to the node's own pad of the category that passes the test.
template <class Test>
vertex_handle_t first_attached(const plant_t& plant, vertex_handle_t node, category_t category, Test test)
{
    const vertex_handle_t pad = plant.find_pad(node, category);
    if (!pad)
        return nullptr;
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it)
        if (plant.edge_color(*it) == attach_color_e && test(plant.far_end(*it)))
            return plant.far_end(*it);
    return nullptr;
}

const node_addressable_t* addressable_at(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? dynamic_cast<const node_addressable_t*>(&plant.data(vertex)) : nullptr;
}

// The warning of a gateway's rejection, or null when it calls for none.
const wchar_t* rejection_warning(const node_ossel_t& gateway, std::uint16_t kind, std::uint16_t value)
{
    if (kind == net::reply_code::unrecognized) {
        if (value == ids::aux_broadcast && gateway.aux_broadcast_)
            return L"Warning: AUX broadcasting unsupported";
        if (value == ids::aux_notification)
            return L"Warning: AUX broadcast notification unsupported";
        if (value == ids::osd_language && gateway.osd_lang_ != 9)
            return L"Warning: OSD language not supported on this OSSEL.";
    } else if (kind == net::reply_code::error && value == ids::osd_language) {
        return L"Warning: selected OSD language not present.";
    }
    return nullptr;
}

// The texts, one a line.
std::wstring join_lines(const std::vector<std::wstring>& texts)
{
    std::wstring joined;
    for (const std::wstring& text : texts)
        joined += (joined.empty() ? L"" : L"\n") + text;
    return joined;
}

// The kit plant's call-server database: "plant.sql" in the common configuration folder, posted
// to the gateway unless "sftp-send". False when it was to be posted and did not arrive.
bool deliver_kit_database(const node_ossel_t& gateway, net::programming_helper_t& helper, vertex_handle_t vertex);

} // namespace

void build_ossel_pool(const node_ossel_t& gateway, net::programming_helper_t& helper, vertex_handle_t vertex,
                      bool session_gateway, const merge_output_t& web_users, net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    const vertex_handle_t door = first_attached(plant, vertex, door_unlock_e,
                                                [&](vertex_handle_t v) { return addressable_at(plant, v) != nullptr; });
    const vertex_handle_t porter = first_attached(plant, vertex, porter_call_e, [](vertex_handle_t) { return true; });
    const node_addressable_t* porter_node = addressable_at(plant, porter);

    pool.push_back(net::make_name_value(gateway.get_name()));
    pool.push_back(net::make_prog_value_u32(ids::porter_call, porter_node ? porter_node->get_bus_address(plant, porter) : 0));
    pool.push_back(net::make_prog_value_u8(ids::content_kinds, node_ossel_t::get_content_flags(plant, vertex)));
    pool.push_back(net::make_prog_value_u32(ids::door_unlock, door ? addressable_at(plant, door)->get_address() : 0xFFFFFFFFu));
    pool.push_back(net::make_prog_value_u16(ids::ring_time, static_cast<std::uint16_t>(gateway.ring_time_)));
    pool.push_back(net::make_prog_value_u16(ids::conversation_time, static_cast<std::uint16_t>(gateway.conversation_time_)));
    pool.push_back(net::make_prog_value_u8(ids::osd_language, static_cast<std::uint8_t>(gateway.osd_lang_ & 0xFF)));

    group_address_map_t groups;
    collect_group_addresses(plant, selfact_e, groups, 0);
    add_group_address_table(plant, vertex, groups, pool);
    pool.push_back(net::prog_value_t(ids::standard_open));
    pool.push_back(net::prog_value_t(ids::standard_begin));

    // The gateway routes the calls itself only where no call server does.
    std::vector<call_programming_entry_t> calls;
    if (is_serverless(plant))
        collect_call_programming(plant, vertex, calls);
    append_prog_value_list(pool, ids::call_programming, calls);
    custom_sip_names_t names;
    net::collect_custom_sip_names(plant, names);
    append_prog_value_list(pool, ids::custom_sip_name, names);

    net::add_event_rule_packets(plant, vertex, pool);
    pool.push_back(net::make_prog_value_u8(ids::aux_broadcast, gateway.aux_broadcast_ ? 1 : 0));
    net::add_aux_table_packets(plant, vertex, pool);

    vertex_handle_t data_vertex = vertex;
    if (session_gateway) {
        net::add_io_module_packets(plant, pool);
        data_vertex = find_parent_node(plant, vertex, tree_categories());
        if (const vertex_handle_t root = find_root_node(plant))
            collect_marlo_user_entries(pool, plant, root);
    }
    if (data_vertex) {
        collect_device_entries(pool, plant, data_vertex, session_gateway);
        collect_aux_entries(pool, plant, data_vertex);
    }
    if (session_gateway)
        write_web_user_records(web_users, pool);
}

namespace {

std::string hex_bytes(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text.empty() ? "nothing" : text;
}

// What the address question sent and what came back, for a reply of another form.
std::string question_mismatch_text(const net::packet_t& reply)
{
    const std::uint8_t question[] = {static_cast<std::uint8_t>(ids::question & 0xFF),
                                     static_cast<std::uint8_t>(ids::question >> 8), 0};
    const std::uint8_t expected[] = {static_cast<std::uint8_t>(ids::address_reply & 0xFF),
                                     static_cast<std::uint8_t>(ids::address_reply >> 8), 4};
    return "the gateway answered the IP address question " + hex_bytes(question, sizeof question) + " with " +
           hex_bytes(reply.data(), reply.size()) + "; expected " + hex_bytes(expected, sizeof expected) +
           " and the 4 bytes of its IP address";
}

} // namespace

bool node_ossel_t::is_session_gateway(net::programming_helper_t& helper) const
{
    {
        auto question = helper.make_packet_out(ossel_question_pause_ms);
        question << net::le16_t(ids::question) << net::u8_t(0);
        question.flush();
    }
    if (!helper.is_physical()) {
        net::packet_istream_t ignored;
        net::try_receive(helper, ignored, ossel_question_wait_ms);
        return false;
    }
    net::packet_istream_t reply = net::receive(helper, ossel_question_wait_ms);
    std::uint16_t code = 0;
    reply.read_u16(code);
    const std::uint8_t length = reply.read_u8();
    std::uint32_t address = 0;
    reply.read_be32(address);
    if (code != ids::address_reply || length != 4)
        throw net::value_mismatch_exception_t(question_mismatch_text(reply));
    return address == parse_dotted_address(ip_);
}

void node_ossel_t::check_rejections(net::refusals_t& refusals) const
{
    const wchar_t* first = nullptr;
    for (const net::refusals_t::entry_t& refusal : refusals.entries())
        if (const wchar_t* warning = rejection_warning(*this, refusal.code, refusal.item); warning && !first)
            first = warning;
    // The rejections the warning table knows are the gateway's own business; any other fails
    // the gateway through the programming engine, naming the parameter.
    refusals.mark_reported(net::reply_code::unrecognized, ids::aux_broadcast);
    refusals.mark_reported(net::reply_code::unrecognized, ids::aux_notification);
    refusals.mark_reported(net::reply_code::unrecognized, ids::osd_language);
    refusals.mark_reported(net::reply_code::error, ids::osd_language);
    if (first)
        throw net::programming_warning_t(translate(first));
}

namespace {

// Why the gateway cannot be programmed with the identifier on its page: none typed, or one that
// is not this plant's kind of gateway (the type's hint says what is expected).
std::wstring identifier_refusal(const doc::device_type_info_t& type, const std::wstring& identifier,
                                const doc::document_t& document)
{
    if (identifier.empty())
        return translate(L"no identifier - collect it or type it on its page");
    return format_t(translate(L"the identifier %1 is not valid for the device: %2")) % identifier %
           type.get_identifier_hint(identifier, &document);
}

} // namespace

bool node_ossel_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    doc::document_t& document = helper.get_document();
    const bool session_gateway = is_session_gateway(helper);
    if (const doc::device_type_info_t* type = get_device_type_info())
        if (!type->is_valid_identifier(get_identifier(), &document))
            throw doc::document_exception_simple_t(identifier_refusal(*type, get_identifier(), document));

    std::vector<std::wstring> undelivered;
    if (!opt::std_prog.get()) {
        const plant_t& plant = helper.get_plant();
        net::prog_pool_t pool;
        merge_output_t web_users;
        clear_user_merge_state(web_users);
        if (session_gateway && !opt::ac_merge.get())
            merge_web_users(web_users, plant, helper, get_name());
        if (session_gateway) {
            const std::wstring failure = net::plant_backup_upload_failure(document, ip_);
            if (!failure.empty())
                undelivered.push_back(std::wstring(translate(L"the plant backup did not reach the gateway.")) + L" " +
                                      failure);
        }
        build_ossel_pool(*this, helper, vertex, session_gateway, web_users, pool);
        net::prog_feedback_long_t feedback(helper, get_name(), pool.values_.size());
        pool.send(helper, ossel_packet_bytes, &feedback);
        try {
            check_rejections(helper.refusals());
        } catch (const net::programming_warning_t& warning) {
            undelivered.insert(undelivered.begin(), warning.message());
            throw net::programming_warning_t(join_lines(undelivered));
        }
    }
    // A Kit gateway without its database does not work: that is a failure of the device, and the
    // warnings gathered so far go with it.
    if (is_kit_document(document) && helper.is_physical() && !deliver_kit_database(*this, helper, vertex)) {
        // Within the failure, what was only a warning says so.
        for (std::wstring& warning : undelivered)
            warning = std::wstring(translate(L"Warning:")) + L" " + warning;
        undelivered.push_back(translate(L"plant.sql did not reach the gateway."));
        throw doc::document_exception_simple_t(join_lines(undelivered));
    }
    if (!undelivered.empty())
        throw net::programming_warning_t(join_lines(undelivered));
    return true;
}

namespace {

bool deliver_kit_database(const node_ossel_t& gateway, net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const std::wstring path = vfs::get_common_config_folder() + L"/plant.sql";
    // The default record: every capability, limit 50.
    net::write_server_database_file(helper.get_plant(), path, net::server_features_t{}, vertex,
                                    gateway.get_type_name() == L"ossel-block-gw");
    if (opt::sftp_send.get())
        return true;
    return net::upload_plant_backup_file(path, gateway.ip_);
}

} // namespace

} // namespace plant
