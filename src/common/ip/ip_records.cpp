// The stored records of the IP node classes (described in ip_records.hpp).
#include "ip/ip_records.hpp"

#include "core/export_implement.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/sip_username.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_ossel_t)
LZ_EXPORT_IMPLEMENT(plant::node_server_t)
LZ_EXPORT_IMPLEMENT(plant::node_voskel_ip_wifi_master_t)
LZ_EXPORT_IMPLEMENT(plant::node_kestro_7_master_t)
LZ_EXPORT_IMPLEMENT(plant::node_voskel_ip_slave_t)
LZ_EXPORT_IMPLEMENT(plant::node_kestro_7_slave_t)
LZ_EXPORT_IMPLEMENT(plant::node_receiver_sip_t)
LZ_EXPORT_IMPLEMENT(plant::node_user_pabx_sip_t)
LZ_EXPORT_IMPLEMENT(plant::node_alias_generic_sip_t)
LZ_EXPORT_IMPLEMENT(plant::node_user_marlo_sip_t)
LZ_EXPORT_IMPLEMENT(plant::node_porter_t)
LZ_EXPORT_IMPLEMENT(plant::node_porters_group_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;
using stdext::check_class_version;

namespace plant {

void register_ip_node_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

template <class Archive>
void node_ossel_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_ossel_t", version, node_ossel_version);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
    ar & make_nvp("ip_", ip_);
    if (version >= 1) {
        ar & make_nvp("conversation_time_", conversation_time_);
        ar & make_nvp("ring_time_", ring_time_);
    }
    if (version >= 2)
        ar & make_nvp("aux_broadcast_", aux_broadcast_);
    if (version >= 3)
        ar & make_nvp("osd_lang_", osd_lang_);
    if constexpr (Archive::is_loading::value)
        refresh_type_name();
}

template <class Archive>
void node_server_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_server_t", version, node_server_version);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
    if (version == 0) {
        // Older records hold no account: the service account, backup on.
        username_ = default_server_username();
        return;
    }
    ar & make_nvp("username_", username_);
    ar & make_nvp("password_", password_);
    if (version >= 2) {
        ar & make_nvp("forw_time_", forw_time_);
        ar & make_nvp("ring_time_", ring_time_);
    }
    if (version >= 3)
        ar & make_nvp("make_backup_", make_backup_);
}

template <class Archive>
void node_ip_master_t::serialize_master_items(Archive& ar, const unsigned int version)
{
    ar & make_nvp("username_", username_);
    ar & make_nvp("account_", account_);
    if (version < 3)
        ar & make_nvp("forw_time_", forw_time_);
    ar & make_nvp("ring_time_", ring_time_);
    ar & make_nvp("ip_", ip_);
    if (version >= 1) {
        ar & make_nvp("serial_", serial_);
        ar & make_nvp("progressinband_", progressinband_);
    }
    ar & make_nvp("make_backup_", make_backup_);
}

template <class Archive>
void node_voskel_ip_wifi_master_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_voskel_ip_wifi_master_t", version, node_voskel_master_version);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
    serialize_master_items(ar, version);
}

template <class Archive>
void node_kestro_7_master_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_kestro_7_master_t", version, node_kestro_master_version);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
    serialize_master_items(ar, version);
}

template <class Archive>
void node_ip_slave_t::serialize_slave_items(Archive& ar, const unsigned int version)
{
    ar & make_nvp("username_", username_);
    ar & make_nvp("account_", account_);
    ar & make_nvp("video_hd_", video_hd_);
    if (version >= 1) {
        ar & make_nvp("serial_", serial_);
        ar & make_nvp("progressinband_", progressinband_);
    }
}

template <class Archive>
void node_voskel_ip_slave_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_voskel_ip_slave_t", version, node_voskel_slave_version);
    from_archive_ = true;
    ar & make_nvp("node_addressable_t", base_object<node_addressable_t>(*this));
    serialize_slave_items(ar, version);
}

template <class Archive>
void node_kestro_7_slave_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_kestro_7_slave_t", version, node_kestro_slave_version);
    from_archive_ = true;
    ar & make_nvp("node_addressable_t", base_object<node_addressable_t>(*this));
    serialize_slave_items(ar, version);
}

template <class Archive>
void node_receiver_sip_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_receiver_sip_t", version, node_receiver_sip_version);
    ar & make_nvp("node_addressable_t", base_object<node_addressable_t>(*this));
    ar & make_nvp("username_", username_);
    if (version >= 1)
        ar & make_nvp("account_", account_);
    else
        // Older records had no account: the name the address gave becomes a fixed one.
        account_ = net::make_sip_username(*this);
    if (version >= 2) {
        ar & make_nvp("video_hd_", video_hd_);
        ar & make_nvp("progressinband_", progressinband_);
    }
    if (version >= 3)
        ar & make_nvp("serial_", serial_);
    if (version >= 4) {
        ar & make_nvp("enable_remote_commands_", enable_remote_commands_);
        ar & make_nvp("transmissionAppRemoteCmdsEnable_", transmissionAppRemoteCmdsEnable_);
    }
}

template <class Archive>
void node_user_pabx_sip_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_user_pabx_sip_t", version, 0);
    ar & make_nvp("node_receiver_sip_t", base_object<node_receiver_sip_t>(*this));
    ar & make_nvp("trusted_", trusted_);
    ar & make_nvp("port_", port_);
    ar & make_nvp("audio_", audio_);
    ar & make_nvp("video_", video_);
    ar & make_nvp("ip_", ip_);
}

template <class Archive>
void node_alias_generic_sip_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_alias_generic_sip_t", version, 0);
    ar & make_nvp("node_addressable_t", base_object<node_addressable_t>(*this));
    ar & make_nvp("username_", username_);
    ar & make_nvp("account_", account_);
}

template <class Archive>
void node_user_marlo_sip_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_user_marlo_sip_t", version, 0);
    ar & make_nvp("node_user_marlo_t", base_object<node_user_marlo_t>(*this));
    ar & make_nvp("account_", account_);
}

template <class Archive>
void node_porter_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_porter_t", version, 0);
    ar & make_nvp("node_user_marlo_t", base_object<node_user_marlo_t>(*this));
    ar & make_nvp("username_", username_);
}

template <class Archive>
void node_porters_group_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_porters_group_t", version, node_porters_group_version);
    ar & make_nvp("node_user_marlo_t", base_object<node_user_marlo_t>(*this));
    ar & make_nvp("strategy_", strategy_);
    if (version >= 1)
        ar & make_nvp("rrmemory_timeout_", rrmemory_timeout_);
    if (version >= 2) {
        ar & make_nvp("enable_parallel_calls_", enable_parallel_calls_);
        ar & make_nvp("transmissionCallModeEnable_", transmissionCallModeEnable_);
    }
    // Groups of the old range move up when read; saving leaves the node as it is, so a save
    // never changes the plant in memory.
    if constexpr (Archive::is_loading::value) {
        const std::uint32_t address = get_address();
        if (address >= porters_group_moved_first && address < porters_group_moved_end)
            set_address(address + porters_group_move);
    }
}

} // namespace plant

#include "core/serialize_instances.hpp"

LZ_INSTANTIATE_SERIALIZE(plant::node_ossel_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_server_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_voskel_ip_wifi_master_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_kestro_7_master_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_voskel_ip_slave_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_kestro_7_slave_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_receiver_sip_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_user_pabx_sip_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_alias_generic_sip_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_user_marlo_sip_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_porter_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_porters_group_t)
