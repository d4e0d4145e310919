#include "ip/ip_nodes.hpp"

#include <utility>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "panels/sip_username.hpp"

namespace plant {

namespace {

std::wstring exchange_text(std::wstring& member, std::wstring text)
{
    std::swap(member, text);
    return text;
}

// The named test, then the address (the slaves, receivers and aliases).
bool same_addressable(const node_addressable_t& a, const node_addressable_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.address_ == b.address_;
}

// The fixed part of the current SIP user name followed by a checked five-digit suffix.
std::wstring account_with_suffix(const node_addressable_t& node, const std::wstring& suffix)
{
    bool digits = suffix.size() == 5;
    for (wchar_t c : suffix)
        digits = digits && is_decimal_digit(c);
    if (!digits)
        doc::throw_document_exception(translate_string(L"SIP Username field must have *exactly* five digits"));
    return node.format_address().substr(0, 6) + suffix;
}

// The editable part of the SIP user name: what follows its first six characters.
std::wstring suffix_of(const node_addressable_t& node)
{
    const std::wstring name = node.format_address();
    return name.size() > 6 ? name.substr(6) : std::wstring();
}

// A copy of the node whose user name is emptied (the clone of the masters, slaves and receivers).
template <class Node>
vertex_data_t* copy_without_username(const Node& node)
{
    auto* copy = new Node(node);
    copy->username_.clear();
    return copy;
}

} // namespace

void install_root_update_copy()
{
    // A receiver's clone leaves its user name out (for pasting); a root update keeps it.
    root_update_copy() = [](const vertex_data_t& data) -> vertex_data_t* {
        if (typeid(data) == typeid(node_receiver_sip_t))
            return new node_receiver_sip_t(static_cast<const node_receiver_sip_t&>(data));
        return nullptr;
    };
}

std::wstring ip_type_key(const node_named_t& node)
{
    const doc::device_type_info_t* type = node.get_device_type_info();
    return type ? type->get_type_key() : std::wstring();
}

std::wstring default_server_username() { return L"lumozefra"; }

const wchar_t* porters_group_strategy_key(std::uint32_t strategy)
{
    static const wchar_t* const keys[] = {L"ringall", L"fewestcalls", L"random", L"rrmemory"};
    return strategy < std::size(keys) ? keys[strategy] : L"";
}

// ---- Ossel gateway -------------------------------------------------------------------------------

node_ossel_t::node_ossel_t() : node_ossel_t(std::wstring(), nullptr, std::wstring()) {}
node_ossel_t::node_ossel_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}
node_ossel_t::node_ossel_t(const node_ossel_t& other) = default;
node_ossel_t::~node_ossel_t() = default;
vertex_data_t* node_ossel_t::clone() const { return new node_ossel_t(*this); }

std::wstring node_ossel_t::get_icon(const plant_t*, vertex_handle_t) const
{
    const doc::device_type_info_t* type = get_device_type_info();
    const std::wstring icon = type ? type->get_icon() : std::wstring();
    if (ip_.empty())
        return make_marked_icon_name(icon, L"U");
    if (edited_)
        return make_marked_icon_name(icon, L"E");
    return icon;
}

void node_ossel_t::get_attribute(std::any& value, int attribute, const doc::document_t*) const
{
    if (attribute == ossel_ring_time_attribute)
        value = static_cast<int>(ring_time_);
    else if (attribute == ossel_conversation_time_attribute)
        value = static_cast<int>(conversation_time_);
    else
        value.reset();
}

std::string node_ossel_t::get_ip_address() const { return to_utf8(ip_); }

void node_ossel_t::refresh_type_name()
{
    std::wstring key = doc::get_ossel_model_key(get_identifier());
    if (key != get_type_name()) {
        type_name_ = std::move(key);
        type_info_ = nullptr;
    }
}

std::uint8_t node_ossel_t::get_content_flags(const plant_t& plant, vertex_handle_t vertex)
{
    const vertex_data_t& data = plant.data(vertex);
    const auto* named = dynamic_cast<const node_named_t*>(&data);
    const std::wstring key = named ? ip_type_key(*named) : std::wstring();
    if (key == L"user_marlo")
        return 2;
    if (dynamic_cast<const node_plate_t*>(&data) || key == L"camera")
        return 1;
    std::uint8_t kinds = 0;
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories()))
        kinds |= get_content_flags(plant, child);
    return kinds;
}

bool operator==(const node_ossel_t& a, const node_ossel_t& b)
{
    return static_cast<const node_physical_t&>(a) == static_cast<const node_physical_t&>(b) && a.ip_ == b.ip_ &&
           a.ring_time_ == b.ring_time_ && a.conversation_time_ == b.conversation_time_ &&
           a.aux_broadcast_ == b.aux_broadcast_ && a.osd_lang_ == b.osd_lang_;
}

// ---- call server ---------------------------------------------------------------------------------

node_server_t::node_server_t() : node_server_t(std::wstring(), nullptr, std::wstring()) {}
node_server_t::node_server_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
    address_ = default_call_server_address;
    if (type && type->get_type_key() == L"brakka-loc")
        make_backup_ = false;
}
node_server_t::node_server_t(const node_server_t& other) = default;
node_server_t::~node_server_t() = default;
vertex_data_t* node_server_t::clone() const { return new node_server_t(*this); }

std::string node_server_t::get_ip_address() const { return to_utf8(get_identifier()); }
std::wstring node_server_t::exchange_username(std::wstring text) { return exchange_text(username_, std::move(text)); }

bool operator==(const node_server_t& a, const node_server_t& b)
{
    return static_cast<const node_physical_t&>(a) == static_cast<const node_physical_t&>(b) &&
           a.username_ == b.username_ && a.password_ == b.password_ && a.ring_time_ == b.ring_time_ &&
           a.forw_time_ == b.forw_time_ && a.make_backup_ == b.make_backup_;
}

// ---- masters -------------------------------------------------------------------------------------

node_ip_master_t::node_ip_master_t() : node_ip_master_t(std::wstring(), nullptr) {}
node_ip_master_t::node_ip_master_t(std::wstring name, doc::device_type_info_t* type)
    : node_physical_t(std::move(name), type, std::wstring())
{
}
node_ip_master_t::node_ip_master_t(const node_ip_master_t& other) = default;
node_ip_master_t::~node_ip_master_t() = default;

std::wstring node_ip_master_t::get_icon(const plant_t* plant, vertex_handle_t vertex) const
{
    const std::wstring icon = node_named_t::get_icon(plant, vertex);
    if (get_identifier().empty())
        return make_marked_icon_name(icon, L"U");
    if (edited_)
        return make_marked_icon_name(icon, L"E");
    return icon;
}

std::wstring node_ip_master_t::get_identifier() const { return format_address(); }
void node_ip_master_t::clear_identifier() { account_.clear(); }

std::wstring node_ip_master_t::get_address_text() const
{
    return doc::type_has(ip_type_key(*this), doc::capability_e::generic_sip) ? net::make_sip_username(*this) : username_;
}

std::wstring node_ip_master_t::format_address() const
{
    return account_.empty() ? net::make_sip_username(*this) : account_;
}

std::string node_ip_master_t::get_ip_address() const { return to_utf8(ip_); }
std::wstring node_ip_master_t::exchange_account(std::wstring text) { return exchange_text(account_, std::move(text)); }
std::wstring node_ip_master_t::exchange_username(std::wstring text) { return exchange_text(username_, std::move(text)); }

bool node_ip_master_t::equals(const node_ip_master_t& other) const
{
    return static_cast<const node_physical_t&>(*this) == static_cast<const node_physical_t&>(other) &&
           ring_time_ == other.ring_time_ && ip_ == other.ip_ && username_ == other.username_ &&
           serial_ == other.serial_ && progressinband_ == other.progressinband_ &&
           format_address() == other.format_address();
}

node_voskel_ip_wifi_master_t::~node_voskel_ip_wifi_master_t() = default;
vertex_data_t* node_voskel_ip_wifi_master_t::clone() const { return copy_without_username(*this); }
node_kestro_7_master_t::~node_kestro_7_master_t() = default;
vertex_data_t* node_kestro_7_master_t::clone() const { return copy_without_username(*this); }

// ---- slaves --------------------------------------------------------------------------------------

node_ip_slave_t::node_ip_slave_t() : node_ip_slave_t(std::wstring(), nullptr) {}
node_ip_slave_t::node_ip_slave_t(std::wstring name, doc::device_type_info_t* type)
    : node_addressable_t(std::move(name), type)
{
}
node_ip_slave_t::node_ip_slave_t(const node_ip_slave_t& other) = default;
node_ip_slave_t::~node_ip_slave_t() = default;

std::wstring node_ip_slave_t::get_identifier() const { return format_address(); }
void node_ip_slave_t::clear_identifier() { account_.clear(); }

std::wstring node_ip_slave_t::get_address_text() const
{
    return doc::type_has(ip_type_key(*this), doc::capability_e::generic_sip) ? net::make_sip_username(*this) : username_;
}

std::wstring node_ip_slave_t::format_address() const
{
    return account_.empty() ? net::make_sip_username(*this) : account_;
}

void node_ip_slave_t::validate_suffix(std::wstring suffix) { exchange_account(account_with_suffix(*this, suffix)); }
std::wstring node_ip_slave_t::exchange_sip_username_suffix(std::wstring suffix)
{
    std::wstring previous = suffix_of(*this);
    exchange_account(format_address().substr(0, 6) + suffix);
    return previous;
}
std::wstring node_ip_slave_t::get_sip_username_suffix() const { return suffix_of(*this); }

std::wstring node_ip_slave_t::exchange_account(std::wstring text) { return exchange_text(account_, std::move(text)); }
std::wstring node_ip_slave_t::exchange_username(std::wstring text) { return exchange_text(username_, std::move(text)); }

bool node_ip_slave_t::equals(const node_ip_slave_t& other) const
{
    return same_addressable(*this, other) && username_ == other.username_ && serial_ == other.serial_ &&
           format_address() == other.format_address() && video_hd_ == other.video_hd_ &&
           progressinband_ == other.progressinband_;
}

node_voskel_ip_slave_t::~node_voskel_ip_slave_t() = default;
vertex_data_t* node_voskel_ip_slave_t::clone() const { return copy_without_username(*this); }
node_kestro_7_slave_t::~node_kestro_7_slave_t() = default;
vertex_data_t* node_kestro_7_slave_t::clone() const { return copy_without_username(*this); }

// ---- SIP receiver and PABX user ---------------------------------------------------------------------

node_receiver_sip_t::node_receiver_sip_t() : node_receiver_sip_t(std::wstring(), nullptr) {}
node_receiver_sip_t::node_receiver_sip_t(std::wstring name, doc::device_type_info_t* type)
    : node_addressable_t(std::move(name), type)
{
}
node_receiver_sip_t::node_receiver_sip_t(const node_receiver_sip_t& other) = default;
node_receiver_sip_t::~node_receiver_sip_t() = default;

std::wstring node_receiver_sip_t::get_identifier() const { return format_address(); }
vertex_data_t* node_receiver_sip_t::clone() const { return copy_without_username(*this); }
void node_receiver_sip_t::clear_identifier() { account_.clear(); }

std::wstring node_receiver_sip_t::get_address_text() const
{
    return doc::type_has(ip_type_key(*this), doc::capability_e::generic_sip) ? net::make_sip_username(*this) : username_;
}

std::wstring node_receiver_sip_t::format_address() const
{
    if (account_.empty() || ip_type_key(*this) == L"receiver-ip")
        return net::make_sip_username(*this);
    return account_;
}

void node_receiver_sip_t::validate_suffix(std::wstring suffix)
{
    exchange_account(account_with_suffix(*this, suffix));
}
std::wstring node_receiver_sip_t::exchange_sip_username_suffix(std::wstring suffix)
{
    std::wstring previous = suffix_of(*this);
    exchange_account(format_address().substr(0, 6) + suffix);
    return previous;
}
std::wstring node_receiver_sip_t::get_sip_username_suffix() const { return suffix_of(*this); }

bool node_receiver_sip_t::set_app_remote_cmds_transmission(bool flag, bool enabled)
{
    const bool transmission = transmissionAppRemoteCmdsEnable_;
    const remote_commands_e commands = enable_remote_commands_;
    transmissionAppRemoteCmdsEnable_ = flag;
    if (enable_remote_commands_ == cmd_not_chosen_e)
        enable_remote_commands_ = (!flag || enabled) ? cmd_enabled_e : cmd_disabled_e;
    return transmission != transmissionAppRemoteCmdsEnable_ || commands != enable_remote_commands_;
}

std::wstring node_receiver_sip_t::exchange_account(std::wstring text) { return exchange_text(account_, std::move(text)); }
std::wstring node_receiver_sip_t::exchange_username(std::wstring text)
{
    return exchange_text(username_, std::move(text));
}

bool node_receiver_sip_t::equals(const node_receiver_sip_t& other) const
{
    return same_addressable(*this, other) && username_ == other.username_ && serial_ == other.serial_ &&
           format_address() == other.format_address() && video_hd_ == other.video_hd_ &&
           progressinband_ == other.progressinband_ && enable_remote_commands_ == other.enable_remote_commands_ &&
           transmissionAppRemoteCmdsEnable_ == other.transmissionAppRemoteCmdsEnable_;
}

node_user_pabx_sip_t::node_user_pabx_sip_t() : node_user_pabx_sip_t(std::wstring(), nullptr) {}
node_user_pabx_sip_t::node_user_pabx_sip_t(std::wstring name, doc::device_type_info_t* type)
    : node_receiver_sip_t(std::move(name), type)
{
}
node_user_pabx_sip_t::node_user_pabx_sip_t(const node_user_pabx_sip_t& other) = default;
node_user_pabx_sip_t::~node_user_pabx_sip_t() = default;
vertex_data_t* node_user_pabx_sip_t::clone() const { return new node_user_pabx_sip_t(*this); }

bool node_user_pabx_sip_t::equals(const node_user_pabx_sip_t& other) const
{
    return node_receiver_sip_t::equals(other) && trusted_ == other.trusted_ && port_ == other.port_ &&
           audio_ == other.audio_ && video_ == other.video_ && ip_ == other.ip_;
}

// ---- alias -----------------------------------------------------------------------------------------

node_alias_generic_sip_t::node_alias_generic_sip_t() : node_alias_generic_sip_t(std::wstring(), nullptr) {}
node_alias_generic_sip_t::node_alias_generic_sip_t(std::wstring name, doc::device_type_info_t* type)
    : node_addressable_t(std::move(name), type)
{
}
node_alias_generic_sip_t::node_alias_generic_sip_t(const node_alias_generic_sip_t& other) = default;
node_alias_generic_sip_t::~node_alias_generic_sip_t() = default;
std::wstring node_alias_generic_sip_t::get_identifier() const { return format_address(); }
vertex_data_t* node_alias_generic_sip_t::clone() const { return new node_alias_generic_sip_t(*this); }
std::wstring node_alias_generic_sip_t::get_address_text() const { return username_; }
std::wstring node_alias_generic_sip_t::format_address() const { return account_; }

bool node_alias_generic_sip_t::equals(const node_alias_generic_sip_t& other) const
{
    return same_addressable(*this, other) && username_ == other.username_ &&
           format_address() == other.format_address();
}

// ---- Marlo SIP user --------------------------------------------------------------------------------

node_user_marlo_sip_t::node_user_marlo_sip_t() : node_user_marlo_sip_t(std::wstring(), nullptr) {}
node_user_marlo_sip_t::node_user_marlo_sip_t(std::wstring name, doc::device_type_info_t* type)
    : node_user_marlo_t(std::move(name), type)
{
}
node_user_marlo_sip_t::node_user_marlo_sip_t(const node_user_marlo_sip_t& other) = default;
node_user_marlo_sip_t::~node_user_marlo_sip_t() = default;
vertex_data_t* node_user_marlo_sip_t::clone() const { return new node_user_marlo_sip_t(*this); }

std::wstring node_user_marlo_sip_t::format_address() const
{
    const std::wstring key = ip_type_key(*this);
    if (account_.empty() || key == L"sip_gw_ext" || key == L"sip_gw_pabx")
        return net::make_sip_username(*this);
    return account_;
}

std::wstring node_user_marlo_sip_t::exchange_account(std::wstring text)
{
    return exchange_text(account_, std::move(text));
}

bool node_user_marlo_sip_t::equals(const node_user_marlo_sip_t& other) const
{
    return static_cast<const node_user_marlo_t&>(*this) == static_cast<const node_user_marlo_t&>(other) &&
           format_address() == other.format_address();
}

// ---- porter ----------------------------------------------------------------------------------------

node_porter_t::node_porter_t() : node_porter_t(std::wstring(), nullptr) {}
node_porter_t::node_porter_t(std::wstring name, doc::device_type_info_t* type)
    : node_user_marlo_t(std::move(name), type)
{
}
node_porter_t::node_porter_t(const node_porter_t& other) = default;
node_porter_t::~node_porter_t() = default;
vertex_data_t* node_porter_t::clone() const { return new node_porter_t(*this); }

void node_porter_t::clear_identifier()
{
    node_user_marlo_t::clear_identifier();
    username_.clear();
}

std::wstring node_porter_t::get_address_text() const { return username_; }
std::wstring node_porter_t::exchange_username(std::wstring text) { return exchange_text(username_, std::move(text)); }

bool node_porter_t::equals(const node_porter_t& other) const
{
    return static_cast<const node_user_marlo_t&>(*this) == static_cast<const node_user_marlo_t&>(other) &&
           username_ == other.username_;
}

// ---- porter group ----------------------------------------------------------------------------------

node_porters_group_t::node_porters_group_t() : node_porters_group_t(std::wstring(), nullptr) {}
node_porters_group_t::node_porters_group_t(std::wstring name, doc::device_type_info_t* type)
    : node_user_marlo_t(std::move(name), type)
{
}
node_porters_group_t::node_porters_group_t(const node_porters_group_t& other) = default;
node_porters_group_t::~node_porters_group_t() = default;
vertex_data_t* node_porters_group_t::clone() const { return new node_porters_group_t(*this); }

bool node_porters_group_t::set_transfert_call_mode(bool flag)
{
    const bool mode = transmissionCallModeEnable_, parallel = enable_parallel_calls_;
    transmissionCallModeEnable_ = flag;
    if (!flag)
        enable_parallel_calls_ = false;
    return mode != transmissionCallModeEnable_ || parallel != enable_parallel_calls_;
}

bool node_porters_group_t::equals(const node_porters_group_t& other) const
{
    return static_cast<const node_user_marlo_t&>(*this) == static_cast<const node_user_marlo_t&>(other) &&
           strategy_ == other.strategy_ && rrmemory_timeout_ == other.rrmemory_timeout_ &&
           enable_parallel_calls_ == other.enable_parallel_calls_ &&
           transmissionCallModeEnable_ == other.transmissionCallModeEnable_;
}

} // namespace plant

namespace doc {

namespace {

constexpr ossel_model_t ossel_models[] = {
    {0x300000, 0x340000, L"block_ossel", L"standard Ossel"},
    {0x380000, 0x3C0000, L"block_ossel", L"Ossel Kit"},
    {0xF00000, 0xF08000, L"ossel-block-gw", L"Brovane LAN interface"},
};

} // namespace

const ossel_model_t* find_ossel_model(const std::wstring& identifier)
{
    const std::uint32_t value = parse_unsigned(identifier, 16);
    for (const auto& model : ossel_models)
        if (model.first <= value && value < model.end)
            return &model;
    return nullptr;
}

std::wstring get_ossel_model_key(const std::wstring& identifier)
{
    const ossel_model_t* model = find_ossel_model(identifier);
    return model ? model->key : L"block_ossel";
}

std::wstring get_ossel_model_caption(const std::wstring& identifier)
{
    const ossel_model_t* model = find_ossel_model(identifier);
    return translate_string(model ? model->caption : L"Experimental Ossel");
}

} // namespace doc
