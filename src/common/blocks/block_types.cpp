#include "blocks/block_types.hpp"

#include <boost/make_shared.hpp>

#include "blocks/block_nodes.hpp"
#include "core/document.hpp"
#include "core/document_upgrade.hpp"
#include "core/offered_types.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "panel_catalogue/drop_rules.hpp"

namespace doc {

namespace {

const device_descriptor_t block_plim_record{L"moduledin.ico", L"Block Zefra", L"Power supplier Zefra", L"", 2};
const device_descriptor_t block_tarn_record{L"moduledin.ico", L"Block Tarn", L"Power supplier Tarn", L"B0", 0};

struct block_pad_t {
    plant::category_t category;
    std::uint32_t degree;
};

// The block node through the document: its attach categories, its vertex, then its own
// pads in order (colour 2, the type strategies of the ends), then the document's upgrade
// of the new node.
template <class Node>
vertex_handle_t create_block(document_t& document, device_type_info_t* type, const node_init_t& init,
                             std::initializer_list<plant::category_t> attach, std::initializer_list<block_pad_t> pads)
{
    auto node = boost::make_shared<Node>(init.name, type, init.identifier);
    for (plant::category_t category : attach)
        node->add_attach_category(category);
    vertex_handle_t vertex = document.add_vertex(node);
    for (const block_pad_t& pad : pads) {
        vertex_handle_t pad_vertex = document.add_vertex(boost::make_shared<plant::pad_t>(pad.category, pad.degree));
        document.add_edge(vertex, pad_vertex, 0, plant::own_pad_color_e);
    }
    upgrade_node(document, vertex, type->get_type_key());
    return vertex;
}

system_kind_t block_kind(system_kind_e bus)
{
    system_kind_t kind(bus);
    kind.set(kind_code_carrier_e);
    return kind;
}

} // namespace

// ---- Plim block ------------------------------------------------------------------------------

device_type_block_plim_t::device_type_block_plim_t() : type_helper_plim_t(block_plim_record) {}

dragndrop_handler_t* device_type_block_plim_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_plate_t(&document, this, plant::make_mask({plant::plimplant_e, plant::osselchild_e}),
                                         plant::make_mask({plant::video_in_e}));
}

vertex_handle_t device_type_block_plim_t::create_node(document_t& document, const node_init_t& init)
{
    using namespace plant;
    return create_block<node_blockplim_t>(
        document, this, init,
        {plimplant_e, osselchild_e, inclusion_e, user_group_e, user_visible_e, selfact_e, badge_reader_e,
         address_alloc_e},
        {{tarnupline_e, 250}, {plimplate_e, 12}, {video_in_e, 12}, {door_unlock_e, 1}, {cvgroup_e, 16},
         {plimaccessories_e, 64}});
}

system_kind_t device_type_block_plim_t::get_system_kind() const { return block_kind(kind_plim_e); }

// ---- Tarn block ------------------------------------------------------------------------------

device_type_block_tarn::device_type_block_tarn() : type_helper_tarn_t(block_tarn_record) {}

dragndrop_handler_t* device_type_block_tarn::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_add_t(&document, this, plant::make_mask({plant::tarnupline_e, plant::tarnplant_e}));
}

vertex_handle_t device_type_block_tarn::create_node(document_t& document, const node_init_t& init)
{
    using namespace plant;
    // Two panel positions where the plant also has Plim blocks, three in a Tarn plant.
    const std::uint32_t plates = is_device_type_allowed(document, typeinfo::block_plim) ? 2 : 3;
    return create_block<node_blocktarn_t>(
        document, this, init,
        {tarnplant_e, tarnupline_e, address_alloc_e, user_group_e, user_visible_e, selfact_e, badge_reader_e,
         inclusion_e},
        {{tarnsubline_e, 108}, {tarnplate_e, plates}, {door_unlock_e, 1}, {cvgroup_e, 16}});
}

system_kind_t device_type_block_tarn::get_system_kind() const { return block_kind(kind_tarn_e); }

// ---- registration ----------------------------------------------------------------------------

namespace {
const device_type_registrar_t register_block_plim(typeinfo::block_plim, &device_type_block_plim_t::get_instance,
                                                  {capability_e::zip_firmware, capability_e::plant_password_block});
const device_type_registrar_t register_block_tarn(typeinfo::block_tarn, &device_type_block_tarn::get_instance,
                                                  {capability_e::zip_firmware, capability_e::version_before_update,
                                                   capability_e::plant_password_block});

// The Plim block in the palettes: its panels, the camera selector, the I/O and RFID modules.
constexpr type_branch_row_t plim_block_rows[] = {
    {L"block_plim", 0, false},
    {L"plate_plim_a", 1, false},
    {L"plate_plim_va", 1, false},
    {L"plate_vrel_a", 1, false},
    {L"plate_vrel_av", 1, false},
    {L"plate-modzefra-a", 1, false},
    {L"plate-modzefra-av", 1, false},
    {L"hxvt-08", 1, false},
    {L"hxt-08", 1, false},
    {L"camerasel", 1, false},
    {L"camera", 2, false},
    {L"module-tsn08", 1, true},
    {L"module-ojw16e", 2, true},
    {L"plate-can-rfid", 1, true},
    {L"rfid-input", 2, true},
    {L"plate-na-can", 1, true},
    {L"codeinput", 2, true},
    {L"plimgresk3", 1, false},
    {L"relayevent", 2, false},
};
const offered_rows_t offer_plim_block(plim_block_rows, {{place_plim_e, 10, 1},
                                                        {place_plim_mb_e, 10, 1},
                                                        {place_wan_e, 60, 1},
                                                        {place_ossel_e, 20, 1},
                                                        {place_ossel_kit_e, 20, 1}});

// The Tarn block: its panels, the allowed-only panel parts and the camera selector.
constexpr type_branch_row_t tarn_block_rows[] = {
    {L"block_tarn", 0, false},
    {L"plate_tarn_a", 1, false},
    {L"plate_tarn_av", 1, false},
    {L"corvane-4", 1, false},
    {L"corvane-a4", 1, false},
    {L"hxvt-01", 1, false},
    {L"hxt-01", 1, false},
    {L"plate-modra-av", 1, false},
    {L"plate-modra-a", 1, false},
    {L"plate-modra-lite", 1, false},
    {L"plate-pavrov", 1, false},
    {L"plate-pavroa", 1, false},
    {L"plate-pavrov-plus", 1, false},
    {L"plate-mod-door", allowed_only, false},
    {L"plate-mod-io", allowed_only, false},
    {L"plate_mod_ioa", allowed_only, false},
    {L"plate_mod_io2", allowed_only, false},
    {L"plate_mod_io3", allowed_only, false},
    {L"qmb01", 1, false},
    {L"camera", 2, false},
};
const offered_rows_t offer_tarn_block(tarn_block_rows, {{place_plim_mb_e, 15, 1},
                                                        {place_tarn_e, 10, 1},
                                                        {place_wan_e, 70, 1},
                                                        {place_ossel_e, 30, 1}});
} // namespace

void register_block_device_types()
{
    // The registrars above are static objects of this file; referencing this function links it in.
}

} // namespace doc
