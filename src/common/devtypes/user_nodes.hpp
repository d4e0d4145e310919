#pragma once
// The user and camera nodes of a plant: badge users, GSM code and telephone users, Marlo
// apartment units with their call codes, Pilka additional names, analogue and IP cameras,
// camera selectors, and the alias that stands for a vertex outside a copied sub-graph.
//
// Every class writes its base part first (one item named after the base class), then its
// own fields under their member names; fields added in later class versions are read only
// from records that have them. The export keys are the class names without namespace.
#include <cstdint>
#include <string>

#include <boost/serialization/version.hpp>

#include "core/nodes.hpp"

namespace plant {

// The clear text of a stored (encrypted) code, written into `out` and returned; an empty
// stored text gives the empty text.
std::wstring& decrypt_code(std::wstring& out, const std::wstring& stored);
std::wstring decrypt_code(const std::wstring& stored);
// The stored form of a clear code (vfs::encrypt_text); the empty text stays empty.
std::wstring encrypt_code(const std::wstring& clear);

// Stands for a vertex outside a copied sub-graph (clipboard only).
class node_alias_t : public node_named_t {
public:
    node_alias_t() = default;
    node_alias_t(std::wstring name, doc::device_type_info_t* type, std::uint32_t vertex_id);
    node_alias_t(const node_alias_t& other) = default;
    ~node_alias_t() override;

    vertex_data_t* clone() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The id of the vertex this alias stands for.
    std::uint32_t vertex_ = 0;
};

// A badge: its three codes are held as cipher text (vfs::encrypt_text); an empty field is
// an absent code. Equality compares the stored form.
class node_badge_user_t : public node_named_t {
public:
    node_badge_user_t() = default;
    // `initial_text`: "manual<TAB>rfid", or one code used as both the manual and the RFID
    // code; empty for none.
    node_badge_user_t(std::wstring name, doc::device_type_info_t* type, const std::wstring& initial_text);
    node_badge_user_t(const node_badge_user_t& other) = default;
    ~node_badge_user_t() override;

    // The type's icon, marked "U" while the badge has no code at all.
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    // RFID, manual and IR code in clear, one space between neighbours; empty when all
    // three are empty.
    std::wstring get_identifier() const override;
    vertex_data_t* clone() const override;
    // Empties the three codes.
    void clear_identifier() override;
    // Stores the (cipher) text as the RFID code; returns the previous one.
    std::wstring set_identifier(std::wstring identifier) override;

    std::wstring get_rfid() const;
    std::wstring get_manual_code() const;
    std::wstring get_ircode() const;
    // Store the given cipher text unchanged; return the previous stored value.
    std::wstring exchange_manual_code(std::wstring code);
    std::wstring exchange_ircode(std::wstring code);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_badge_user_t& a, const node_badge_user_t& b);

    std::wstring rfid_;
    std::wstring manual_;
    std::wstring ircode_;
    std::uint32_t id_ = 0;
};

// A code user of a GSM panel.
class node_gsm_code_user_t : public node_named_t {
public:
    node_gsm_code_user_t() = default;
    node_gsm_code_user_t(std::wstring name, doc::device_type_info_t* type);
    node_gsm_code_user_t(const node_gsm_code_user_t& other) = default;
    ~node_gsm_code_user_t() override;

    vertex_data_t* clone() const override;
    std::wstring get_code() const { return code_; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_gsm_code_user_t& a, const node_gsm_code_user_t& b);

    std::wstring code_;
    // A decimal number.
    std::wstring group_ = L"0";
    bool open_door_ = false;
    bool aux_ = false;
};

// A telephone number a GSM panel calls.
class node_gsm_phone_user_t : public node_named_t {
public:
    node_gsm_phone_user_t() = default;
    node_gsm_phone_user_t(std::wstring name, doc::device_type_info_t* type);
    node_gsm_phone_user_t(const node_gsm_phone_user_t& other) = default;
    ~node_gsm_phone_user_t() override;

    vertex_data_t* clone() const override;
    std::wstring get_order() const { return order_; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_gsm_phone_user_t& a, const node_gsm_phone_user_t& b);

    std::wstring phone_;
    // A decimal number: the position in the panel's calling order.
    std::wstring order_ = L"1";
    bool open_door_ = false;
    bool aux_ = false;
};

class node_ip_camera_t : public node_named_t {
public:
    node_ip_camera_t() = default;
    node_ip_camera_t(std::wstring name, doc::device_type_info_t* type);
    node_ip_camera_t(const node_ip_camera_t& other) = default;
    ~node_ip_camera_t() override;

    vertex_data_t* clone() const override;
    // The main address, or the main and the secondary address joined by one space.
    std::wstring get_url() const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_ip_camera_t& a, const node_ip_camera_t& b);

    std::wstring url_camera_;
    std::wstring url_camera_secondary_;
};

class node_pilka_multi_user_t : public node_named_t {
public:
    node_pilka_multi_user_t() = default;
    // The initial text is accepted and not stored.
    node_pilka_multi_user_t(std::wstring name, doc::device_type_info_t* type, const std::wstring& initial_text);
    node_pilka_multi_user_t(const node_pilka_multi_user_t& other) = default;
    ~node_pilka_multi_user_t() override;

    vertex_data_t* clone() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::uint32_t id_ = 0;
};

// An analogue camera; address_ is its bus address.
class node_camera_t : public node_addressable_t {
public:
    node_camera_t() = default;
    node_camera_t(std::wstring name, doc::device_type_info_t* type);
    node_camera_t(const node_camera_t& other) = default;
    ~node_camera_t() override;

    vertex_data_t* clone() const override;
    // Listed among the devices panels and gateways receive: the camera may choose its
    // panel and owns no panel-camera pad (category 29).
    bool has_address_info(const plant_t& plant, vertex_handle_t vertex) const override;
    // {address, kind 16, name, low byte of aux_}.
    node_value_text_t get_address_info(const plant_t& plant, vertex_handle_t vertex) const override;
    // On a camera selector's camera input: the selector's address plus the number of
    // cameras attached to that input before this one; on an entrance panel's: the panel's
    // address. An undoable value update; any other place leaves the address as it is.
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;

    // False when the camera input it hangs on (category 30) belongs to a "qmb01" selector
    // or to a node with a user pad (category 16); true otherwise.
    bool can_choose_plate(const plant_t& plant, vertex_handle_t vertex) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_camera_t& a, const node_camera_t& b);

    // The aux event sent with the camera's entry: 0 none, 1 to 15, 48 to 81.
    std::uint32_t aux_ = 0;
};

// One apartment unit; address_ is its bus address.
class node_user_marlo_t : public node_addressable_t {
public:
    node_user_marlo_t() = default;
    node_user_marlo_t(std::wstring name, doc::device_type_info_t* type);
    node_user_marlo_t(const node_user_marlo_t& other) = default;
    ~node_user_marlo_t() override;

    vertex_data_t* clone() const override;
    // Empties the call code.
    void clear_identifier() override;
    // Call keys on the panels linked to the unit or its tree ancestors, unless its tree
    // parent is a "user-ip" node; the outcome is not used.
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;

    // Stores the text unchanged; returns the previous call code.
    std::wstring exchange_call_code(std::wstring code);
    // The call code from its first character that is not "0"; an empty code or one of
    // zeros only is returned whole.
    std::wstring get_short_call_code() const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_user_marlo_t& a, const node_user_marlo_t& b);

    // Decimal digits, leading zeros kept.
    std::wstring call_code_;
};

class node_camera_selector_t : public node_physical_t {
public:
    node_camera_selector_t() = default;
    node_camera_selector_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_camera_selector_t(const node_camera_selector_t& other) = default;
    ~node_camera_selector_t() override;

    vertex_data_t* clone() const override;
    // One address per camera input.
    int address_count() const override;
    // The cameras on the selector's camera-input pad (category 30); 0 without that pad.
    int camera_input_count(const plant_t& plant, vertex_handle_t vertex) const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// Makes sure the classes above are registered under their export keys (the object file
// holding the registrations is linked).
void register_user_node_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_alias_t, "node_alias_t")
LZ_EXPORT_KEY(plant::node_badge_user_t, "node_badge_user_t")
LZ_EXPORT_KEY(plant::node_gsm_code_user_t, "node_gsm_code_user_t")
LZ_EXPORT_KEY(plant::node_gsm_phone_user_t, "node_gsm_phone_user_t")
LZ_EXPORT_KEY(plant::node_ip_camera_t, "node_ip_camera_t")
LZ_EXPORT_KEY(plant::node_pilka_multi_user_t, "node_pilka_multi_user_t")
LZ_EXPORT_KEY(plant::node_camera_t, "node_camera_t")
LZ_EXPORT_KEY(plant::node_user_marlo_t, "node_user_marlo_t")
LZ_EXPORT_KEY(plant::node_camera_selector_t, "node_camera_selector_t")

BOOST_CLASS_VERSION(plant::node_alias_t, 0)
BOOST_CLASS_VERSION(plant::node_badge_user_t, 2)
BOOST_CLASS_VERSION(plant::node_gsm_code_user_t, 0)
BOOST_CLASS_VERSION(plant::node_gsm_phone_user_t, 0)
BOOST_CLASS_VERSION(plant::node_ip_camera_t, 1)
BOOST_CLASS_VERSION(plant::node_pilka_multi_user_t, 1)
BOOST_CLASS_VERSION(plant::node_camera_t, 2)
BOOST_CLASS_VERSION(plant::node_user_marlo_t, 1)
BOOST_CLASS_VERSION(plant::node_camera_selector_t, 0)
