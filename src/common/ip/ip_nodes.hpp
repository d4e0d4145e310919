#pragma once
// The node classes of the IP side of a plant: the Ossel gateway, the call server, the Voskel
// Wi-Fi and Kestro 7 IP monitors (masters and slaves), SIP receivers and PABX users, aliases of
// generic SIP devices, Marlo SIP users, porters and porter groups, with their interface parts.
//
//   class                          base                 parts                         version
//   node_ossel_t                   physical             aspect_ip_t                   3
//   node_server_t                  physical             aspect_ip_t                   3
//   node_voskel_ip_wifi_master_t   physical             aspect_ip_t                   1
//   node_kestro_7_master_t         physical             aspect_ip_t                   3
//   node_voskel_ip_slave_t         addressable          suffix                        1
//   node_kestro_7_slave_t          addressable          suffix                        2
//   node_receiver_sip_t            addressable          remote commands, suffix       4
//   node_user_pabx_sip_t           receiver             (inherited)                   0
//   node_alias_generic_sip_t       addressable          -                             0
//   node_user_marlo_sip_t          Marlo user           -                             0
//   node_porter_t                  Marlo user           -                             0
//   node_porters_group_t           Marlo user           transfer call mode            2
//
// The stored records (ip_records.cpp) are described there. The two masters and the two slaves
// share their fields and behaviour (ip_master_fields_t, ip_slave_fields_t) and differ only in
// class identity. Pages, menus and programming are declared by the files that define them.
#include <cstdint>
#include <string>

#include <boost/serialization/version.hpp>

#include "core/commands.hpp"
#include "core/export_key.hpp"
#include "core/nodes.hpp"
#include "panels/root_updates.hpp"
#include "devtypes/user_nodes.hpp"
#include "users/sip_suffix.hpp"
#include "views/aspect_ip.hpp"

namespace net {
class prog_pool_t;
class refusals_t;
} // namespace net

namespace plant {

class plant_t;

// ---- interface parts ---------------------------------------------------------------------------


// The plant-wide settings of the root reach the SIP receivers (AbstractAppRemoteCmdConfigsClass)
// and the porter groups and units (AbstractTransfertCallModeClass) of panels/root_updates.hpp.

// ---- device-type keys ---------------------------------------------------------------------------

// The key of the node's device type; empty when the node has none.
std::wstring ip_type_key(const node_named_t& node);
// "lumozefra": the service account of a new call server and of one read from a version-0 record.
std::wstring default_server_username();

// ---- Ossel gateway -------------------------------------------------------------------------------

class node_ossel_t : public node_physical_t, public aspect_ip_t {
public:
    class properties_t;

    node_ossel_t();
    node_ossel_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_ossel_t(const node_ossel_t& other);
    ~node_ossel_t() override;

    // The type's icon, "U" without ip_, else "E" when edited.
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    vertex_data_t* clone() const override;
    // Attribute 7: ring_time_, 8: conversation_time_ (int); others empty.
    void get_attribute(std::any& value, int attribute, const doc::document_t* document) const override;
    // ip_ as UTF-8.
    std::string get_ip_address() const override;

    // The gateway model fix-up after a load: type_name_ becomes the model key of the
    // identifier (doc::get_ossel_model_key) when it differs.
    void refresh_type_name();
    // The content flags of the vertex's sub-tree (sent as programming value 56): 2 for a
    // "user_marlo" node, 1 for an entrance panel or a "camera" node, else the OR over the
    // children in the containment tree (0 without).
    static std::uint8_t get_content_flags(const plant_t& plant, vertex_handle_t vertex);

    // The programming of the gateway (ossel_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // Whether the gateway at the other end of the helper's session is this node.
    bool is_session_gateway(net::programming_helper_t& helper) const;
    // Throws the warning of the first of the device's rejections that calls for one. The
    // rejections of the warning table (63, 64 and 71 unrecognized, setting 71) are marked
    // reported; any other is left to the programming engine, which fails the gateway.
    void check_rejections(net::refusals_t& refusals) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_ossel_t& a, const node_ossel_t& b);

    std::wstring ip_;
    std::int32_t conversation_time_ = 60;
    std::int32_t ring_time_ = 30;
    bool aux_broadcast_ = false;
    std::int32_t osd_lang_ = 9;
};

// Attribute ids of node_ossel_t::get_attribute.
inline constexpr int ossel_ring_time_attribute = 7;
inline constexpr int ossel_conversation_time_attribute = 8;


// ---- call server ---------------------------------------------------------------------------------

class node_server_t : public node_physical_t, public aspect_ip_t {
public:
    class properties_t;

    node_server_t();
    // Address 0xF00000; backup off for the "brakka-loc" type.
    node_server_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_server_t(const node_server_t& other);
    ~node_server_t() override;

    vertex_data_t* clone() const override;
    // The identifier as UTF-8.
    // The call-programming clean-up over the whole plant (ip/sip_accounts.cpp).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;
    std::string get_ip_address() const override;

    std::wstring exchange_username(std::wstring text);

    // The database over SFTP and the standard pool (server_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_server_t& a, const node_server_t& b);

    std::wstring username_ = default_server_username();
    std::wstring password_;
    std::int32_t forw_time_ = 20;
    std::int32_t ring_time_ = 60;
    bool make_backup_ = true;
};

inline constexpr std::uint32_t default_call_server_address = 0xF00000;

// ---- masters -------------------------------------------------------------------------------------

// The fields of both IP monitor masters, in declaration order.
struct ip_master_fields_t {
    std::wstring username_;
    // Ring time on forward: starts at 20 as a call server's; the Kestro 7 master does not
    // store it.
    std::int32_t forw_time_ = 20;
    std::int32_t ring_time_ = 25;
    bool make_backup_ = true;
    std::wstring account_;
    std::wstring ip_;
    bool progressinband_ = true;
    std::wstring serial_;
};

// What both masters share. Each master's record names node_physical_t as its base part.
class node_ip_master_t : public node_physical_t, public aspect_ip_t, public ip_master_fields_t {
public:
    class properties_t;

    node_ip_master_t();
    node_ip_master_t(std::wstring name, doc::device_type_info_t* type);
    node_ip_master_t(const node_ip_master_t& other);
    ~node_ip_master_t() override;

    // The physical rule over the SIP user name: "U" when it is empty, else "E" when edited.
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    // The SIP user name.
    std::wstring get_identifier() const override;
    // account_ emptied.
    void clear_identifier() override;
    std::wstring get_address_text() const override;
    // account_ when set, else the automatic name.
    std::wstring format_address() const override;
    // ip_ as UTF-8.
    std::string get_ip_address() const override;

    std::wstring exchange_account(std::wstring text);
    std::wstring exchange_username(std::wstring text);

    // The items of both masters after their base part ("forw_time_" below version 3).
    template <class Archive>
    void serialize_master_items(Archive& ar, const unsigned int version);

    // Delivers "progdata.bz2" over SCP (master_programming.cpp); failures are thrown.
    bool can_program(const doc::document_t* document, vertex_handle_t vertex) const override;
    // Posts the app-remote-commands warning of the delivered master; true.
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    // Physical test, ring time, ip, user name, serial, preview and the effective SIP name.
    bool equals(const node_ip_master_t& other) const;
    friend bool operator==(const node_ip_master_t& a, const node_ip_master_t& b) { return a.equals(b); }
};

// The clone of each master and slave is a copy with username_ emptied.
class node_voskel_ip_wifi_master_t : public node_ip_master_t {
public:
    using node_ip_master_t::node_ip_master_t;
    ~node_voskel_ip_wifi_master_t() override;
    vertex_data_t* clone() const override;
    // The SIP account steps of the insertion (ip/sip_accounts.cpp).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};
class node_kestro_7_master_t : public node_ip_master_t {
public:
    using node_ip_master_t::node_ip_master_t;
    ~node_kestro_7_master_t() override;
    vertex_data_t* clone() const override;
    // The SIP account steps of the insertion (ip/sip_accounts.cpp).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// ---- slaves --------------------------------------------------------------------------------------

struct ip_slave_fields_t {
    std::wstring username_;
    std::wstring account_;
    bool video_hd_ = false;
    bool progressinband_ = false;
    std::wstring serial_;
    // Set whenever the node passes through an archive (loaded, saved, pasted); never stored.
    bool from_archive_ = false;
};

// What both slaves share. Each slave's record names node_addressable_t as its base part.
class node_ip_slave_t : public node_addressable_t, public AbstractSipUsernameSuffixClass, public ip_slave_fields_t {
public:
    class properties_t;

    node_ip_slave_t();
    node_ip_slave_t(std::wstring name, doc::device_type_info_t* type);
    node_ip_slave_t(const node_ip_slave_t& other);
    ~node_ip_slave_t() override;

    std::wstring get_identifier() const override;
    void clear_identifier() override;
    std::wstring get_address_text() const override;
    std::wstring format_address() const override;
    // Account becomes the first six characters of the SIP user name and the suffix; refused
    // unless the suffix is exactly five decimal digits.
    void validate_suffix(std::wstring suffix) override;
    // The part after the first six characters of the SIP user name; storing one keeps the six.
    std::wstring exchange_sip_username_suffix(std::wstring suffix) override;
    std::wstring get_sip_username_suffix() const override;

    std::wstring exchange_account(std::wstring text);
    std::wstring exchange_username(std::wstring text);
    std::wstring get_account() const { return account_; }

    // The items of both slaves after their base part.
    template <class Archive>
    void serialize_slave_items(Archive& ar, const unsigned int version);

    // Named test, address, user name, serial, effective SIP name, HD video, preview.
    bool equals(const node_ip_slave_t& other) const;
    friend bool operator==(const node_ip_slave_t& a, const node_ip_slave_t& b) { return a.equals(b); }
};

class node_voskel_ip_slave_t : public node_ip_slave_t {
public:
    using node_ip_slave_t::node_ip_slave_t;
    ~node_voskel_ip_slave_t() override;
    vertex_data_t* clone() const override;
    // The SIP account steps of the insertion (ip/sip_accounts.cpp).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};
class node_kestro_7_slave_t : public node_ip_slave_t {
public:
    using node_ip_slave_t::node_ip_slave_t;
    ~node_kestro_7_slave_t() override;
    vertex_data_t* clone() const override;
    // The SIP account steps of the insertion (ip/sip_accounts.cpp).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// ---- SIP receiver and PABX user ---------------------------------------------------------------------

class node_receiver_sip_t : public node_addressable_t,
                            public AbstractAppRemoteCmdConfigsClass,
                            public AbstractSipUsernameSuffixClass {
public:
    class properties_t;
    // 0 "Cmd_Disabled", 1 "Cmd_Enabled", 2 not chosen yet.
    enum remote_commands_e : std::int32_t { cmd_disabled_e = 0, cmd_enabled_e = 1, cmd_not_chosen_e = 2 };

    node_receiver_sip_t();
    node_receiver_sip_t(std::wstring name, doc::device_type_info_t* type);
    node_receiver_sip_t(const node_receiver_sip_t& other);
    ~node_receiver_sip_t() override;

    std::wstring get_identifier() const override;
    // A copy with username_ emptied (the PABX user keeps it).
    vertex_data_t* clone() const override;
    void clear_identifier() override;
    std::wstring get_address_text() const override;
    // The automatic name for "receiver-ip" or an empty account_, else account_.
    std::wstring format_address() const override;
    void validate_suffix(std::wstring suffix) override;
    std::wstring exchange_sip_username_suffix(std::wstring suffix) override;
    std::wstring get_sip_username_suffix() const override;
    // transmissionAppRemoteCmdsEnable_ takes the configurations flag; a receiver whose remote
    // commands were never chosen takes enabled unless configurations are on and remote
    // commands off. Whether anything changed.
    bool set_app_remote_cmds_transmission(bool flag, bool enabled) override;
    // The SIP account steps of the insertion (ip/sip_accounts.cpp).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;

    std::wstring exchange_account(std::wstring text);
    std::wstring exchange_username(std::wstring text);
    std::wstring get_account() const { return account_; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    bool equals(const node_receiver_sip_t& other) const;
    friend bool operator==(const node_receiver_sip_t& a, const node_receiver_sip_t& b) { return a.equals(b); }

    std::wstring username_;
    std::wstring account_;
    bool video_hd_ = false;
    bool progressinband_ = false;
    std::wstring serial_;
    remote_commands_e enable_remote_commands_ = cmd_not_chosen_e;
    bool transmissionAppRemoteCmdsEnable_ = false;
};

class node_user_pabx_sip_t : public node_receiver_sip_t {
public:
    class properties_t;

    node_user_pabx_sip_t();
    node_user_pabx_sip_t(std::wstring name, doc::device_type_info_t* type);
    node_user_pabx_sip_t(const node_user_pabx_sip_t& other);
    ~node_user_pabx_sip_t() override;

    // A plain copy: the PABX user keeps its user name.
    vertex_data_t* clone() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    bool equals(const node_user_pabx_sip_t& other) const;
    friend bool operator==(const node_user_pabx_sip_t& a, const node_user_pabx_sip_t& b) { return a.equals(b); }

    bool trusted_ = true;
    std::uint32_t port_ = 5060;
    std::uint32_t audio_ = 3;  // 1 "alaw", 2 "μlaw", 3 "μlaw/alaw"
    std::uint32_t video_ = 0;  // 0 "<none>", 1 "h264"
    std::wstring ip_;
};

// ---- alias, Marlo SIP user, porter, porter group ------------------------------------------------------

class node_alias_generic_sip_t : public node_addressable_t {
public:
    class properties_t;

    node_alias_generic_sip_t();
    node_alias_generic_sip_t(std::wstring name, doc::device_type_info_t* type);
    node_alias_generic_sip_t(const node_alias_generic_sip_t& other);
    ~node_alias_generic_sip_t() override;

    std::wstring get_identifier() const override;
    vertex_data_t* clone() const override;
    // username_.
    std::wstring get_address_text() const override;
    // account_ as stored (no automatic name).
    std::wstring format_address() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    bool equals(const node_alias_generic_sip_t& other) const;
    friend bool operator==(const node_alias_generic_sip_t& a, const node_alias_generic_sip_t& b) { return a.equals(b); }

    std::wstring username_;
    std::wstring account_;
};

class node_user_marlo_sip_t : public node_user_marlo_t {
public:
    class properties_t;

    node_user_marlo_sip_t();
    node_user_marlo_sip_t(std::wstring name, doc::device_type_info_t* type);
    node_user_marlo_sip_t(const node_user_marlo_sip_t& other);
    ~node_user_marlo_sip_t() override;

    vertex_data_t* clone() const override;
    // The automatic name for "sip_gw_ext", "sip_gw_pabx" or an empty account_, else account_.
    std::wstring format_address() const override;
    // The SIP account steps of the insertion (ip/sip_accounts.cpp).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;

    std::wstring exchange_account(std::wstring text);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    bool equals(const node_user_marlo_sip_t& other) const;
    friend bool operator==(const node_user_marlo_sip_t& a, const node_user_marlo_sip_t& b) { return a.equals(b); }

    std::wstring account_;
};

class node_porter_t : public node_user_marlo_t {
public:
    class properties_t;

    node_porter_t();
    node_porter_t(std::wstring name, doc::device_type_info_t* type);
    node_porter_t(const node_porter_t& other);
    ~node_porter_t() override;

    vertex_data_t* clone() const override;
    // The call code, then username_.
    void clear_identifier() override;
    std::wstring get_address_text() const override;
    // The SIP account steps of the insertion (ip/sip_accounts.cpp).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;

    std::wstring exchange_username(std::wstring text);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    bool equals(const node_porter_t& other) const;
    friend bool operator==(const node_porter_t& a, const node_porter_t& b) { return a.equals(b); }

    std::wstring username_;
};

class node_porters_group_t : public node_user_marlo_t, public AbstractTransfertCallModeClass {
public:
    class properties_t;

    node_porters_group_t();
    node_porters_group_t(std::wstring name, doc::device_type_info_t* type);
    node_porters_group_t(const node_porters_group_t& other);
    ~node_porters_group_t() override;

    vertex_data_t* clone() const override;
    // transmissionCallModeEnable_ takes the flag; parallel calls go off with it. Whether
    // anything changed.
    bool set_transfert_call_mode(bool flag) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    bool equals(const node_porters_group_t& other) const;
    friend bool operator==(const node_porters_group_t& a, const node_porters_group_t& b) { return a.equals(b); }

    // 0 "ringall", 1 "fewestcalls", 2 "random", 3 "rrmemory".
    std::uint32_t strategy_ = 0;
    std::uint32_t rrmemory_timeout_ = 10;
    bool enable_parallel_calls_ = false;
    bool transmissionCallModeEnable_ = false;
};

// A porter group in [0xD00000, 0xD10000) moves 0x10000 higher when it is loaded.
inline constexpr std::uint32_t porters_group_moved_first = 0xD00000;
inline constexpr std::uint32_t porters_group_moved_end = 0xD10000;
inline constexpr std::uint32_t porters_group_move = 0x10000;

// The strategy keys, indexed by strategy_ ("ringall", "fewestcalls", "random", "rrmemory").
const wchar_t* porters_group_strategy_key(std::uint32_t strategy);

// Class versions of the stored records.
inline constexpr unsigned node_ossel_version = 3;
inline constexpr unsigned node_server_version = 3;
inline constexpr unsigned node_voskel_master_version = 1;
inline constexpr unsigned node_kestro_master_version = 3;
inline constexpr unsigned node_voskel_slave_version = 1;
inline constexpr unsigned node_kestro_slave_version = 2;
inline constexpr unsigned node_receiver_sip_version = 4;
inline constexpr unsigned node_porters_group_version = 2;

// Installs plant::root_update_copy: a root-wide update changes a full copy of a SIP receiver
// (its clone() leaves the user name out). Called by install_ip.
void install_root_update_copy();

// Makes sure the classes' archive registrations are linked (called by install_ip).
void register_ip_node_export_keys();

} // namespace plant

namespace doc {

// One gateway model: the identifiers in [first, end) (read as hexadecimal), the device-type
// key and the caption (translated when shown).
struct ossel_model_t {
    std::uint32_t first;
    std::uint32_t end;
    const wchar_t* key;
    const wchar_t* caption;
};
// The first model whose range holds the identifier read as hexadecimal (parse_unsigned:
// up to the first character that is no hexadecimal digit; empty reads 0), in table order:
// [0x300000, 0x340000) "block_ossel" "standard Ossel", [0x380000, 0x3C0000) "block_ossel"
// "Ossel Kit", [0xF00000, 0xF08000) "ossel-block-gw" "Brovane LAN interface"; null for none.
const ossel_model_t* find_ossel_model(const std::wstring& identifier);
// The model's key; "block_ossel" without a model.
std::wstring get_ossel_model_key(const std::wstring& identifier);
// The model's translated caption; "Experimental Ossel" (translated) without a model.
std::wstring get_ossel_model_caption(const std::wstring& identifier);

// A value edit whose vertex no longer holds its class changes nothing.
template <>
struct value_update_tolerates_other_data<plant::node_voskel_ip_slave_t> : std::true_type {};
template <>
struct value_update_tolerates_other_data<plant::node_kestro_7_slave_t> : std::true_type {};
template <>
struct value_update_tolerates_other_data<plant::node_voskel_ip_wifi_master_t> : std::true_type {};
template <>
struct value_update_tolerates_other_data<plant::node_kestro_7_master_t> : std::true_type {};
template <>
struct value_update_tolerates_other_data<plant::node_receiver_sip_t> : std::true_type {};
template <>
struct value_update_tolerates_other_data<plant::node_user_marlo_sip_t> : std::true_type {};
template <>
struct value_update_tolerates_other_data<plant::node_porter_t> : std::true_type {};
} // namespace doc

LZ_EXPORT_KEY(plant::node_ossel_t, "node_ossel_t")
LZ_EXPORT_KEY(plant::node_server_t, "node_server_t")
LZ_EXPORT_KEY(plant::node_voskel_ip_wifi_master_t, "node_voskel_ip_wifi_master_t")
LZ_EXPORT_KEY(plant::node_kestro_7_master_t, "node_kestro_7_master_t")
LZ_EXPORT_KEY(plant::node_voskel_ip_slave_t, "node_voskel_ip_slave_t")
LZ_EXPORT_KEY(plant::node_kestro_7_slave_t, "node_kestro_7_slave_t")
LZ_EXPORT_KEY(plant::node_receiver_sip_t, "node_receiver_sip_t")
LZ_EXPORT_KEY(plant::node_user_pabx_sip_t, "node_user_pabx_sip_t")
LZ_EXPORT_KEY(plant::node_alias_generic_sip_t, "node_alias_generic_sip_t")
LZ_EXPORT_KEY(plant::node_user_marlo_sip_t, "node_user_marlo_sip_t")
LZ_EXPORT_KEY(plant::node_porter_t, "node_porter_t")
LZ_EXPORT_KEY(plant::node_porters_group_t, "node_porters_group_t")
BOOST_CLASS_VERSION(plant::node_ossel_t, 3)
BOOST_CLASS_VERSION(plant::node_server_t, 3)
BOOST_CLASS_VERSION(plant::node_voskel_ip_wifi_master_t, 1)
BOOST_CLASS_VERSION(plant::node_kestro_7_master_t, 3)
BOOST_CLASS_VERSION(plant::node_voskel_ip_slave_t, 1)
BOOST_CLASS_VERSION(plant::node_kestro_7_slave_t, 2)
BOOST_CLASS_VERSION(plant::node_receiver_sip_t, 4)
BOOST_CLASS_VERSION(plant::node_porters_group_t, 2)
