#pragma once
// Flat entries of the users that open a door with a badge, a typed code or an infrared
// code, as lists for programming a device or for comparing the plant's users with those
// read back from a device. The codes are in clear here; the plant keeps them encrypted.
#include <cstdint>
#include <string>

namespace plant {

class plant_t;
using vertex_handle_t = void*;

struct node_entry_t {
    // Which fields the entry carries.
    enum flags_e : std::uint32_t {
        rfid_e = 0x01,      // rfid_code_
        manual_e = 0x02,    // manual_code_
        ir_e = 0x04,        // ir_code_
        always_e = 0x08,    // set on every entry made from a badge user
        vertex_id_e = 0x10, // vertex_id_
    };

    std::uint32_t flags_ = 0;
    std::wstring rfid_code_;
    std::wstring manual_code_;
    std::wstring ir_code_;
    std::uint32_t bus_address_ = 0;
    std::uint32_t vertex_id_ = 0;
    std::wstring user_name_;

    friend bool operator==(const node_entry_t&, const node_entry_t&) = default;
};

// The three codes of a badge user as the plant stores them (the output of
// vfs::encrypt_text); an empty text is an absent code.
struct badge_codes_t {
    std::wstring rfid_;
    std::wstring manual_;
    std::wstring ircode_;
};

// The entry of the badge user at `vertex`: flags from the stored codes (0x18 plus one bit
// per present code), the codes decrypted, the address of the nearest addressable node at
// or above the vertex on the plant tree (0 when none), the vertex id and the name.
// node_badge_user_t::make_node_entry is this with the user's own fields.
node_entry_t make_badge_node_entry(const plant_t& plant, vertex_handle_t vertex, const badge_codes_t& stored,
                                   const std::wstring& user_name);

// The bus address of the nearest node_addressable_t at or above the vertex over the tree
// categories; 0 when there is none.
std::uint32_t find_bus_address_above(const plant_t& plant, vertex_handle_t vertex);

// A copy of the entry whose user name is emptied when `visible` is false.
node_entry_t copy_with_visibility(const node_entry_t& entry, bool visible);

} // namespace plant
