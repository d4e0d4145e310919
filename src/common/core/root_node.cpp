#include "core/root_node.hpp"

#include <stdexcept>

#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "core/plant_iarchive.hpp"

namespace plant {

namespace {

// The plant types whose roots start with call transfer, parallel calls and remote
// commands on (compared in the translated form in which the title reaches us).
bool is_server_plant_title(const std::wstring& name)
{
    return name == translate(L"Zefra Multi server") || name == translate(L"Plate IP serverless");
}

} // namespace

lz::hook_t<std::wstring(const std::wstring&)>& root_key_encryptor()
{
    static lz::hook_t<std::wstring(const std::wstring&)> encryptor;
    return encryptor;
}

lz::hook_t<std::wstring(const std::wstring&)>& root_key_decryptor()
{
    static lz::hook_t<std::wstring(const std::wstring&)> decryptor;
    return decryptor;
}

node_root_t::node_root_t() = default;

node_root_t::node_root_t(std::wstring name, doc::device_type_info_t* type, const std::wstring& key_text)
    : node_named_t(std::move(name), type)
{
    if (is_server_plant_title(name_)) {
        enable_transfert_call_mode_ = true;
        enable_parallel_calls_ = true;
        enable_remote_commands_ = true;
    }
    if (!key_text.empty()) {
        const std::wstring key = key_text.substr(0, key_text.find(L'\t'));
        auto& encrypt = root_key_encryptor();
        if (!encrypt)
            throw std::logic_error("no encryption is installed for the MIFARE key");
        keya_ = encrypt(key);
    }
}

node_root_t::~node_root_t() = default;

std::wstring node_root_t::get_keya() const
{
    if (keya_.empty())
        return {};
    auto& decrypt = root_key_decryptor();
    if (!decrypt)
        throw std::logic_error("no decryption is installed for the MIFARE key");
    return decrypt(keya_);
}

vertex_data_t* node_root_t::clone() const { return new node_root_t(*this); }

bool operator==(const node_root_t& a, const node_root_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.size_ == b.size_ &&
           a.prefixes_ == b.prefixes_ && a.alnum_codes_ == b.alnum_codes_ && a.call_strings_ == b.call_strings_ &&
           a.enable_privacy_mode_ == b.enable_privacy_mode_ &&
           a.enable_transfert_call_mode_ == b.enable_transfert_call_mode_ &&
           a.enable_parallel_calls_ == b.enable_parallel_calls_ &&
           a.enable_app_remote_cmd_configurations_ == b.enable_app_remote_cmd_configurations_ &&
           a.enable_remote_commands_ == b.enable_remote_commands_ &&
           a.enable_encrypted_mifare_ == b.enable_encrypted_mifare_ && a.keya_ == b.keya_ && a.sector_ == b.sector_;
}

node_root_t* new_root_node(const std::wstring& title)
{
    doc::device_type_factory_t factory = nullptr;
    doc::device_type_info_t* type = nullptr;
    if (doc::find_device_type(L"devroot", factory) && factory)
        type = factory();
    auto* root = new node_root_t(title, type, std::wstring());
    if (!type)
        root->type_name_ = L"devroot";
    return root;
}

bool is_alnum_codes_enabled(const plant_t& plant)
{
    vertex_handle_t root = find_root_node(plant);
    if (!root)
        return false;
    auto* node = dynamic_cast<const node_root_t*>(plant.get_vertex_data(root).get());
    return node && node->alnum_codes_;
}

// ---- stored record ----------------------------------------------------------------

template <class Archive>
void node_root_t::serialize(Archive& ar, const unsigned int version)
{
    using boost::serialization::base_object;
    using boost::serialization::make_nvp;
    stdext::check_class_version("node_root_t", version, node_root_class_version);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("size_", size_);
    if (version >= 1)
        ar & make_nvp("prefixes_", prefixes_);
    if (version >= 2)
        ar & make_nvp("alnum_codes_", alnum_codes_);
    if (version >= 3)
        ar & make_nvp("call_strings_", call_strings_);
    if (version >= 4)
        ar & make_nvp("enable_privacy_mode_", enable_privacy_mode_);
    if (version >= 5) {
        ar & make_nvp("enable_transfert_call_mode_", enable_transfert_call_mode_);
        ar & make_nvp("enable_parallel_calls_", enable_parallel_calls_);
    }
    if (version >= 6) {
        ar & make_nvp("enable_app_remote_cmd_configurations_", enable_app_remote_cmd_configurations_);
        ar & make_nvp("enable_remote_commands_", enable_remote_commands_);
    }
    if (version >= 7) {
        ar & make_nvp("enable_encrypted_mifare_", enable_encrypted_mifare_);
        ar & make_nvp("keya_", keya_);
        ar & make_nvp("sector_", sector_);
    }
}

} // namespace plant


template void plant::node_root_t::serialize(boost::archive::xml_wiarchive&, const unsigned int);
template void plant::node_root_t::serialize(boost::archive::xml_woarchive&, const unsigned int);
template void plant::node_root_t::serialize(plant::plant_xml_oarchive_t&, const unsigned int);
template void plant::node_root_t::serialize(boost::archive::text_wiarchive&, const unsigned int);
template void plant::node_root_t::serialize(boost::archive::text_woarchive&, const unsigned int);
template void plant::node_root_t::serialize(plant::plant_xml_iarchive_t&, const unsigned int);
template void plant::node_root_t::serialize(plant::plant_text_iarchive_t&, const unsigned int);
