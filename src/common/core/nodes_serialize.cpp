// Stored records of the node and pad base classes, the device signature and the GSM
// panel's own items, for the wide XML and text archives of plant files.
#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/nodes.hpp"
#include "core/pad_value_serialize.hpp"
#include "core/signature.hpp"
#include "core/plant_iarchive.hpp"

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

template <class Archive>
void vertex_data_t::serialize(Archive&, const unsigned int version)
{
    check_class_version("vertex_data_t", version, 0);
}

template <class Archive>
void node_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_t", version, 0);
    ar & make_nvp("vertex_data_t", base_object<vertex_data_t>(*this));
    ar & make_nvp("mask_", mask_);
}

template <class Archive>
void node_named_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_named_t", version, 1);
    ar & make_nvp("node_t", base_object<node_t>(*this));
    ar & make_nvp("name_", name_);
    ar & make_nvp("type_name_", type_name_);
    if (version >= 1) {
        ar & make_nvp("template_", template_);
        ar & make_nvp("label_file_as_json_", label_file_as_json_);
        // Stored as tracked pointers to the plant's nodes, held as vertex ids.
        std::map<std::string, node_addressable_t*> stored;
        if (!Archive::is_loading::value)
            stored = details::label_archive_scope_t::stored_form(*this);
        ar & make_nvp("label_node_association_", stored);
        if (Archive::is_loading::value)
            details::label_archive_scope_t::note_loaded(*this, std::move(stored));
        ar & make_nvp("file_template_", file_template_);
        ar & make_nvp("template_name", template_name);
    }
    if (Archive::is_loading::value)
        type_info_ = nullptr;  // looked up again from the key read
}

template <class Archive>
void node_addressable_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_addressable_t", version, 0);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("address_", address_);
}

template <class Archive>
void node_physical_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_physical_t", version, 0);
    ar & make_nvp("node_addressable_t", base_object<node_addressable_t>(*this));
    ar & make_nvp("identifier_", identifier_);
    ar & make_nvp("edited_", edited_);
}

template <class Archive>
void node_plate_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_plate_t", version, 2);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
    if (version >= 1)
        ar & make_nvp("intercom_enabled_", intercom_enabled_);
    if (version >= 2)
        ar & make_nvp("door_open_time_", door_open_time_);
}

template <class Archive>
void pad_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("pad_t", version, 0);
    ar & make_nvp("vertex_data_t", base_object<vertex_data_t>(*this));
    ar & make_nvp("category_", category_);
    ar & make_nvp("degree_", degree_);
    if (Archive::is_loading::value && (category_ < 0 || category_ > last_category_e))
        throw archive_content_error_t(to_utf8(translate(L"Data corrupted.")));
}

template <class Archive>
void pad_numbered_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("pad_numbered_t", version, 0);
    ar & make_nvp("pad_t", base_object<pad_t>(*this));
    ar & make_nvp("number_", number_);
}

template <class Archive>
void pad_plate_key_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("pad_plate_key_t", version, 4);
    ar & make_nvp("pad_t", base_object<pad_t>(*this));
    ar & make_nvp("number_", number_);
    ar & make_nvp("type_", type_);
    const bool virtual_key = is_virtual_key();
    if (Archive::is_loading::value && virtual_key) {
        // What a new key of this type starts with, for the items the record lacks.
        layout_config_ = L"1-3";
        layout_type_ = -1;
        address_ = 0;
        search_group_level_ = -1;
    }
    if (version > 1 && virtual_key) {
        ar & make_nvp("layout_config_", layout_config_);
        ar & make_nvp("layout_type_", layout_type_);
        if (layout_type_ == 4)
            ar & make_nvp("address_", address_);
    }
    if (version > 2) {
        if (!virtual_key) {
            ar & make_nvp("key_button_label_", key_button_label_);
            ar & make_nvp("key_button_func_", key_button_func_);
        } else if (layout_type_ == 2) {
            ar & make_nvp("search_group_level_", search_group_level_);
        }
    }
    if (version >= 4 && virtual_key)
        ar & make_nvp("homepage_message_", homepage_message_);
}

template <class Archive>
void pad_address_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("pad_address_t", version, 0);
    ar & make_nvp("pad_t", base_object<pad_t>(*this));
    ar & make_nvp("start_", start_);
    ar & make_nvp("bits_per_level_", bits_per_level_);
    ar & make_nvp("bits_per_block_", bits_per_block_);
}

template <class Archive>
void serialize_node_gsm_items(Archive& ar, node_gsm_items_t& items, const unsigned int version)
{
    check_class_version("node_gsm_t", version, node_gsm_class_version);
    ar & make_nvp("ring_time_", items.ring_time_);
    ar & make_nvp("call_time_", items.call_time_);
    ar & make_nvp("door_status_", items.door_status_);
    ar & make_nvp("plate_active_", items.plate_active_);
    if (version >= 7)
        ar & make_nvp("open_door_", items.open_door_);
    if (version >= 8)
        ar & make_nvp("standby_", items.standby_);
    ar & make_nvp("color_", items.color_);
    ar & make_nvp("intensity_", items.intensity_);
    ar & make_nvp("tunes_", items.tunes_);
    ar & make_nvp("aux_time_", items.aux_time_);
    ar & make_nvp("volume_", items.volume_);
    ar & make_nvp("volume_mic_", items.volume_mic_);
    if (version >= 1)
        ar & make_nvp("language_", items.language_);
    if (version >= 2)
        ar & make_nvp("forward_sms_num_", items.forward_sms_num_);
}

} // namespace plant

namespace net::details {

template <class Archive>
void md5_sum_t::serialize(Archive& ar, const unsigned int version)
{
    plant::check_class_version("md5_sum_t", version, 0);
    ar & make_nvp("value", value);
}

template <class Archive>
void signature_t::serialize(Archive& ar, const unsigned int version)
{
    plant::check_class_version("signature_t", version, 0);
    ar & make_nvp("md5", md5);
    ar & make_nvp("packets", packets);
}

} // namespace net::details

#include "core/serialize_instances.hpp"

LZ_INSTANTIATE_SERIALIZE(plant::vertex_data_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_named_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_addressable_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_physical_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_plate_t)
LZ_INSTANTIATE_SERIALIZE(plant::pad_t)
LZ_INSTANTIATE_SERIALIZE(plant::pad_numbered_t)
LZ_INSTANTIATE_SERIALIZE(plant::pad_plate_key_t)
LZ_INSTANTIATE_SERIALIZE(plant::pad_address_t)
LZ_INSTANTIATE_SERIALIZE(plant::pad_value_signature_t)
LZ_INSTANTIATE_SERIALIZE(net::details::md5_sum_t)
LZ_INSTANTIATE_SERIALIZE(net::details::signature_t)

template void plant::serialize_node_gsm_items(boost::archive::xml_wiarchive&, plant::node_gsm_items_t&, const unsigned int);
template void plant::serialize_node_gsm_items(boost::archive::xml_woarchive&, plant::node_gsm_items_t&, const unsigned int);
template void plant::serialize_node_gsm_items(plant::plant_xml_oarchive_t&, plant::node_gsm_items_t&, const unsigned int);
template void plant::serialize_node_gsm_items(boost::archive::text_wiarchive&, plant::node_gsm_items_t&, const unsigned int);
template void plant::serialize_node_gsm_items(boost::archive::text_woarchive&, plant::node_gsm_items_t&, const unsigned int);
template void plant::serialize_node_gsm_items(plant::plant_xml_iarchive_t&, plant::node_gsm_items_t&, const unsigned int);
template void plant::serialize_node_gsm_items(plant::plant_text_iarchive_t&, plant::node_gsm_items_t&, const unsigned int);
