#include "receivers/receiver_types.hpp"

#include <cwchar>

#include "core/document.hpp"
#include "core/offered_types.hpp"
#include "devtypes/dragndrop.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_wizards.hpp"

namespace doc {

// ---- receiver models ---------------------------------------------------------------------------

template <class Node>
dragndrop_handler_t* receiver_type_helper_t<Node>::make_dragndrop_handler(document_t& document)
{
    return plant::make_receiver_drop_handler(document, this);
}

template <class Node>
vertex_handle_t receiver_type_helper_t<Node>::create_node(document_t& document, const node_init_t& init)
{
    return plant::create_receiver_node<Node>(document, this, init);
}

template <class Node>
build_wizard_t* receiver_type_helper_t<Node>::make_build_wizard()
{
    if constexpr (std::is_same_v<Node, plant::node_receiver_intercom_t>)
        return new gui::dialog_receiver_intercom_t(this);
    else
        return new gui::dialog_receiver_description_t(this);
}

template <class Node>
int receiver_type_helper_t<Node>::get_product_code() const
{
    return static_cast<int>(std::wcstol(record_->code, nullptr, 16));
}

template <class Node>
update_strategy_t& receiver_type_helper_t<Node>::get_update_strategy() const
{
    return details::update_strategy_receiver_t::instance();
}

template class receiver_type_helper_t<plant::node_receiver_simple_t>;
template class receiver_type_helper_t<plant::node_receiver_ct_t>;
template class receiver_type_helper_t<plant::node_receiver_callprog_t>;
template class receiver_type_helper_t<plant::node_receiver_intercom_t>;
template class receiver_type_helper_t<plant::node_receiver_interc_labels_t>;
template class receiver_type_helper_t<plant::node_receiver_halvex_fenn_t>;
template class receiver_type_helper_t<plant::node_receiver_vosk_wifi_t>;

device_type_registrar_t register_receiver_type_callprog(const receiver_type_record_t& record,
                                                        device_type_factory_t accessor)
{
    return device_type_registrar_t(record.type_id, accessor, record.capabilities);
}
device_type_registrar_t register_receiver_type_ct(const receiver_type_record_t& record, device_type_factory_t accessor)
{
    return device_type_registrar_t(record.type_id, accessor, record.capabilities);
}
device_type_registrar_t register_receiver_type_interc_labels(const receiver_type_record_t& record,
                                                             device_type_factory_t accessor)
{
    return device_type_registrar_t(record.type_id, accessor, record.capabilities);
}
device_type_registrar_t register_receiver_type_intercom(const receiver_type_record_t& record,
                                                        device_type_factory_t accessor)
{
    return device_type_registrar_t(record.type_id, accessor, record.capabilities);
}
device_type_registrar_t register_receiver_type_halvex_fenn(const receiver_type_record_t& record,
                                                           device_type_factory_t accessor)
{
    return device_type_registrar_t(record.type_id, accessor, record.capabilities);
}
device_type_registrar_t register_receiver_type_vosk_wifi(const receiver_type_record_t& record,
                                                         device_type_factory_t accessor)
{
    return device_type_registrar_t(record.type_id, accessor, record.capabilities);
}
device_type_registrar_t register_receiver_type_simple(const receiver_type_record_t& record,
                                                      device_type_factory_t accessor)
{
    return device_type_registrar_t(record.type_id, accessor, record.capabilities);
}

// The catalogue: one record and one accessor per model, in registration order; the arguments
// after the code text are the model's capabilities.
// clang-format off
#define LZ_RECEIVER_MODEL(name, node, key, icon, caption, subtitle, code, ...)              \
    namespace {                                                                            \
    const receiver_type_record_t name##_record{key, icon, caption, subtitle, code, {__VA_ARGS__}}; \
    }                                                                                      \
    device_type_info_t* get_receiver_type_##name()                                         \
    {                                                                                      \
        static receiver_type_helper_t<plant::node_receiver_##node##_t> instance(name##_record); \
        return &instance;                                                                  \
    }
// clang-format on

LZ_RECEIVER_MODEL(wr300, callprog, L"wr300", L"wr300.ico", L"WR/300 call adapter", L"", L"63", capability_e::address_checked_record)
LZ_RECEIVER_MODEL(ub350, callprog, L"ub350", L"ub300.ico", L"UB/350 receiver", L"", L"65", capability_e::address_checked_record)
LZ_RECEIVER_MODEL(jqa, ct, L"jqa", L"moduledin.ico", L"JQA1/6U,JQA2/8U", L"", L"90")
LZ_RECEIVER_MODEL(ebt300, callprog, L"ebt300", L"moduledin.ico", L"EBT/300 bus interface", L"", L"64", capability_e::short_call_record)
LZ_RECEIVER_MODEL(ro300, simple, L"ro300", L"moduledin.ico", L"RO/300 telephone interface", L"", L"80")
LZ_RECEIVER_MODEL(drassa, intercom, L"drassa", L"drassa.ico", L"Drassa ", L"Colour video receiver", L"43")
LZ_RECEIVER_MODEL(drassaxl, intercom, L"drassaxl", L"drassaxl.ico", L"Drassa XL", L"Colour video receiver", L"44")
LZ_RECEIVER_MODEL(drassakx, intercom, L"drassakx", L"drassa.ico", L"Drassa KNX", L"Colour video receiver", L"4A")
LZ_RECEIVER_MODEL(belto, intercom, L"belto", L"belto.ico", L"Rundel+", L"", L"4F")
LZ_RECEIVER_MODEL(pesk, callprog, L"pesk", L"pesk.ico", L"Pesk", L"", L"61")
LZ_RECEIVER_MODEL(umbrin, intercom, L"umbrin", L"umbrin.ico", L"Umbrin", L"", L"42")
LZ_RECEIVER_MODEL(yq300, callprog, L"yq300", L"yq300.ico", L"YQ/300 call repeater", L"", L"62", capability_e::address_checked_record)
LZ_RECEIVER_MODEL(yr300, simple, L"yr300", L"sorvi.ico", L"YR,VB,LUF receiver", L"", L"00")
LZ_RECEIVER_MODEL(yr301, callprog, L"yr301", L"yr301.ico", L"YR/301 receiver", L"", L"60")
LZ_RECEIVER_MODEL(yr310, intercom, L"yr310", L"yr301.ico", L"YR/310", L"", L"40")
LZ_RECEIVER_MODEL(vb300, intercom, L"vb300", L"sorvi.ico", L"VB/300A, QDN receiver", L"", L"41")
LZ_RECEIVER_MODEL(zaum_bld, intercom, L"zaum-bld", L"sorvi.ico", L"Mirra building", L"", L"49")
LZ_RECEIVER_MODEL(zaum_bas, callprog, L"zaum-bas", L"sorvi.ico", L"Mirra basic", L"", L"67")
LZ_RECEIVER_MODEL(tazo, intercom, L"tazo", L"tazowenli.ico", L"TAZO/01 receiver", L"Oncia handset free video receiver", L"C9")
LZ_RECEIVER_MODEL(wenli, intercom, L"wenli", L"tazowenli.ico", L"WENLI/01 receiver", L"Oncia handset free audio receiver", L"CA")
LZ_RECEIVER_MODEL(ulw, interc_labels, L"ulw", L"tazowenli.ico", L"UKVW/01 receiver", L"Handset free receiver", L"47")
LZ_RECEIVER_MODEL(ulx, intercom, L"ulx", L"tazowenli.ico", L"UKV/01 receiver", L"Handset free receiver", L"48")
LZ_RECEIVER_MODEL(quib, intercom, L"quib", L"morrin.ico", L"Plenar Tarn", L"Colour video receiver", L"4B")
LZ_RECEIVER_MODEL(halvex_7_tarn, halvex_fenn, L"halvex_7_tarn", L"KESTRO.ico", L"KESTRO 7", L"Halvex Fenn video receiver", L"4C")
LZ_RECEIVER_MODEL(vosk_wifi, vosk_wifi, L"vosk_wifi", L"voskav.ico", L"VOSK V WIFI", L"VOSK Wifi video receiver", L"4C8", capability_e::latch_receiver)
LZ_RECEIVER_MODEL(new_zaum_bld, intercom, L"new_zaum-bld", L"sorvi.ico", L"Kamb EVO", L"", L"4D", capability_e::latch_receiver)
LZ_RECEIVER_MODEL(new_zaum_bas, callprog, L"new_zaum-bas", L"sorvi.ico", L"Kamb", L"", L"68", capability_e::latch_receiver)
LZ_RECEIVER_MODEL(vosk, intercom, L"vosk", L"voskav.ico", L"VOSK A, VOSK V", L"", L"4D8", capability_e::latch_receiver)

#undef LZ_RECEIVER_MODEL

// ---- the eight further types ------------------------------------------------------------------

namespace {
const device_descriptor_t nuvel_record{L"moduledin.ico", L"NUVEL/301", L"Intercom selector series 300", L"A0", 0};
const device_descriptor_t nuvelmono_record{L"moduledin.ico", L"NUVEL/301 single user", L"", L"", 0};
const device_descriptor_t nuvelmulti_record{L"moduledin.ico", L"NUVEL/301 multi user", L"", L"", 0};
const device_descriptor_t drassa_sb_record{L"drassa.ico", L"Drassa SB", L"", L"45", 0};
const device_descriptor_t porter_tarn_record{L"porter.ico", L"Porter Tarn", L"", L"", 0};
const device_descriptor_t oqf_wze_record{L"moduledin.ico", L"OQF/WZE", L"", L"A1", 0};
const device_descriptor_t it_xxx_record{L"telephone.ico", L"Phone interfaces", L"", nullptr, 0};
const device_descriptor_t rec_xxx_record{L"yr301.ico", L"Receivers", L"", nullptr, 0};
} // namespace

device_type_nuvel_tarn_t::device_type_nuvel_tarn_t() : type_helper_tarn_t(nuvel_record) {}
dragndrop_handler_t* device_type_nuvel_tarn_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_add_t(&document, this,
                                       plant::make_mask({plant::tarnsubline_e, plant::tarnupline_e, plant::tarnreceiver_e}));
}
vertex_handle_t device_type_nuvel_tarn_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::create_nuvel_node(document, this, init);
}
build_wizard_t* device_type_nuvel_tarn_t::make_build_wizard() { return new dialog_nuvel_wizard_t(); }

device_type_nuvelmono_tarn_t::device_type_nuvelmono_tarn_t() : type_helper_tarn_t(nuvelmono_record) {}
dragndrop_handler_t* device_type_nuvelmono_tarn_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_add_t(&document, this, plant::make_mask({plant::tarnreceiver_e}));
}
vertex_handle_t device_type_nuvelmono_tarn_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::create_nuvel_node(document, this, init);
}

device_type_nuvelmulti_tarn_t::device_type_nuvelmulti_tarn_t() : type_helper_tarn_t(nuvelmulti_record) {}
dragndrop_handler_t* device_type_nuvelmulti_tarn_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_add_t(&document, this, plant::make_mask({plant::tarnsubline_e, plant::tarnupline_e}));
}
vertex_handle_t device_type_nuvelmulti_tarn_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::create_nuvel_node(document, this, init);
}

device_type_drassa_sb_t::device_type_drassa_sb_t() : type_helper_tarn_t(drassa_sb_record) {}
dragndrop_handler_t* device_type_drassa_sb_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_add_t(&document, this, plant::make_mask({plant::porter_tarn_e}));
}
vertex_handle_t device_type_drassa_sb_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::create_drassa_sb_node(document, this, init);
}
build_wizard_t* device_type_drassa_sb_t::make_build_wizard() { return new gui::dialog_drassa_sb_wizard_t(); }

device_type_porter_tarn_t::device_type_porter_tarn_t() : type_helper_t(porter_tarn_record) {}
dragndrop_handler_t* device_type_porter_tarn_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_add_t(&document, this, plant::make_mask({plant::porters_tarn_e}));
}
vertex_handle_t device_type_porter_tarn_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::create_porter_tarn_node(document, this, init);
}
build_wizard_t* device_type_porter_tarn_t::make_build_wizard() { return new gui::dialog_porter_tarn_wizard_t(); }
system_kind_t device_type_porter_tarn_t::get_system_kind() const
{
    system_kind_t kind(kind_independent_e);
    kind.set(kind_user_e);
    return kind;
}
update_strategy_t& device_type_porter_tarn_t::get_update_strategy() const
{
    return details::update_strategy_user_marlo_t::instance();
}

device_type_oqf_wze_t::device_type_oqf_wze_t() : type_helper_tarn_t(oqf_wze_record) {}
dragndrop_handler_t* device_type_oqf_wze_t::make_dragndrop_handler(document_t& document)
{
    return plant::make_receiver_drop_handler(document, this);
}
vertex_handle_t device_type_oqf_wze_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::create_oqf_wze_node(document, this, init);
}
build_wizard_t* device_type_oqf_wze_t::make_build_wizard() { return new gui::dialog_oqf_wze_wizard_t(); }

device_type_separator_it_xxx_t::device_type_separator_it_xxx_t() : type_helper_t(it_xxx_record) {}
device_type_separator_rec_xxx_t::device_type_separator_rec_xxx_t() : type_helper_t(rec_xxx_record) {}

// ---- registration, in one run ------------------------------------------------------------------

namespace {
const device_type_registrar_t register_nuvel(typeinfo::nuvel_tarn, &device_type_nuvel_tarn_t::get_instance);
const device_type_registrar_t register_nuvelmono(typeinfo::nuvelmono_tarn, &device_type_nuvelmono_tarn_t::get_instance);
const device_type_registrar_t register_nuvelmulti(typeinfo::nuvelmulti_tarn,
                                                  &device_type_nuvelmulti_tarn_t::get_instance);
const device_type_registrar_t register_drassa_sb(typeinfo::drassa_sb, &device_type_drassa_sb_t::get_instance);
const device_type_registrar_t register_porter_tarn(typeinfo::porter_tarn, &device_type_porter_tarn_t::get_instance);
const device_type_registrar_t register_oqf_wze(typeinfo::oqf_wze, &device_type_oqf_wze_t::get_instance);
const device_type_registrar_t register_it_xxx(typeinfo::it_xxx, &device_type_separator_it_xxx_t::get_instance);
const device_type_registrar_t register_rec_xxx(typeinfo::rec_xxx, &device_type_separator_rec_xxx_t::get_instance);

const device_type_registrar_t models[] = {
    register_receiver_type_callprog(wr300_record, &get_receiver_type_wr300),
    register_receiver_type_callprog(ub350_record, &get_receiver_type_ub350),
    register_receiver_type_ct(jqa_record, &get_receiver_type_jqa),
    register_receiver_type_callprog(ebt300_record, &get_receiver_type_ebt300),
    register_receiver_type_simple(ro300_record, &get_receiver_type_ro300),
    register_receiver_type_intercom(drassa_record, &get_receiver_type_drassa),
    register_receiver_type_intercom(drassaxl_record, &get_receiver_type_drassaxl),
    register_receiver_type_intercom(drassakx_record, &get_receiver_type_drassakx),
    register_receiver_type_intercom(belto_record, &get_receiver_type_belto),
    register_receiver_type_callprog(pesk_record, &get_receiver_type_pesk),
    register_receiver_type_intercom(umbrin_record, &get_receiver_type_umbrin),
    register_receiver_type_callprog(yq300_record, &get_receiver_type_yq300),
    register_receiver_type_simple(yr300_record, &get_receiver_type_yr300),
    register_receiver_type_callprog(yr301_record, &get_receiver_type_yr301),
    register_receiver_type_intercom(yr310_record, &get_receiver_type_yr310),
    register_receiver_type_intercom(vb300_record, &get_receiver_type_vb300),
    register_receiver_type_intercom(zaum_bld_record, &get_receiver_type_zaum_bld),
    register_receiver_type_callprog(zaum_bas_record, &get_receiver_type_zaum_bas),
    register_receiver_type_intercom(tazo_record, &get_receiver_type_tazo),
    register_receiver_type_intercom(wenli_record, &get_receiver_type_wenli),
    register_receiver_type_interc_labels(ulw_record, &get_receiver_type_ulw),
    register_receiver_type_intercom(ulx_record, &get_receiver_type_ulx),
    register_receiver_type_intercom(quib_record, &get_receiver_type_quib),
    register_receiver_type_halvex_fenn(halvex_7_tarn_record, &get_receiver_type_halvex_7_tarn),
    register_receiver_type_vosk_wifi(vosk_wifi_record, &get_receiver_type_vosk_wifi),
    register_receiver_type_intercom(new_zaum_bld_record, &get_receiver_type_new_zaum_bld),
    register_receiver_type_callprog(new_zaum_bas_record, &get_receiver_type_new_zaum_bas),
    register_receiver_type_intercom(vosk_record, &get_receiver_type_vosk),
};

// ---- the receivers in the palettes --------------------------------------------------------------

// The receivers and interfaces of the bus, and the allowed-only bus fall-backs.
constexpr type_branch_row_t receiver_rows[] = {
    {L"rec_xxx", 0, true},
    {L"drassa", 1, true},
    {L"drassaxl", 1, true},
    {L"belto", 1, true},
    {L"pesk", 1, true},
    {L"zaum-bas", 1, true},
    {L"new_zaum-bas", 1, true},
    {L"halvex_7_tarn", 1, true},
    {L"vosk_wifi", 1, true},
    {L"umbrin", 1, true},
    {L"yr300", 1, true},
    {L"yr301", 1, true},
    {L"yr310", 1, true},
    {L"vb300", 1, true},
    {L"tazo", 1, true},
    {L"wenli", 1, true},
    {L"ulw", 1, true},
    {L"ulx", 1, true},
    {L"quib", 1, true},
    {L"zaum-bld", 1, true},
    {L"new_zaum-bld", 1, true},
    {L"vosk", 1, true},
    {L"yq300", 1, true},
    {L"wr300", 1, true},
    {L"ub350", 1, true},
    {L"nuvelmono", 1, true},
    {L"oqf-wze", 1, true},
    {L"it_xxx", 0, true},
    {L"ebt300", 1, true},
    {L"ro300", 1, true},
    {L"jqa", 1, true},
    {L"unknown-tarn", allowed_only, false},
    {L"nuvel", allowed_only, false},
};
const offered_rows_t offer_receivers(receiver_rows, {{place_ossel_e, 90, 1},
                                                     {place_ossel_kit_e, 80, 1},
                                                     {place_wan_e, 130, 1},
                                                     {place_plim_e, 90, 1},
                                                     {place_plim_mb_e, 90, 1},
                                                     {place_single_plate_tarn_e, 70, 1},
                                                     {place_tarn_e, 80, 1}});

// The multi-line interface.
constexpr type_branch_row_t nuvelmulti_rows[] = {{L"nuvelmulti", 0, true}};
const offered_rows_t offer_nuvelmulti(nuvelmulti_rows, {{place_ossel_e, 60, 1},
                                                        {place_ossel_kit_e, 50, 1},
                                                        {place_wan_e, 100, 1},
                                                        {place_plim_e, 40, 1},
                                                        {place_plim_mb_e, 40, 1},
                                                        {place_single_plate_tarn_e, 40, 1},
                                                        {place_tarn_e, 40, 1}});

// The Tarn porter and its switchboard.
constexpr type_branch_row_t porter_rows[] = {
    {L"porter-tarn", 0, true},
    {L"drassa-sb", 1, false},
};
const offered_rows_t offer_porter(porter_rows, {{place_plim_e, 50, 1}, {place_plim_mb_e, 50, 1}, {place_tarn_e, 50, 1}});
} // namespace

void register_receiver_device_types()
{
    // The registrars above are static objects of this file; referencing this function links it in.
}

} // namespace doc
