#include "modular/modular_types.hpp"

#include <boost/make_shared.hpp>

#include "core/document.hpp"
#include "devtypes/dragndrop.hpp"
#include "modular/modular_parts.hpp"
#include "panel_catalogue/drop_rules.hpp"

namespace doc {

namespace {

constexpr const wchar_t* registration_order[] = {
    typeinfo::plate_modra_lite,  typeinfo::module_rfid_can, typeinfo::module_na_can,    typeinfo::plate_mod_dy,
    typeinfo::plate_mod_kb,      typeinfo::plate_mod_na,    typeinfo::plate_mod_rfid,   typeinfo::plate_mod_bf,
    typeinfo::plate_modra_av,    typeinfo::plate_modra_a,   typeinfo::plate_modzefra_av, typeinfo::plate_modzefra_a,
    typeinfo::plate_pavrov,      typeinfo::plate_pavroa,    typeinfo::plate_pavrov_plus, typeinfo::plate_mod_ch0,
    typeinfo::plate_mod_ch};

dragndrop_handler_t* make_add_handler(document_t& document, device_type_info_t& type, plant::category_t category)
{
    return new dragndrop_handler_add_t(&document, &type, plant::make_mask({category}));
}

// Adds the panel's node with its attach categories; returns its vertex.
template <class Node>
vertex_handle_t add_panel(document_t& document, boost::shared_ptr<Node> node, std::initializer_list<plant::category_t> categories)
{
    for (plant::category_t category : categories)
        node->add_attach_category(category);
    return document.add_vertex(node);
}

constexpr std::initializer_list<plant::category_t> tarn_panel_categories = {plant::tarnplate_e, plant::address_alloc_e,
                                                                            plant::inclusion_e};

} // namespace

std::span<const wchar_t* const> modular_type_keys() { return registration_order; }

// ---- panels ----------------------------------------------------------------------------------

template <class D, const wchar_t* KEY>
dragndrop_handler_t* device_type_plate_modra_panel_t<D, KEY>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::tarnplate_e);
}

template <class D, const wchar_t* KEY>
vertex_handle_t device_type_plate_modra_panel_t<D, KEY>::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t panel = add_panel(
        document, boost::make_shared<plant::node_modular_tarn_t>(init.name, this, init.identifier), tarn_panel_categories);
    plant::add_modular_tarn_panel_parts(document, panel);
    return panel;
}

template <class D, const wchar_t* KEY>
dragndrop_handler_t* device_type_plate_pavro_t<D, KEY>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::tarnplate_e);
}

template <class D, const wchar_t* KEY>
vertex_handle_t device_type_plate_pavro_t<D, KEY>::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t panel = add_panel(
        document, boost::make_shared<plant::node_modular_tarn_t>(init.name, this, init.identifier), tarn_panel_categories);
    plant::add_builtin_parts(document, panel, plant::pavro_panel_parts(KEY == typeinfo::plate_pavrov_plus));
    return panel;
}

template <class D, const wchar_t* KEY>
dragndrop_handler_t* device_type_plate_modular_zefra_t<D, KEY>::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_plate_t(&document, this, plant::make_mask({plant::plimplate_e, plant::osselchild_e}),
                                         plant::category_mask_t());
}

template <class D, const wchar_t* KEY>
vertex_handle_t device_type_plate_modular_zefra_t<D, KEY>::create_node(document_t& document, const node_init_t& init)
{
    const bool video = KEY == typeinfo::plate_modzefra_av;
    auto node = boost::make_shared<plant::node_modular_zefra_t>(init.name, this, init.identifier);
    for (plant::category_t category :
         {plant::plimplate_e, plant::address_alloc_e, plant::osselchild_e, plant::inclusion_e, plant::user_visible_e})
        node->add_attach_category(category);
    if (video)
        node->add_attach_category(plant::video_in_e);
    vertex_handle_t panel = document.add_vertex(node);
    plant::add_modular_zefra_panel_parts(document, panel, !video);
    return panel;
}

dragndrop_handler_t* device_type_plate_modra_lite_t::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::tarnplate_e);
}

vertex_handle_t device_type_plate_modra_lite_t::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t panel =
        add_panel(document, boost::make_shared<plant::node_modular_audio_lite_tarn_t>(init.name, this, init.identifier),
                  tarn_panel_categories);
    plant::add_builtin_parts(document, panel, plant::modular_lite_panel_parts());
    return panel;
}

// ---- CAN modules -----------------------------------------------------------------------------

template <class D, const wchar_t* KEY>
dragndrop_handler_t* device_type_mod_can_t<D, KEY>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::plimaccessories_e);
}

template <class D, const wchar_t* KEY>
vertex_handle_t device_type_mod_can_t<D, KEY>::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t module =
        add_panel(document, boost::make_shared<plant::node_modular_can_t>(init.name, this, init.identifier),
                  {plant::plimaccessories_e, plant::address_alloc_e, plant::inclusion_e});
    plant::add_can_module_parts(document, module, KEY);
    return module;
}

// ---- plug-in modules -------------------------------------------------------------------------

template <class D, const wchar_t* KEY, class Node, plant::category_t CATEGORY>
dragndrop_handler_t* device_type_modular_item_t<D, KEY, Node, CATEGORY>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, CATEGORY);
}

template <class D, const wchar_t* KEY, class Node, plant::category_t CATEGORY>
vertex_handle_t device_type_modular_item_t<D, KEY, Node, CATEGORY>::create_node(document_t& document,
                                                                                const node_init_t& init)
{
    auto node = boost::make_shared<Node>(init.name, this);
    node->add_attach_category(CATEGORY);
    vertex_handle_t vertex = document.add_vertex(node);
    if constexpr (CATEGORY == plant::module_dy_e) {
        // The display module's text translation.
        vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::fastel_transl_e, 1));
        document.add_edge(vertex, pad, 0, plant::own_pad_color_e, nullptr);
    }
    after_create(document, init, vertex);
    return vertex;
}

template <class D, const wchar_t* KEY, class Node, plant::category_t CATEGORY>
void device_type_modular_item_t<D, KEY, Node, CATEGORY>::after_create(document_t&, const node_init_t&, vertex_handle_t)
{
}

void device_type_plate_mod_kb_t::after_create(document_t& document, const node_init_t& init, vertex_handle_t vertex)
{
    plant::add_code_input_pad(document, init, vertex);
}

void device_type_plate_mod_rfid_t::after_create(document_t& document, const node_init_t& init, vertex_handle_t vertex)
{
    plant::add_rfid_input_pad(document, init, vertex);
}

// ---- key modules -----------------------------------------------------------------------------

build_wizard_t* device_type_plate_mod_ch0_t::make_build_wizard() { return new gui::dialog_keyboard_mod_ch0_wizard_t(); }
build_wizard_t* device_type_plate_mod_ch_t::make_build_wizard() { return new gui::dialog_keyboard_mod_ch_wizard_t(); }

// ---- catalogue records and final classes -------------------------------------------------------

#define LZ_MODULAR_TYPE_RECORD(name, icon, model, description, code, product)                  \
    LZ_DEVICE_TYPE_DESCRIPTOR(name, icon, model, description, code, product)                    \
    name::~name() = default;

LZ_MODULAR_TYPE_RECORD(device_type_plate_modra_a_t, L"platea.ico", L"KLDA/01", L"Audio entry panel Tarn", L"CC", 0)
LZ_MODULAR_TYPE_RECORD(device_type_plate_modra_av_t, L"plate.ico", L"KLDV/01", L"Video entry panel Tarn", L"CB", 0)
LZ_MODULAR_TYPE_RECORD(device_type_plate_modra_lite_t, L"platea.ico", L"KLDAL/01", L"Audio entry panel Tarn", L"CD", 0)
LZ_MODULAR_TYPE_RECORD(device_type_plate_pavroa_t, L"platea.ico", L"PAVROA/01", L"", L"D0", 0)
LZ_MODULAR_TYPE_RECORD(device_type_plate_pavrov_t, L"plate.ico", L"PAVROV/01", L"", L"D1", 0)
LZ_MODULAR_TYPE_RECORD(device_type_plate_pavrov_plus_t, L"platea.ico", L"PAVROV/01 PLUS", L"", L"D2", 0)
LZ_MODULAR_TYPE_RECORD(device_type_plate_modzefra_a_t, L"platea.ico", L"KLDA/08", L"Audio entry panel 08", L"", 21)
LZ_MODULAR_TYPE_RECORD(device_type_plate_modzefra_av_t, L"plate.ico", L"KLDV/08", L"Video entry panel 08", L"", 20)
LZ_MODULAR_TYPE_RECORD(device_type_module_na_can_t, L"gorra.ico", L"NA Module", L"", L"", 23)
LZ_MODULAR_TYPE_RECORD(device_type_module_rfid_can_t, L"rfid.ico", L"KLDRFID/08", L"", L"", 22)
LZ_MODULAR_TYPE_RECORD(device_type_plate_mod_bf_t, L"vocal.ico", L"KLDBFVS", L"", L"", 250)
LZ_MODULAR_TYPE_RECORD(device_type_plate_mod_dy_t, L"display.ico", L"KLDDY", L"", L"", 251)
LZ_MODULAR_TYPE_RECORD(device_type_plate_mod_kb_t, L"gorra.ico", L"KLDKB", L"", nullptr, 0)
LZ_MODULAR_TYPE_RECORD(device_type_plate_mod_na_t, L"gorra.ico", L"Access control", L"", L"", 252)
LZ_MODULAR_TYPE_RECORD(device_type_plate_mod_rfid_t, L"rfid.ico", L"KLDRFID", L"", L"", 253)
LZ_MODULAR_TYPE_RECORD(device_type_plate_mod_ch0_t, L"plateadd.ico", L"Built-in keys", L"", nullptr, 0)
LZ_MODULAR_TYPE_RECORD(device_type_plate_mod_ch_t, L"plateadd.ico", L"KLD8C", L"", nullptr, 0)
#undef LZ_MODULAR_TYPE_RECORD

device_type_plate_modra_a_t::device_type_plate_modra_a_t() : device_type_plate_modra_panel_t(descriptor()) {}
device_type_plate_modra_av_t::device_type_plate_modra_av_t() : device_type_plate_modra_panel_t(descriptor()) {}
device_type_plate_modra_lite_t::device_type_plate_modra_lite_t() : device_type_plate_modular_base_t(descriptor()) {}
device_type_plate_pavroa_t::device_type_plate_pavroa_t() : device_type_plate_pavro_t(descriptor()) {}
device_type_plate_pavrov_t::device_type_plate_pavrov_t() : device_type_plate_pavro_t(descriptor()) {}
device_type_plate_pavrov_plus_t::device_type_plate_pavrov_plus_t() : device_type_plate_pavro_t(descriptor()) {}
device_type_plate_modzefra_a_t::device_type_plate_modzefra_a_t() : device_type_plate_modular_zefra_t(descriptor()) {}
device_type_plate_modzefra_av_t::device_type_plate_modzefra_av_t() : device_type_plate_modular_zefra_t(descriptor()) {}
device_type_module_na_can_t::device_type_module_na_can_t() : device_type_mod_can_t(descriptor()) {}
device_type_module_rfid_can_t::device_type_module_rfid_can_t() : device_type_mod_can_t(descriptor()) {}
device_type_plate_mod_bf_t::device_type_plate_mod_bf_t() : device_type_modular_item_t(descriptor()) {}
device_type_plate_mod_dy_t::device_type_plate_mod_dy_t() : device_type_modular_item_t(descriptor()) {}
device_type_plate_mod_kb_t::device_type_plate_mod_kb_t() : device_type_modular_item_t(descriptor()) {}
device_type_plate_mod_na_t::device_type_plate_mod_na_t() : device_type_modular_item_t(descriptor()) {}
device_type_plate_mod_rfid_t::device_type_plate_mod_rfid_t() : device_type_modular_item_t(descriptor()) {}
device_type_plate_mod_ch0_t::device_type_plate_mod_ch0_t() : device_type_keyb_helper_t(descriptor(), plant::module_ch_e) {}
device_type_plate_mod_ch_t::device_type_plate_mod_ch_t() : device_type_keyb_helper_t(descriptor(), plant::module_ch_e) {}

// ---- registrations -----------------------------------------------------------------------------

namespace {

// In the order of registration_order; the arguments after the key are the type's capabilities.
#define LZ_REGISTER_MODULAR_TYPE(name, key, ...) \
    const device_type_registrar_t register_##name(typeinfo::key, &device_type_##name##_t::create_instance, {__VA_ARGS__});
LZ_REGISTER_MODULAR_TYPE(plate_modra_lite, plate_modra_lite, capability_e::door_split_at_three)
LZ_REGISTER_MODULAR_TYPE(module_rfid_can, module_rfid_can)
LZ_REGISTER_MODULAR_TYPE(module_na_can, module_na_can)
LZ_REGISTER_MODULAR_TYPE(plate_mod_dy, plate_mod_dy)
LZ_REGISTER_MODULAR_TYPE(plate_mod_kb, plate_mod_kb)
LZ_REGISTER_MODULAR_TYPE(plate_mod_na, plate_mod_na)
LZ_REGISTER_MODULAR_TYPE(plate_mod_rfid, plate_mod_rfid)
LZ_REGISTER_MODULAR_TYPE(plate_mod_bf, plate_mod_bf)
LZ_REGISTER_MODULAR_TYPE(plate_modra_av, plate_modra_av, capability_e::restarts_by_itself, capability_e::door_split_at_three,
                         capability_e::phone_book_update_warning, capability_e::latch_panel, capability_e::video_sensor_panel,
                         capability_e::version_before_update)
LZ_REGISTER_MODULAR_TYPE(plate_modra_a, plate_modra_a, capability_e::restarts_by_itself, capability_e::door_split_at_three,
                         capability_e::phone_book_update_warning, capability_e::latch_panel, capability_e::version_before_update)
LZ_REGISTER_MODULAR_TYPE(plate_modzefra_av, plate_modzefra_av, capability_e::restarts_by_itself, capability_e::ip_entrance_panel)
LZ_REGISTER_MODULAR_TYPE(plate_modzefra_a, plate_modzefra_a, capability_e::restarts_by_itself, capability_e::ip_entrance_panel)
LZ_REGISTER_MODULAR_TYPE(plate_pavrov, plate_pavrov, capability_e::restarts_by_itself, capability_e::latch_panel, capability_e::pavro_panel)
LZ_REGISTER_MODULAR_TYPE(plate_pavroa, plate_pavroa, capability_e::restarts_by_itself, capability_e::latch_panel, capability_e::pavro_panel)
LZ_REGISTER_MODULAR_TYPE(plate_pavrov_plus, plate_pavrov_plus, capability_e::restarts_by_itself, capability_e::latch_panel, capability_e::pavro_panel)
LZ_REGISTER_MODULAR_TYPE(plate_mod_ch0, plate_mod_ch0)
LZ_REGISTER_MODULAR_TYPE(plate_mod_ch, plate_mod_ch)
#undef LZ_REGISTER_MODULAR_TYPE

} // namespace

void register_modular_device_types()
{
    // The registrars above are static objects of this file; referencing one links it in.
    (void)&register_plate_modra_lite;
}

} // namespace doc
