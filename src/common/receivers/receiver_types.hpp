#pragma once
// The device types of the receivers layer: the 28 receiver models, each a record bound to one
// of seven node classes, and eight further types (the Nuvel distributors, the Drassa
// switchboard, the Tarn porter station, the oqf-wze device and two palette separators).
//
// Every type registers in one run, in this order: "nuvel", "nuvelmono", "nuvelmulti",
// "drassa-sb", "porter-tarn", "oqf-wze", "it_xxx", "rec_xxx", then the models in catalogue
// order. The order matters to whoever walks the registry (the longest display-name match of
// gui::increment_description takes the last one registered).
//
// Answers of a receiver model: its record's key, icon, translated caption (display name) and
// subtitle (extra text), identifiers checked against the code text (eight hexadecimal
// digits; "4C8"/"4D8" split "4C"/"4D" on the third digit), the code text read as hexadecimal
// as product code, Tarn kind (4), the receiver update strategy, the receiver wizards with at
// most 30 devices. Creation: receiver_wizards.hpp.
#include <string>

#include "core/device_type.hpp"

namespace plant {
class node_receiver_simple_t;
class node_receiver_ct_t;
class node_receiver_callprog_t;
class node_receiver_intercom_t;
class node_receiver_interc_labels_t;
class node_receiver_halvex_fenn_t;
class node_receiver_vosk_wifi_t;
} // namespace plant

namespace doc {

namespace typeinfo {
inline constexpr wchar_t nuvel_tarn[] = L"nuvel";
inline constexpr wchar_t nuvelmono_tarn[] = L"nuvelmono";
inline constexpr wchar_t nuvelmulti_tarn[] = L"nuvelmulti";
inline constexpr wchar_t drassa_sb[] = L"drassa-sb";
inline constexpr wchar_t porter_tarn[] = L"porter-tarn";
inline constexpr wchar_t oqf_wze[] = L"oqf-wze";
inline constexpr wchar_t it_xxx[] = L"it_xxx";
inline constexpr wchar_t rec_xxx[] = L"rec_xxx";
} // namespace typeinfo

// One constant record per receiver model.
struct receiver_type_record_t {
    const wchar_t* type_id;   // registry key and the node's stored type name
    const wchar_t* icon;      // icon file name
    const wchar_t* caption;   // untranslated display name
    const wchar_t* subtitle;  // untranslated extra text; empty when none
    const wchar_t* code;      // the hexadecimal prefix of the model's identifiers
    capability_set_t capabilities{}; // declared with the model's registration
};

// The device type of one receiver model; Node is the class its nodes are made of.
template <class Node>
class receiver_type_helper_t : public device_type_info_t {
public:
    explicit receiver_type_helper_t(const receiver_type_record_t& record) : record_(&record) {}

    std::wstring get_type_key() const override { return record_->type_id; }
    std::wstring get_display_name() const override { return translate_string(record_->caption); }
    std::wstring get_icon() const override { return record_->icon; }
    std::wstring get_extra_text() const override
    {
        return *record_->subtitle ? translate_string(record_->subtitle) : std::wstring();
    }
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    build_wizard_t* make_build_wizard() override;
    bool is_valid_identifier(const std::wstring& identifier, const document_t*) const override
    {
        return is_valid_identifier_for_code(identifier, record_->code);
    }
    std::wstring get_identifier_hint(const std::wstring&, const document_t*) const override
    {
        return make_identifier_hint(record_->code);
    }
    int get_product_code() const override;
    system_kind_t get_system_kind() const override { return system_kind_t(kind_tarn_e); }
    update_strategy_t& get_update_strategy() const override;

    const receiver_type_record_t& record() const { return *record_; }

private:
    const receiver_type_record_t* record_;
};

extern template class receiver_type_helper_t<plant::node_receiver_simple_t>;
extern template class receiver_type_helper_t<plant::node_receiver_ct_t>;
extern template class receiver_type_helper_t<plant::node_receiver_callprog_t>;
extern template class receiver_type_helper_t<plant::node_receiver_intercom_t>;
extern template class receiver_type_helper_t<plant::node_receiver_interc_labels_t>;
extern template class receiver_type_helper_t<plant::node_receiver_halvex_fenn_t>;
extern template class receiver_type_helper_t<plant::node_receiver_vosk_wifi_t>;

// The registrars of the models, one per node class: each appends {record's key, accessor,
// record's capabilities} to the device-type registry.
device_type_registrar_t register_receiver_type_callprog(const receiver_type_record_t& record,
                                                        device_type_factory_t accessor);
device_type_registrar_t register_receiver_type_ct(const receiver_type_record_t& record, device_type_factory_t accessor);
device_type_registrar_t register_receiver_type_interc_labels(const receiver_type_record_t& record,
                                                             device_type_factory_t accessor);
device_type_registrar_t register_receiver_type_intercom(const receiver_type_record_t& record,
                                                        device_type_factory_t accessor);
device_type_registrar_t register_receiver_type_halvex_fenn(const receiver_type_record_t& record,
                                                           device_type_factory_t accessor);
device_type_registrar_t register_receiver_type_vosk_wifi(const receiver_type_record_t& record,
                                                         device_type_factory_t accessor);
device_type_registrar_t register_receiver_type_simple(const receiver_type_record_t& record,
                                                      device_type_factory_t accessor);

// The accessors of the 28 models (the type key with "-" written "_").
device_type_info_t* get_receiver_type_wr300();
device_type_info_t* get_receiver_type_ub350();
device_type_info_t* get_receiver_type_jqa();
device_type_info_t* get_receiver_type_ebt300();
device_type_info_t* get_receiver_type_ro300();
device_type_info_t* get_receiver_type_drassa();
device_type_info_t* get_receiver_type_drassaxl();
device_type_info_t* get_receiver_type_drassakx();
device_type_info_t* get_receiver_type_belto();
device_type_info_t* get_receiver_type_pesk();
device_type_info_t* get_receiver_type_umbrin();
device_type_info_t* get_receiver_type_yq300();
device_type_info_t* get_receiver_type_yr300();
device_type_info_t* get_receiver_type_yr301();
device_type_info_t* get_receiver_type_yr310();
device_type_info_t* get_receiver_type_vb300();
device_type_info_t* get_receiver_type_zaum_bld();
device_type_info_t* get_receiver_type_zaum_bas();
device_type_info_t* get_receiver_type_tazo();
device_type_info_t* get_receiver_type_wenli();
device_type_info_t* get_receiver_type_ulw();
device_type_info_t* get_receiver_type_ulx();
device_type_info_t* get_receiver_type_quib();
device_type_info_t* get_receiver_type_halvex_7_tarn();
device_type_info_t* get_receiver_type_vosk_wifi();
device_type_info_t* get_receiver_type_new_zaum_bld();
device_type_info_t* get_receiver_type_new_zaum_bas();
device_type_info_t* get_receiver_type_vosk();

// ---- the eight further types ------------------------------------------------------------------
// Their wizards (receiver_wizards.cpp) are made through make_build_wizard.

class device_type_nuvel_tarn_t : public type_helper_tarn_t<device_type_nuvel_tarn_t, typeinfo::nuvel_tarn> {
public:
    device_type_nuvel_tarn_t();
    static device_type_info_t* get_instance() { return create_instance(); }
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    build_wizard_t* make_build_wizard() override;
};

class device_type_nuvelmono_tarn_t
    : public type_helper_tarn_t<device_type_nuvelmono_tarn_t, typeinfo::nuvelmono_tarn> {
public:
    device_type_nuvelmono_tarn_t();
    static device_type_info_t* get_instance() { return create_instance(); }
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

class device_type_nuvelmulti_tarn_t
    : public type_helper_tarn_t<device_type_nuvelmulti_tarn_t, typeinfo::nuvelmulti_tarn> {
public:
    device_type_nuvelmulti_tarn_t();
    static device_type_info_t* get_instance() { return create_instance(); }
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

class device_type_drassa_sb_t : public type_helper_tarn_t<device_type_drassa_sb_t, typeinfo::drassa_sb> {
public:
    device_type_drassa_sb_t();
    static device_type_info_t* get_instance() { return create_instance(); }
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    build_wizard_t* make_build_wizard() override;
};

// The Tarn porter station: a Marlo user node (kind {3, 4}, the Marlo user strategy).
class device_type_porter_tarn_t : public type_helper_t<device_type_porter_tarn_t, typeinfo::porter_tarn> {
public:
    device_type_porter_tarn_t();
    static device_type_info_t* get_instance() { return create_instance(); }
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    build_wizard_t* make_build_wizard() override;
    system_kind_t get_system_kind() const override;
    update_strategy_t& get_update_strategy() const override;
};

class device_type_oqf_wze_t : public type_helper_tarn_t<device_type_oqf_wze_t, typeinfo::oqf_wze> {
public:
    device_type_oqf_wze_t();
    static device_type_info_t* get_instance() { return create_instance(); }
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    build_wizard_t* make_build_wizard() override;
};

// Palette separators: an icon and a caption, no handler, no node.
class device_type_separator_it_xxx_t : public type_helper_t<device_type_separator_it_xxx_t, typeinfo::it_xxx> {
public:
    device_type_separator_it_xxx_t();
    static device_type_info_t* get_instance() { return create_instance(); }
};

class device_type_separator_rec_xxx_t : public type_helper_t<device_type_separator_rec_xxx_t, typeinfo::rec_xxx> {
public:
    device_type_separator_rec_xxx_t();
    static device_type_info_t* get_instance() { return create_instance(); }
};

// Makes sure the registrations of the receivers' types are linked (called by install_receivers).
void register_receiver_device_types();

} // namespace doc
