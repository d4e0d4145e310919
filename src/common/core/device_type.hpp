#pragma once
// Device types: the process-wide description of every kind of device a plant can hold,
// and the registry in which they are found by their type key.
//
// A device type is a function-local singleton implementing device_type_info_t. The
// registry holds factories (not instances), filled by static device_type_registrar_t
// objects before main runs, in the order static objects are initialised. Lookups take
// the first entry whose key matches exactly.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/bitset.hpp"
#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/update_strategy.hpp"

namespace plant {
// A vertex of the plant graph: a stable pointer-sized handle; null means no vertex.
using vertex_handle_t = void*;
} // namespace plant

namespace doc {

class document_t;
class node_init_t;
class dragndrop_handler_t;
using plant::vertex_handle_t;

// ---- type keys ---------------------------------------------------------------------
// One constant per device type; its address is the KEY argument of the type templates.
// Each subsystem adds its own keys to this namespace.
namespace typeinfo {
inline constexpr wchar_t plate_gsm[] = L"plate-gsm";
inline constexpr wchar_t unknown[] = L"unknown";
// Users, user containers, cameras and camera selectors, the plant root and the fall-backs.
inline constexpr wchar_t badge_group[] = L"badge_group";
inline constexpr wchar_t badge_user[] = L"badge";
inline constexpr wchar_t camera[] = L"camera";
inline constexpr wchar_t camerasel01[] = L"qmb01";
inline constexpr wchar_t camerasel[] = L"camerasel";
inline constexpr wchar_t devroot[] = L"devroot";
inline constexpr wchar_t gsm_user_code[] = L"gsm_user_code";
inline constexpr wchar_t gsm_user_plate[] = L"gsm_user_plate";
inline constexpr wchar_t gsm_user_telephone[] = L"gsm_user_telephone";
inline constexpr wchar_t gsm_users[] = L"gsm_users";
inline constexpr wchar_t ip_camera[] = L"ip_camera";
inline constexpr wchar_t pozz_zefra[] = L"pozz-zefra";
inline constexpr wchar_t unknown_tarn[] = L"unknown-tarn";
inline constexpr wchar_t user_marlo[] = L"user_marlo";
inline constexpr wchar_t gsm_user[] = L"gsm_user";
inline constexpr wchar_t users[] = L"users";
inline constexpr wchar_t pilka_multi_user[] = L"pilka_multi_user";
} // namespace typeinfo

// ---- system kind -----------------------------------------------------------------------
// Bit numbers of the one-word kind set a device type reports.
enum system_kind_e : int {
    kind_ip_e = 0,            // IP (Zefra) family device
    kind_plim_e = 1,          // Plim bus family device
    kind_tarn_e = 2,          // Tarn two-wire family device
    kind_independent_e = 3,   // family-independent (the default)
    kind_user_e = 4,          // user-like node (user, unit, SIP party)
    kind_io_point_e = 5,      // input/output point
    kind_code_carrier_e = 6,  // carrier of access codes or badges (a bus block without bit 3)
    kind_input_module_e = 7,  // input module
    kind_modular_item_e = 8,  // item of a modular panel
};
using system_kind_t = stdext::bitset_t<system_kind_e, 1>;

// The same bits as values of the kind word.
inline constexpr std::uint32_t system_kind_ip = 0x1;
inline constexpr std::uint32_t system_kind_plim = 0x2;
inline constexpr std::uint32_t system_kind_tarn = 0x4;
inline constexpr std::uint32_t system_kind_independent = 0x8;
inline constexpr std::uint32_t system_kind_user = 0x10;
inline constexpr std::uint32_t system_kind_io_point = 0x20;
inline constexpr std::uint32_t system_kind_code_carrier = 0x40;
inline constexpr std::uint32_t system_kind_input_module = 0x80;
inline constexpr std::uint32_t system_kind_modular_item = 0x100;

// ---- capabilities --------------------------------------------------------------------------
// The small facts about a type that other code asks by key: declared once by the family, where
// it registers the type (the registrar's last argument), and looked up by key through the
// registry (type_has, device_type_info_t::has). A key no registered type has answers none.
enum class capability_e : unsigned {
    restarts_by_itself,        // after the restart command of a firmware update, no wait
    phone_book_update_warning, // an update from a firmware before 0.6.1 erases its phone book
    door_split_at_three,       // its Tarn I/O use word splits a door status up to 4 at 3
    latch_receiver,            // a receiver with a latch and an automatic door opener
    address_checked_record,    // a call record verified by reading back its address only
    short_call_record,         // a call record written and read in the short form
    generic_sip,               // a generic SIP party: its SIP user name is made from the node
    ip_panel,                  // an IP door panel (value 63 and the aux table, its tone rows in the SQL)
    modular_ip_panel,          // an IP panel of display and push-button modules (module languages, value 80)
    latch_panel,               // a panel whose relay latches: its relay's events are scoped to the panel
    zip_firmware,              // its firmware comes as a zip package: the update's file pattern and filter ask for one
    corvane_resources,         // a panel whose resource packages run through the Corvane parser
    video_sensor_panel,        // a video panel: a resource package's variant is chosen for its image sensor
    pavro_panel,               // a panel without plate-active, OSD and alarm-time rows; its Tarn I/O words carry no code inputs
    ip_entrance_panel,         // an IP entrance panel: the call server's rows find the panel of a module or relay event at it
    vrel_panel,                // a Plim panel with a graphic display: its short codes need no key module, its graphics install from discovery
    vocal_message_panel,       // a panel with built-in vocal messages: its tone rows offer "Vocal message"
    version_before_update,     // its firmware update over the Tarn bus asks the device's version before the transfer
    plant_password_block,      // a block that keeps the plant password: "Set device password", written through its gateways
    service_account,           // a server logged into with the service account: its password's default is the service password
    search_contact,            // a contact of the search groups on an IP panel's home page
    panel_io_output,           // a panel output an input/output use hangs on the panel's I/O pad and finds again by number
    places_from_wizard,        // its build wizard adds places once the device is linked (a keypad's code inputs): a new node does not show all it takes
};

// A set of capabilities, written as a list: capability_set_t{capability_e::a, capability_e::b}.
class capability_set_t {
public:
    constexpr capability_set_t() = default;
    constexpr capability_set_t(std::initializer_list<capability_e> capabilities)
    {
        for (capability_e capability : capabilities)
            bits_ |= bit(capability);
    }
    constexpr bool has(capability_e capability) const { return (bits_ & bit(capability)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr capability_set_t& operator|=(capability_set_t other)
    {
        bits_ |= other.bits_;
        return *this;
    }
    friend constexpr bool operator==(capability_set_t, capability_set_t) = default;

private:
    static constexpr std::uint64_t bit(capability_e capability)
    {
        return std::uint64_t(1) << static_cast<unsigned>(capability);
    }
    std::uint64_t bits_ = 0;
};

// ---- the device-type interface -------------------------------------------------------
class device_type_info_t {
public:
    device_type_info_t() = default;
    device_type_info_t(const device_type_info_t&) = delete;
    device_type_info_t& operator=(const device_type_info_t&) = delete;

    virtual ~device_type_info_t();
    // The key stored in every node of this type. Default: empty.
    virtual std::wstring get_type_key() const;
    // Palette name, page title and default node name. Default: translated "Unnamed".
    virtual std::wstring get_display_name() const;
    // Icon file name. Default: "default.ico".
    virtual std::wstring get_icon() const;
    // A second, descriptive text for the palette. Default: empty.
    virtual std::wstring get_extra_text() const;
    // The drop handler of the palette entry; the caller owns it. Default: null.
    virtual dragndrop_handler_t* make_dragndrop_handler(document_t& document);
    // Creates the node (and its built-in parts) without linking it. Default: null.
    virtual vertex_handle_t create_node(document_t& document, const node_init_t& init);
    // The wizard that builds a new node; the caller owns it. Default: null.
    virtual build_wizard_t* make_build_wizard();
    // Whether a (non-empty) identifier suits the type. Default: false.
    virtual bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const;
    // The hint shown when an identifier is refused. Default: empty.
    virtual std::wstring get_identifier_hint(const std::wstring& identifier, const document_t* document) const;
    // Numeric product code. Default: -1 (none).
    virtual int get_product_code() const;
    // Families and classes of the type. Default: family-independent (bit 3).
    virtual system_kind_t get_system_kind() const;
    // How changes of nodes of this type flag devices. Default: the plain strategy.
    virtual update_strategy_t& get_update_strategy() const;
    // Called by the address allocation for every node of this type in the sub-tree it
    // covers (parents before children), before its passes run. Default: nothing.
    virtual void before_allocation(document_t& document, vertex_handle_t vertex);
    // Creation parameter that create_node may read (-1: the type's own default).
    virtual void set_level(int level);

    int get_level() const { return level_; }
    // Whether the registry entry of this type's key declares the capability.
    bool has(capability_e capability) const;

protected:
    std::int32_t level_ = -1;
};

// One static catalogue record per type.
struct device_descriptor_t {
    const wchar_t* icon_;         // icon file name, e.g. "platea.ico"
    const wchar_t* model_;        // untranslated display name, e.g. "GSM"
    const wchar_t* description_;  // catalogue description
    const wchar_t* code_;         // two hex digits for Tarn devices, else empty or null
    int product_code_;            // 0 when the code text stands for it
};

// Defines `name::descriptor()`, the type's one static catalogue record.
#define LZ_DEVICE_TYPE_DESCRIPTOR(name, icon, model, description, code, product)                  \
    const ::doc::device_descriptor_t& name::descriptor()                                          \
    {                                                                                             \
        static const ::doc::device_descriptor_t record{icon, model, description, code, product};  \
        return record;                                                                            \
    }

// The display-name caption of a type: the model text.
std::wstring make_type_caption(const wchar_t* key, const wchar_t* model);
// The product code of a record: its number, else the code text read in base 16, else -1.
int descriptor_product_code(const device_descriptor_t& descriptor);

// ---- identifier checks -------------------------------------------------------------------
// Exactly `count` characters, all hexadecimal digits.
bool is_hex_digits(const std::wstring& text, int count);
// Exactly 8 hexadecimal digits starting with the code text (the identifier's letters read
// in upper case); the code texts "4D8" and "4C8" mean "4D"/"4C" followed by 8-F, "4D" and
// "4C" mean followed by 0-7 (exact code texts). With an empty or null code text any 8
// hexadecimal digits.
bool is_valid_identifier_for_code(const std::wstring& identifier, const wchar_t* code);
// "It should be a hex value like <code>xxxxxx" (translated).
std::wstring make_identifier_hint(const wchar_t* code);
// "It should be a <n> digit value." (translated).
std::wstring make_digit_count_hint(int count);

// ---- the type templates ----------------------------------------------------------------
// DeviceType: the concrete singleton class; KEY: a doc::typeinfo constant; Wizard: the class
// make_build_wizard creates.
template <class DeviceType, const wchar_t* KEY, class Wizard = build_wizard_t>
class type_helper_t : public device_type_info_t {
public:
    explicit type_helper_t(const device_descriptor_t& descriptor) : descriptor_(&descriptor) {}

    // The singleton of DeviceType (which must be default-constructible to use this).
    static device_type_info_t* create_instance()
    {
        static DeviceType instance;
        return &instance;
    }

    std::wstring get_type_key() const override { return KEY; }
    std::wstring get_display_name() const override
    {
        return translate_string(make_type_caption(KEY, descriptor_->model_));
    }
    std::wstring get_icon() const override
    {
        return descriptor_->icon_ ? std::wstring(descriptor_->icon_) : std::wstring();
    }
    build_wizard_t* make_build_wizard() override { return new Wizard(); }
    bool is_valid_identifier(const std::wstring& identifier, const document_t*) const override
    {
        return is_valid_identifier_for_code(identifier, descriptor_->code_);
    }
    std::wstring get_identifier_hint(const std::wstring&, const document_t*) const override
    {
        return make_identifier_hint(descriptor_->code_);
    }
    int get_product_code() const override { return descriptor_product_code(*descriptor_); }
    virtual const wchar_t* get_code_text() const { return descriptor_->code_; }

    const device_descriptor_t* descriptor() const { return descriptor_; }

protected:
    const device_descriptor_t* descriptor_;
};

// Plim bus types: six hexadecimal digits as identifier, kind bit 1.
template <class DeviceType, const wchar_t* KEY, class Wizard = build_wizard_t>
class type_helper_plim_t : public type_helper_t<DeviceType, KEY, Wizard> {
public:
    using type_helper_t<DeviceType, KEY, Wizard>::type_helper_t;

    bool is_valid_identifier(const std::wstring& identifier, const document_t*) const override
    {
        return is_hex_digits(identifier, 6);
    }
    std::wstring get_identifier_hint(const std::wstring&, const document_t*) const override
    {
        return make_digit_count_hint(6);
    }
    system_kind_t get_system_kind() const override { return system_kind_t(kind_plim_e); }
};

// Tarn bus types: the code-text identifier check, kind bit 2.
template <class DeviceType, const wchar_t* KEY, class Wizard = build_wizard_t>
class type_helper_tarn_t : public type_helper_t<DeviceType, KEY, Wizard> {
public:
    using type_helper_t<DeviceType, KEY, Wizard>::type_helper_t;

    system_kind_t get_system_kind() const override { return system_kind_t(kind_tarn_e); }
};

// ---- registry ---------------------------------------------------------------------------------
using device_type_factory_t = device_type_info_t* (*)();

struct device_type_entry_t {
    std::wstring key_;
    device_type_factory_t factory_;
    capability_set_t capabilities_{};
};

// Every registered type in registration order (duplicates kept).
std::vector<device_type_entry_t>& device_type_registry();

// Appends one entry at construction (static objects, one per type).
class device_type_registrar_t {
public:
    device_type_registrar_t(const wchar_t* key, device_type_factory_t factory,
                            capability_set_t capabilities = {});
};

// The factory of the first entry whose key equals `key` exactly; `out` is left unchanged
// when there is none.
bool find_device_type(const std::wstring& key, device_type_factory_t& out);
// The first registered type (in registration order) with that product code; the codes
// 0x4C0-0x4C7 are read as 0x4C and 0x4D0-0x4D7 as 0x4D. Null when none.
device_type_info_t* find_device_type_by_product_code(int code);
// The capabilities declared with the entries whose key equals `key` exactly (all of them: a
// stand-in registered in front of a type keeps the capabilities its family declared for the key);
// none when there is none.
capability_set_t type_capabilities(const std::wstring& key);
inline bool type_has(const std::wstring& key, capability_e capability)
{
    return type_capabilities(key).has(capability);
}

} // namespace doc
