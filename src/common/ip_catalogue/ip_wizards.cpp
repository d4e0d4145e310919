#include "ip_catalogue/ip_wizards.hpp"

#include <algorithm>
#include <cstdint>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "core/wizard_proposals.hpp"
#include "devtypes/count_refusal.hpp"
#include "devtypes/dragndrop.hpp"

namespace doc {

using plant::vertex_handle_t;

namespace {

// The description pages of the IP types.
template <const wchar_t* KEY, int N>
using count_page_t = gui::dialog_description_value_t<KEY, N>;

// A document error for a node the parent's pad cannot take.
void ip_wizard_attach(document_t& document, vertex_handle_t parent, vertex_handle_t vertex, plant::category_t category)
{
    if (!document.attach_to_pad(parent, vertex, category))
        throw exception_connect_t(document.plant_, parent, vertex);
}

} // namespace

// ---- links ------------------------------------------------------------------------------------

void link_to_area(document_t& document, void* parent, void* node)
{
    const plant::plant_t& plant = document.plant_;
    vertex_handle_t seen = parent;
    while (seen) {
        if (plant::get_type_key(plant, seen) == typeinfo::area)
            break;
        vertex_handle_t up = plant::find_parent_node(plant, seen, plant::tree_categories());
        if (!up)
            break;
        seen = up;
    }
    vertex_handle_t pad = node ? plant.find_pad(node, plant::user_visible_e) : nullptr;
    if (!pad || !seen)
        return;
    document.add_edge(pad, seen, 0, plant::attach_color_e, nullptr);
}

void link_to_itself(document_t& document, void*, void* node)
{
    if (vertex_handle_t pad = node ? document.plant_.find_pad(node, plant::user_visible_e) : nullptr)
        document.add_edge(pad, node, 0, plant::attach_color_e, nullptr);
}

// ---- porters -------------------------------------------------------------------------------------

void dialog_porter_wizard_t::after_link(document_t& document, void* parent, void* vertex)
{
    link_to_area(document, parent, vertex);
}

void dialog_porters_group_wizard_t::build(document_t& document, void* parent, build_source_t& handler)
{
    if (handler.accepts(parent) == 0)
        return;
    // The porters go under a group that does not exist yet: their count is checked here,
    // so a refused count makes no group either.
    if (chosen_count() > static_cast<std::uint32_t>(max_count())) {
        gui::show_invalid_count(translate(L"How many?"), 1, static_cast<std::uint32_t>(max_count()));
        return;
    }
    gui::dialog_description_chained_t<typeinfo::porters_group, dialog_porter_wizard_t>::build(document, parent, handler);
}

// ---- the IP block page -------------------------------------------------------------------------

dialog_block_ip_wizard_t::dialog_block_ip_wizard_t() : gui::dialog_block_base_wizard_t(ip_e)
{
    block_key_ = typeinfo::block_ip;
}
dialog_block_ip_wizard_t::~dialog_block_ip_wizard_t() = default;

node_init_t& dialog_block_ip_wizard_t::block_node_init() { return gui::block_page_record(typeinfo::block_ip); }

node_init_t& dialog_block_ip_wizard_t::node_init()
{
    return gui::record_of<dialog_sub_block_ip_wizard_t>(gui::registered_type(typeinfo::sub_block_ip));
}

void dialog_block_ip_wizard_t::store_description() {}

void dialog_block_ip_wizard_t::create_controls(gui::widget_factory_t& factory)
{
    gui::dialog_block_base_wizard_t::create_controls(factory);
    if (group_description_edit_.widget)
        group_description_edit_->set_text(node_init().name);
}

void dialog_block_ip_wizard_t::build_blocks(document_t& document, void* target, build_source_t& handler)
{
    transaction_t part(document, transaction_t::part_e);
    gui::dialog_block_base_wizard_t::store_description();

    // Counts read as unsigned: a negative unit count is as refused as a huge one.
    const auto units = static_cast<std::uint32_t>(get_number_or_one());
    const auto sub_blocks = static_cast<std::uint32_t>(get_count());
    const bool add_units = add_units_check_.widget && add_units_check_->is_checked();

    unsigned blocks = 1;
    const bool below_ossel = plant::get_type_key(document.plant_, target) == typeinfo::block_ossel;
    const std::wstring title = document.get_system_title();
    const bool counted_plant =
        title == translate_string(L"Zefra Multi server") || title == translate_string(L"Plate IP serverless");
    if (!below_ossel && counted_plant && block_count_combo_.widget)
        blocks = std::min(handler.get_capacity(target), static_cast<unsigned>(get_block_count()));

    if (blocks > max_blocks || units > static_cast<std::uint32_t>(gui::block_wizard_max_units)) {
        msg_box_t(mb_ok_e | mb_error_e) << translate(L"Maximum number of Unit IP excedeed ( MAX 128 ).");
        return;
    }
    if (add_units && sub_blocks > max_sub_blocks) {
        // The page asks "How many?" for the blocks too: the sub-block count is named by its type.
        gui::show_invalid_count(format_t(L"%1 (%2)") % translate(L"How many?") %
                                    gui::device_type_display_name(group_key_),
                                1, max_sub_blocks);
        return;
    }
    // Bounded above: 16 x 128 x 128 cannot wrap.
    if (add_units && units * sub_blocks * blocks > gui::block_wizard_warn_units)
        msg_box_t(mb_ok_e | mb_info_e)
            << translate(L"WARNING: You have added more than 500 IP Units. The operation may take several minutes.");

    last_parent_ = nullptr;
    last_group_parent_ = nullptr;
    for (unsigned i = 0; i < blocks; ++i)
        build_devices(document, target, handler);
}

// ---- units --------------------------------------------------------

dialog_user_ip_wizard_t::dialog_user_ip_wizard_t() : gui::dialog_user_wizard_t(typeinfo::user_ip) {}

// ---- Kestro units -----------------------------------------------------------------------------------

dialog_user_kestro_wizard_t::dialog_user_kestro_wizard_t() : gui::dialog_user_wizard_t(typeinfo::user_ip) {}
dialog_user_kestro_wizard_t::~dialog_user_kestro_wizard_t() = default;

node_init_t& dialog_user_kestro_wizard_t::kestro_record()
{
    static node_init_t record{L"Kestro Unit", L"", 0, L"", L"", L""};
    static const bool kept = keep_per_plant(record);
    (void)kept;
    return record;
}

void dialog_user_kestro_wizard_t::create_controls(gui::widget_factory_t& factory)
{
    // Labels wider than the framework's, so that both stay on one line.
    constexpr int label_width = 180;
    container_ << gui::push_context << gui::width(label_width) << translate(L"How many Kestro Unit")
               << gui::pop_context;
    unit_count_edit_ = new gui::edit_value_t<int>(factory.make_edit(false));
    unit_count_edit_->set_value(1);
    container_ << static_cast<gui::object_t*>(unit_count_edit_) << gui::newline;
    container_ << gui::push_context << gui::width(label_width) << translate(L"Kestro Unit description")
               << gui::pop_context << description_edit_ << gui::newline;
    description_edit_->set_text(L"Kestro Unit");
}

void dialog_user_kestro_wizard_t::build(document_t& document, void* target, build_source_t& handler)
{
    const int link = handler.accepts(target);
    if (link == 0)
        return;
    device_type_info_t* type = handler.get_device_type();
    if (!type)
        return;
    const int count = get_number_or_one();
    node_init_t& record = kestro_record();
    if (description_edit_.widget)
        record.name = description_edit_->get_text();
    transaction_t part(document, transaction_t::part_e);
    for (int i = 0; i < count; ++i) {
        vertex_handle_t unit = type->create_node(document, record);
        if (!unit)
            continue;
        ip_wizard_attach(document, target, unit, static_cast<plant::category_t>(link));
        document.flag_vertex(unit, true, true);
        gui::increment_description(record);
    }
}

// ---- masters ----------------------------------------------------------------------------------------

ip_master_build_wizard_t::ip_master_build_wizard_t(const wchar_t* master_key, bool voskel)
    : master_key_(master_key), voskel_(voskel)
{
}

void ip_master_build_wizard_t::build(document_t& document, void* parent, build_source_t&)
{
    device_type_info_t& master_type = registered_device_type(master_key_);
    device_type_info_t& unit_type = registered_device_type(typeinfo::user_kestro);
    device_type_info_t& eth_type = registered_device_type(typeinfo::user_kestro_eth);
    device_type_info_t& wifi_type = registered_device_type(typeinfo::user_kestro_wifi);
    // One record for both master pages.
    static node_init_t record;
    transaction_t part(document, transaction_t::part_e);

    record.name = master_type.get_display_name();
    vertex_handle_t master = master_type.create_node(document, record);
    if (!master)
        return;
    before_link(document, parent, master);
    ip_wizard_attach(document, parent, master, plant::receiver_kestro7_master_ip_e);
    after_link(document, parent, master);

    record.name = voskel_ ? std::wstring(L"Vosk Unit") : unit_type.get_display_name();
    vertex_handle_t unit = unit_type.create_node(document, record);
    if (!unit)
        return;
    ip_wizard_attach(document, master, unit, plant::user_kestro_e);

    record.name = eth_type.get_display_name();
    if (vertex_handle_t eth = eth_type.create_node(document, record))
        ip_wizard_attach(document, unit, eth, plant::user_kestro_eth_e);

    record.name = wifi_type.get_display_name();
    if (vertex_handle_t wifi = wifi_type.create_node(document, record))
        ip_wizard_attach(document, unit, wifi, plant::user_kestro_wifi_e);
}

// ---- the wizard of each type -------------------------------------------------------------------------

namespace {

template <class Page>
build_wizard_t* make_page()
{
    return new Page();
}

struct ip_wizard_entry_t {
    const wchar_t* key;
    build_wizard_t* (*make)();
};

constexpr ip_wizard_entry_t ip_wizard_table[] = {
    {typeinfo::porter_sip, &make_page<dialog_porter_wizard_t>},
    {typeinfo::porters_group, &make_page<dialog_porters_group_wizard_t>},
    {typeinfo::server_sip, &make_page<count_page_t<typeinfo::server_sip, 8>>},
    {typeinfo::block_ossel, &make_page<count_page_t<typeinfo::block_ossel, 15>>},
    {typeinfo::area, &make_page<gui::dialog_description_t<typeinfo::area>>},
    {typeinfo::block_ip, &make_page<dialog_block_ip_wizard_t>},
    {typeinfo::sub_block_ip, &make_page<dialog_sub_block_ip_wizard_t>},
    {typeinfo::user_ip, &make_page<dialog_user_ip_wizard_t>},
    {typeinfo::user_kestro, &make_page<dialog_user_kestro_wizard_t>},
    {typeinfo::user_kestro_eth, &make_page<build_wizard_t>},
    {typeinfo::user_kestro_wifi, &make_page<build_wizard_t>},
    {typeinfo::brakka_loc, &make_page<brakka_build_wizard_t<typeinfo::brakka_loc>>},
    {typeinfo::brakka_sip, &make_page<count_page_t<typeinfo::brakka_sip, 8>>},
    {typeinfo::kestro_7_ip_master, &make_page<kestro_ip_build_wizard_t>},
    {typeinfo::kestro_7_ip_slave, &make_page<count_page_t<typeinfo::kestro_7_ip_slave, 32>>},
    {typeinfo::voskel_ip_wifi_master, &make_page<voskel_ip_wifi_build_wizard_t>},
    {typeinfo::voskel_ip_slave, &make_page<count_page_t<typeinfo::voskel_ip_slave, 32>>},
    {typeinfo::sip_ata, &make_page<count_page_t<typeinfo::sip_ata, 4>>},
    {typeinfo::sip_gw_dev, &make_page<build_wizard_t>},
    {typeinfo::sip_gw_pabx, &make_page<build_wizard_t>},
    {typeinfo::sip_gw_blk, &make_page<dialog_sip_gw_block_wizard_t>},
    {typeinfo::sip_gw_ext, &make_page<count_page_t<typeinfo::sip_gw_ext, 64>>},
    {typeinfo::receiver_ip, &make_page<count_page_t<typeinfo::receiver_ip, 32>>},
    {typeinfo::generic_ios, &make_page<count_page_t<typeinfo::generic_ios, 32>>},
    {typeinfo::generic_and, &make_page<count_page_t<typeinfo::generic_and, 32>>},
    {typeinfo::generic_sip, &make_page<count_page_t<typeinfo::generic_sip, 32>>},
    {typeinfo::alias_generic_sip, &make_page<count_page_t<typeinfo::alias_generic_sip, 32>>},
    {typeinfo::rec_quib_ip, &make_page<count_page_t<typeinfo::rec_quib_ip, 32>>},
    {typeinfo::rec_tarsk_ip, &make_page<count_page_t<typeinfo::rec_tarsk_ip, 32>>},
    {typeinfo::wenli_ip, &make_page<count_page_t<typeinfo::wenli_ip, 32>>},
};

} // namespace

build_wizard_t* make_ip_build_wizard(const std::wstring& key)
{
    for (const ip_wizard_entry_t& entry : ip_wizard_table)
        if (key == entry.key)
            return entry.make();
    return nullptr;
}

} // namespace doc
