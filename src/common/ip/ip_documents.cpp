#include "ip/ip_documents.hpp"

#include <algorithm>
#include <set>

#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/document_upgrade.hpp"
#include "core/export_implement.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/root_node.hpp"
#include "gui/aspects.hpp"
#include "gui/menus.hpp"
#include "gui/widget_factory.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_records.hpp"
#include "ip/ip_types.hpp"
#include "shell/document_commands.hpp"
#include "shell/options.hpp"
#include "views/templates_view.hpp"

LZ_EXPORT_IMPLEMENT(doc::document_ossel_t)
LZ_EXPORT_IMPLEMENT(doc::document_ossel_kit_t)
LZ_EXPORT_IMPLEMENT(doc::document_wan_t)
LZ_EXPORT_IMPLEMENT(doc::document_plate_serverless_t)

namespace doc {

namespace {

const std::pair<int, unsigned> lan_pads[] = {{plant::ipplant_e, 207}, {plant::block_ip_e, 16}, {plant::plateip_e, 64}, {0, 0}};
const std::pair<int, unsigned> kit_pads[] = {{plant::ipplant_e, 1}, {0, 0}};
const std::pair<int, unsigned> wan_pads[] = {{plant::server_sip_e, 16}, {0, 0}};
const std::pair<int, unsigned> serverless_pads[] = {{plant::ipplant_e, 20}, {plant::block_ip_e, 4}, {plant::plateip_e, 64}, {0, 0}};

// The device types the chooser lists: the devices reachable over the serial link.
const wchar_t* const connectable_keys[] = {
    L"block_plim",      L"plate_plim_a",      L"plate_plim_va",     L"plate_vrel_a",    L"plate_vrel_av",
    L"block_tarn",      L"plate_tarn_a",      L"plate_tarn_av",     L"pozz-zefra",      L"plate-modra-av",
    L"plate-modra-a",   L"plate-modra-lite",  L"plate-modzefra-av", L"plate-modzefra-a", L"plate-pavrov",
    L"plate-pavroa",    L"plate-pavrov-plus", L"plate-modip-av",    L"plate-modip-a",   L"plate-kelvane",
    L"plate-mod-na",    L"plate-mod-rfid",    L"plate_ip_a",        L"plate_ip_av",     nullptr,
};

template <class Document>
document_t* make_document(bool reload, int mode)
{
    if (reload) {
        // Without the restore service "Reload from" says so rather than giving nothing.
        auto& restore = ip_document_services().restore_plant;
        if (!restore)
            throw document_exception_simple_t(gui::reload_unavailable_text());
        return restore(mode);
    }
    auto* document = new Document();
    document->build_default_plant();
    return document;
}

} // namespace

bool is_ip_document(const document_t& document) { return dynamic_cast<const document_ossel_t*>(&document) != nullptr; }

ip_document_services_t& ip_document_services()
{
    static ip_document_services_t services;
    return services;
}

// ---- document_ossel_t -----------------------------------------------------------------------

document_ossel_t::document_ossel_t() = default;

document_ossel_t::~document_ossel_t()
{
    remove_chooser();
    connections_.clear();
}

void document_ossel_t::close_views()
{
    document_t::close_views();
    remove_chooser();
}

void document_ossel_t::remove_chooser()
{
    if (tool_bar_ && device_chooser_) {
        // The label and the chooser are the bar's last two tools (unless another document
        // has added its own since).
        const int count = tool_bar_->get_tool_count();
        if (count == tools_with_chooser_ && count >= 2) {
            tool_bar_->remove_tool(count - 1);
            tool_bar_->remove_tool(count - 2);
            device_chooser_->detach_native();
        }
    }
    chooser_entries_.clear();
    device_chooser_.reset();
    tool_bar_ = nullptr;
}

const document_type_desc_t& document_ossel_t::descriptor()
{
    static const document_type_desc_t desc{L"icon_1zefra", L".quor-zefra", L"Zefra/LAN plant", L"Ossel/LAN",
                                           L"ossel.png"};
    return desc;
}

const document_type_desc_t& document_ossel_t::get_document_type() const { return descriptor(); }

void document_ossel_t::refresh_all_views()
{
    refresh_device_chooser();
    document_t::refresh_all_views();
}

std::wstring document_ossel_t::get_system_title() const { return translate(get_document_type().title); }

const device_type_ref_t* document_ossel_t::get_device_types() const { return ossel_device_types(); }

void document_ossel_t::create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                                    void* extra)
{
    document_t::create_views(parent_frame, view_parent, selector, extra);
    create_family_views(*this, parent_frame, view_parent, selector, extra, true);
    if (opt::enable_panelsmith.get() && parent_frame)
        if (view_ptr_t view = view_templates_t::create_if_enabled(*this, parent_frame->get_widget_factory()))
            attach_view(view, view_parent, selector, extra);

    auto* bar = static_cast<gui::tool_bar_t*>(extra);
    if (!bar)
        return;
    // The bar keeps the label's control; its wrapper is released at once.
    if (std::unique_ptr<gui::label_t> label{bar->add_label(std::wstring(translate(L"Connected on:")) + L"  ")})
        label->detach_native();
    std::unique_ptr<gui::combo_t> chooser(bar->add_combo(250, 0));
    if (chooser && chooser.get() != device_chooser_.get()) {
        device_chooser_ = std::move(chooser);
        chooser_entries_.clear();
        device_chooser_->set_callback([this] { read_chooser_selection(); });
    }
    refresh_device_chooser();
    if (device_chooser_)
        device_chooser_->set_tooltip(std::wstring(translate(L"Here you can select a Zefra device you need to connect to")) + L"\n" +
                                     translate(L"and avoid using the LAN connection"));
    tool_bar_ = bar;
    tools_with_chooser_ = bar->get_tool_count();
    bar->realize();
}

std::wstring document_ossel_t::get_file_filter() const
{
    return make_file_filter(make_file_filter_entry(document_ossel_t::descriptor()));
}

std::shared_ptr<net::protocol_t> document_ossel_t::connect() { return connect(nullptr); }

std::shared_ptr<net::protocol_t> document_ossel_t::connect(vertex_handle_t target)
{
    auto& connect = ip_document_services().connect;
    if (!connect)
        throw document_exception_simple_t(std::string("the device link is not available"));
    return connect(*this, target);
}

document_t* document_ossel_t::on_loaded()
{
    document_t* result = document_t::on_loaded();
    if (!upgrade_loaded_document(*this))
        return result;
    // The call server took the root's IP pads over: from now on a multi-server plant. Only
    // the plant goes over (no history, no undo lists); the caller drops this document.
    auto* wan = new document_wan_t();
    wan->plant_.assign(plant_);
    return wan;
}

void document_ossel_t::refresh_device_chooser()
{
    std::vector<chooser_entry_t> entries;
    plant::for_each_vertex(plant_, [&](vertex_handle_t v) {
        const plant::vertex_data_t& data = plant_.data(v);
        const auto* named = dynamic_cast<const plant::node_named_t*>(&data);
        if (!named || !is_linked_to_root(plant_, v, &data))
            return;
        const auto* physical = dynamic_cast<const plant::node_physical_t*>(named);
        if (physical && physical->get_identifier().empty())
            return;
        if (is_key_in_list(connectable_keys, named->get_type_name()))
            entries.push_back(chooser_entry_t{named->get_name(), v});
    });
    entries.push_back(chooser_entry_t{std::wstring(translate(L"<None>")), nullptr});
    if (entries == chooser_entries_)
        return;
    const vertex_handle_t selected = selected_device();
    chooser_entries_ = std::move(entries);
    vertex_handle_t still_selected = nullptr;
    for (const chooser_entry_t& entry : chooser_entries_)
        if (entry.vertex && entry.vertex == selected)
            still_selected = selected;
    if (device_chooser_) {
        device_chooser_->clear();
        std::vector<gui::textlist_item_t> items;
        for (const chooser_entry_t& entry : chooser_entries_)
            items.push_back(gui::textlist_item_t{entry.name, entry.vertex});
        device_chooser_->set_items(items);
        if (still_selected)
            device_chooser_->select_data(still_selected);
        else
            device_chooser_->select(-1);
    }
    std::lock_guard<std::mutex> lock(selection_mutex_);
    selected_device_ = still_selected;
}

vertex_handle_t document_ossel_t::selected_device() const
{
    std::lock_guard<std::mutex> lock(selection_mutex_);
    return selected_device_;
}

void document_ossel_t::select_device(vertex_handle_t vertex)
{
    if (device_chooser_) {
        if (vertex)
            device_chooser_->select_data(vertex);
        else
            device_chooser_->select(-1);
        read_chooser_selection();
        return;
    }
    std::lock_guard<std::mutex> lock(selection_mutex_);
    selected_device_ = vertex;
}

void document_ossel_t::read_chooser_selection()
{
    vertex_handle_t vertex = device_chooser_ ? device_chooser_->get_selected_data() : nullptr;
    std::lock_guard<std::mutex> lock(selection_mutex_);
    selected_device_ = vertex;
}

// ---- devices of a programming run ----------------------------------------------------------------------

namespace {

// The IP entrance panels the plant collection takes when they have an identifier or an address.
const wchar_t* const ip_panel_keys[] = {L"plate_ip_a", L"plate_ip_av", L"plate-modip-a", L"plate-modip-av",
                                        L"plate-kelvane", nullptr};

std::wstring type_key_of(const plant::vertex_data_t& data)
{
    const auto* named = dynamic_cast<const plant::node_named_t*>(&data);
    return named ? named->get_type_name() : std::wstring();
}

const plant::category_mask_t& local_server_mask()
{
    static const plant::category_mask_t mask = [] {
        plant::category_mask_t m = plant::tree_categories();
        for (unsigned category : {2u, 3u, 8u, 9u, 10u, 11u, 13u, 25u, 42u})
            m.clear(category);
        return m;
    }();
    return mask;
}

} // namespace

template <class Node>
bool document_ossel_t::collect_if_addressed(const plant::plant_t& plant, vertex_handle_t vertex, vertex_list_t& out,
                                            const wchar_t* required, const wchar_t* excluded)
{
    const plant::vertex_data_t& data = plant.data(vertex);
    const auto* node = dynamic_cast<const Node*>(&data);
    if (!node || node->get_ip_address().empty())
        return false;
    const std::wstring key = type_key_of(data);
    if ((required && key != required) || (excluded && key == excluded))
        return false;
    out.push_back(vertex);
    return true;
}

bool document_ossel_t::collect_configured_device(const plant::plant_t& plant, vertex_handle_t vertex,
                                         const wchar_t* const* keys, vertex_list_t& out)
{
    const plant::vertex_data_t& data = plant.data(vertex);
    const auto* physical = dynamic_cast<const plant::node_physical_t*>(&data);
    if (!physical || physical->get_identifier().empty()) {
        const auto* ip = dynamic_cast<const plant::aspect_ip_t*>(&data);
        if (!ip || ip->get_ip_address().empty())
            return false;
    }
    if (!data.get_device_type_info() || !is_key_in_list(keys, type_key_of(data)))
        return false;
    out.push_back(vertex);
    return true;
}

void document_ossel_t::collect_plant_gateways(const plant::plant_t& plant, vertex_handle_t vertex, vertex_list_t& out)
{
    vertex_list_t children;
    plant::collect_child_nodes(plant, vertex, plant::tree_categories(), children);
    collect_if_addressed<plant::node_server_t>(plant, vertex, out);
    collect_if_addressed<plant::node_kestro_7_master_t>(plant, vertex, out);
    collect_if_addressed<plant::node_voskel_ip_wifi_master_t>(plant, vertex, out);
    for (vertex_handle_t child : children) {
        if (!dynamic_cast<const plant::node_physical_t*>(&plant.data(child))) {
            collect_plant_gateways(plant, child, out);
            continue;
        }
        if (collect_if_addressed<plant::node_ossel_t>(plant, child, out))
            continue;
        if (!collect_configured_device(plant, child, ip_panel_keys, out))
            collect_plant_gateways(plant, child, out);
    }
}

void document_ossel_t::collect_local_servers(const plant::plant_t& plant, vertex_handle_t vertex, vertex_list_t& out)
{
    if (collect_if_addressed<plant::node_server_t>(plant, vertex, out, typeinfo::brakka_loc))
        return;
    vertex_list_t children;
    plant::collect_child_nodes(plant, vertex, local_server_mask(), children);
    for (vertex_handle_t child : children)
        collect_local_servers(plant, child, out);
}

std::wstring explain_missing_gateway(const document_t& document, vertex_handle_t node)
{
    const plant::plant_t& plant = document.plant_;
    const vertex_handle_t root = plant::find_root_node(plant);
    if (!node)
        node = root;
    if (!node)
        return std::wstring();
    std::vector<vertex_handle_t> candidates;
    for (vertex_handle_t v = node; v; v = v == root ? nullptr : plant::find_parent_node(plant, v, plant::tree_categories()))
        candidates.push_back(v);
    std::vector<vertex_handle_t> pending{node};
    while (!pending.empty()) {
        const vertex_handle_t v = pending.back();
        pending.pop_back();
        vertex_list_t children;
        plant::collect_child_nodes(plant, v, plant::tree_categories(), children);
        for (vertex_handle_t child : children)
            if (std::find(candidates.begin(), candidates.end(), child) == candidates.end()) {
                candidates.push_back(child);
                pending.push_back(child);
            }
    }
    std::wstring reason;
    for (vertex_handle_t v : candidates) {
        const plant::vertex_data_t& data = plant.data(v);
        const auto* ip = dynamic_cast<const plant::aspect_ip_t*>(&data);
        if (!ip || !ip->get_ip_address().empty())
            continue;
        // Every kind the gateway walk takes by its address (collect_plant_gateways): Ossel
        // gateways, call servers and IP monitor masters, and IP panels (a panel with an
        // identifier is taken by that).
        const bool gateway = dynamic_cast<const plant::node_ossel_t*>(&data) != nullptr ||
                             dynamic_cast<const plant::node_server_t*>(&data) != nullptr ||
                             dynamic_cast<const plant::node_kestro_7_master_t*>(&data) != nullptr ||
                             dynamic_cast<const plant::node_voskel_ip_wifi_master_t*>(&data) != nullptr ||
                             (is_key_in_list(ip_panel_keys, type_key_of(data)) && data.get_identifier().empty());
        if (!gateway)
            continue;
        if (!reason.empty())
            reason += L"; ";
        reason += format_t(translate(L"%1: the field \"%2\" is empty - type the device's address on its page")) %
                  data.get_name() % translate(L"IP address");
    }
    return reason;
}

std::size_t document_ossel_t::collect_top_devices(vertex_handle_t vertex, vertex_list_t& out)
{
    return collect_top_devices(vertex, out, true);
}

std::size_t document_ossel_t::collect_top_devices(vertex_handle_t vertex, vertex_list_t& out, bool with_local_servers)
{
    const plant::plant_t& plant = plant_;
    const vertex_handle_t root = plant::find_root_node(plant);
    if (!vertex)
        vertex = root;
    if (!vertex || !plant.data(vertex).get_device_type_info())
        return out.size();
    // The copy of the chooser's selection (the widget belongs to the GUI thread).
    const vertex_handle_t selected = selected_device();

    vertex_list_t working;
    static const wchar_t* const gateway_roots[] = {L"devroot", L"server_sip", L"brakka-sip", L"brakka-loc", L"area",
                                                   L"kestro_7_ip_master", L"voskel_ip_wifi_master", nullptr};
    if (is_key_in_list(gateway_roots, type_key_of(plant.data(vertex)))) {
        collect_plant_gateways(plant, vertex, working);
    } else {
        collect_if_addressed<plant::aspect_ip_t>(plant, vertex, working, nullptr, typeinfo::brakka_loc);
        for (vertex_handle_t v = vertex; working.empty() && v && v != root;
             v = plant::find_parent_node(plant, v, plant::tree_categories())) {
            if (collect_if_addressed<plant::aspect_ip_t>(plant, v, working, nullptr, typeinfo::brakka_loc))
                break;
            if (v == selected) {
                working.push_back(v);
                break;
            }
        }
    }
    if (with_local_servers)
        collect_local_servers(plant, vertex, working);

    std::set<vertex_handle_t> seen(out.begin(), out.end());
    for (vertex_handle_t v : working)
        if (seen.insert(v).second)
            out.push_back(v);
    return out.size();
}

vertex_handle_t document_ossel_t::first_top_device(vertex_handle_t vertex) { return get_gateway_of(vertex); }

vertex_handle_t document_ossel_t::get_gateway_of(vertex_handle_t vertex) const
{
    if (opt::sftp_send.get() || !opt::test_prog.get().empty() || opt::fast_prog.get())
        return nullptr;
    const plant::plant_t& plant = plant_;
    for (vertex_handle_t v = vertex; v; v = plant::find_parent_node(plant, v, plant::tree_categories()))
        if (dynamic_cast<const plant::node_server_t*>(&plant.data(v)))
            return v;
    return nullptr;
}

const std::pair<int, unsigned>* document_ossel_t::root_pads() const { return lan_pads; }

void document_ossel_t::build_default_plant()
{
    plant::plant_t& plant = plant_;
    boost::shared_ptr<plant::vertex_data_t> root(plant::new_root_node(translate(get_document_type().title)));
    root->add_attach_category(plant::user_group_e);
    root->add_attach_category(plant::user_visible_e);
    root->add_attach_category(plant::selfact_e);
    root->add_attach_category(plant::badge_reader_e);
    vertex_handle_t root_vertex = plant.add_vertex(root);
    for (const auto* pad = root_pads(); pad->first != 0; ++pad)
        plant::add_own_pad(plant, root_vertex,
                           boost::make_shared<plant::pad_t>(static_cast<plant::category_t>(pad->first), pad->second));
    add_ip_root_pads(*this, root_vertex);
}

template <class Archive>
void document_ossel_t::serialize(Archive& ar, const unsigned int version)
{
    serialize_document_ossel_body(ar, *this, version);
}

// ---- the derived kinds -------------------------------------------------------------------------------

#define LZ_IP_DOCUMENT_KIND(cls, title, subtitle, picture, table, pads)                                        \
    cls::cls() = default;                                                                                       \
    cls::~cls() = default;                                                                                      \
    const document_type_desc_t& cls::descriptor()                                                               \
    {                                                                                                           \
        static const document_type_desc_t desc{L"icon_1zefra", L".quor-zefra", title, subtitle, picture};      \
        return desc;                                                                                            \
    }                                                                                                           \
    const document_type_desc_t& cls::get_document_type() const { return descriptor(); }                         \
    const device_type_ref_t* cls::get_device_types() const { return table; }                                    \
    const std::pair<int, unsigned>* cls::root_pads() const { return pads; }                                     \
    template <class Archive>                                                                                    \
    void cls::serialize(Archive& ar, const unsigned int version)                                                \
    {                                                                                                           \
        stdext::check_class_version(#cls, version, 0);                                                          \
        ar & boost::serialization::make_nvp("document_ossel_t", boost::serialization::base_object<document_ossel_t>(*this)); \
    }

LZ_IP_DOCUMENT_KIND(document_ossel_kit_t, L"Zefra/Kit plant", L"Ossel/Kit", L"ossel.png", ossel_kit_device_types(), kit_pads)
LZ_IP_DOCUMENT_KIND(document_wan_t, L"Zefra Multi server", L"Ossel/SRV", L"server.png", wan_device_types(), wan_pads)
LZ_IP_DOCUMENT_KIND(document_plate_serverless_t, L"Plate IP serverless", L"Serverless plate", L"plateip.png",
                    plate_serverless_device_types(), serverless_pads)

#undef LZ_IP_DOCUMENT_KIND

// ---- factories and the root ----------------------------------------------------------------------------

document_t* make_document_ossel(bool reload) { return make_document<document_ossel_t>(reload, 0); }
document_t* make_document_ossel_kit(bool reload) { return make_document<document_ossel_kit_t>(reload, 0); }
document_t* make_document_wan(bool reload) { return make_document<document_wan_t>(reload, 1); }
document_t* make_document_plate_serverless(bool reload)
{
    return make_document<document_plate_serverless_t>(reload, 2);
}

void add_ip_root_pads(document_t& document, vertex_handle_t root)
{
    plant::plant_t& plant = document.plant_;
    plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::cvgroup_e, 16));
    plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::fastel_transl_e, 1));
    // The "devroot" address pads as the upgrade's address set-up makes them for a root that
    // has none (a plant without Ossel blocks keeps three pads in the first category).
    upgrade_rule_t rule{};
    if (!find_upgrade_rule(L"devroot", rule) || !rule.address)
        return;
    const bool ossel = document_offers_block_ossel(document);
    for (const address_description_t* record = rule.address; record->range != addr_range_last_e; ++record) {
        unsigned n = count_pad_specs(*record);
        if (record == rule.address && !ossel && n > 3)
            n = 3;
        for (unsigned i = 0; i < n; ++i)
            plant::add_own_pad(plant, root,
                               boost::make_shared<plant::pad_address_t>(record->pads[i].bits_per_block,
                                                                        record->pads[i].bits_per_level, record->range));
    }
}

namespace {

const document_type_registrar_t register_ossel(place_ossel_e, make_document_ossel, document_ossel_t::descriptor(),
                                               ossel_device_types);
const document_type_registrar_t register_ossel_kit(place_ossel_kit_e, make_document_ossel_kit,
                                                   document_ossel_kit_t::descriptor(), ossel_kit_device_types);
const document_type_registrar_t register_wan(place_wan_e, make_document_wan, document_wan_t::descriptor(),
                                             wan_device_types);
const document_type_registrar_t register_serverless(place_plate_serverless_e, make_document_plate_serverless,
                                                    document_plate_serverless_t::descriptor(),
                                                    plate_serverless_device_types);

} // namespace

void register_ip_documents()
{
    // The registrars above are static objects of this file; referencing this function links them.
}

} // namespace doc

#include "core/serialize_instances.hpp"

LZ_INSTANTIATE_SERIALIZE(doc::document_ossel_t)
LZ_INSTANTIATE_SERIALIZE(doc::document_ossel_kit_t)
LZ_INSTANTIATE_SERIALIZE(doc::document_wan_t)
LZ_INSTANTIATE_SERIALIZE(doc::document_plate_serverless_t)
