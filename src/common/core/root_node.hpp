#pragma once
// The plant root: the node of device type "devroot" at the top of every plant tree,
// carrying the plant-wide settings that panels, users and IP devices share.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/serialization/version.hpp>

#include "base/hook.hpp"
#include "core/nodes.hpp"

namespace plant {

// A list of text pairs (code prefixes, alphanumeric call strings).
using text_pair_list_t = std::vector<std::pair<std::wstring, std::wstring>>;

class node_root_t : public node_named_t {
public:
    // The loader's constructor: empty name, no device type, empty key text.
    node_root_t();
    // `key_text`: the MIFARE key A as typed; only the part before the first tab counts.
    // A non-empty key is kept encrypted (root_key_encryptor()).
    node_root_t(std::wstring name, doc::device_type_info_t* type, const std::wstring& key_text);
    node_root_t(const node_root_t& other) = default;
    ~node_root_t() override;

    vertex_data_t* clone() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // keya_ decrypted (root_key_decryptor()); empty when none was set. A stored key while
    // no decryption is installed throws std::logic_error.
    std::wstring get_keya() const;

    // Short-code size: 1 to 7 digits; 8 means short codes are disabled.
    std::int32_t size_ = 8;
    text_pair_list_t prefixes_;
    bool alnum_codes_ = false;
    text_pair_list_t call_strings_;
    bool enable_privacy_mode_ = false;
    // The next three are on by default only in the two server plant types.
    bool enable_transfert_call_mode_ = false;
    bool enable_parallel_calls_ = false;
    bool enable_app_remote_cmd_configurations_ = false;
    bool enable_remote_commands_ = false;
    bool enable_encrypted_mifare_ = false;
    // Encrypted (upper-case hexadecimal) key A; empty when none was set.
    std::wstring keya_;
    // MIFARE sector, 0 to 15.
    std::int32_t sector_ = 0;
};

// The named parts and every setting equal (the lists entry by entry, keya_ as stored).
bool operator==(const node_root_t& a, const node_root_t& b);

inline constexpr unsigned node_root_class_version = 7;

// The encryption of stored secrets (installed by the application shell). A root made
// with a non-empty key text while none is installed throws std::logic_error: a key is
// never kept in clear text.
lz::hook_t<std::wstring(const std::wstring&)>& root_key_encryptor();
// Its reverse (installed with it).
lz::hook_t<std::wstring(const std::wstring&)>& root_key_decryptor();

// A new root named `title` of device type "devroot" (the registered type when there is
// one), not yet in any graph; the caller owns it.
node_root_t* new_root_node(const std::wstring& title);

// The root's alnum_codes_; false when the plant has no node_root_t root.
bool is_alnum_codes_enabled(const plant_t& plant);

} // namespace plant

BOOST_CLASS_VERSION(plant::node_root_t, 7)
