#pragma once
// The bus blocks: a block groups the units of a building section, carries the call times the
// devices below it inherit (setting kinds 7 and 8), its two auxiliary outputs and a default
// door (the panel on its door-unlock pad). Two concrete classes: the Plim-bus block
// ("block_plim") and the Tarn-bus block ("block_tarn").
//
// Stored records (the element names are the file format):
//   node_block_t, version 0: "node_physical_t", "conversation_time_", "ring_time_", "aux1_",
//     "aux2_" (each an aux_mode_t record, inline: "aux.mode" as a number, "aux.time").
//   node_blockplim_t, version 1: "node_block_t", v1 "ossel_type_" (version-0 records load 0).
//   node_blocktarn_t, version 1: "node_block_t", v1 "intercom_enabled_".
// A record of a class version newer than the build's is refused. The Tarn block's working
// data (address_slots_, plate_ids_) is never stored; a clone copies it.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <boost/serialization/version.hpp>

#include "core/export_key.hpp"
#include "core/nodes.hpp"

namespace net {
class prog_pool_t;
class tarn_programming_data_t;
} // namespace net

namespace plant {

// One auxiliary output of a block: mode 0 "On video enabled", 1 "Always (24h)", 3 "Panic
// call" (first output of a Plim block only); time in seconds.
struct aux_mode_t {
    std::uint8_t mode = 1;
    std::uint16_t time = 2;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const aux_mode_t& a, const aux_mode_t& b) = default;
};

// A porter station found below a block: its depth below the block's children (0: a child of
// the block) and its bus address (0: none found).
struct porter_location_t {
    int depth = 0;
    std::uint32_t address = 0;

    friend bool operator==(const porter_location_t& a, const porter_location_t& b) = default;
};

class node_block_t : public node_physical_t {
public:
    // The page part of the block (blocks/block_pages.cpp).
    class properties_t;

    // Physical part and members compared: both times and both outputs (the page adds the
    // class's own member).
    bool equals(const node_block_t& other) const;

    // Not in an Ossel plant: kind 7 the ring time, kind 8 the conversation time (as
    // std::int32_t); nothing for any other kind.
    void get_attribute(std::any& value, int attribute, const doc::document_t* document) const override;

    // The "porter-tarn" switchboard nearest below the block's vertex: the first such child of
    // the vertex gives {0, address}; otherwise each child is searched the same way and the
    // last child with the shallowest find gives {depth + 1, address}; {1, 0} when none.
    static porter_location_t find_porter(const plant_t& plant, vertex_handle_t vertex);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::int32_t conversation_time_ = 60; // seconds
    std::int32_t ring_time_ = 30;         // seconds
    aux_mode_t aux1_;
    aux_mode_t aux2_;

protected:
    node_block_t() = default;
    node_block_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_block_t(const node_block_t& other) = default;
};

inline constexpr unsigned node_block_version = 0;

// ---- Plim block ------------------------------------------------------------------------------

class node_blockplim_t : public node_block_t {
public:
    class properties_t;

    // The loader's constructor: empty name and identifier, no device type.
    node_blockplim_t();
    node_blockplim_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_blockplim_t(const node_blockplim_t& other);
    ~node_blockplim_t() override;

    vertex_data_t* clone() const override;
    // blocks/block_pages.cpp
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // slot 31: the block's programming pool (blocks/plim_block_program.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // slot 32: reads the block's settings back (blocks/plim_block_program.cpp).
    bool after_programming(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // Parts of the programming (blocks/plim_block_program.cpp): the self-activation table, the
    // panel table (extended or legacy), the badge-reader groups, and the refusal of lift
    // control among the replies of the pool sent.
    void add_selfact_groups(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool) const;
    void add_plates(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool, bool extended) const;
    void add_badge_reader_groups(const plant_t& plant, net::prog_pool_t& pool) const;
    void check_lift_control(const net::prog_pool_t& pool) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // Ossel functionalities: 0 audio, video and access control, 1 access control only, 2
    // audio and video only.
    std::int32_t ossel_type_ = 0;
};

inline constexpr unsigned node_blockplim_version = 1;

// ---- Tarn block ------------------------------------------------------------------------------

class node_blocktarn_t : public node_block_t {
public:
    class properties_t;

    // Where a bus address sits on the block: the panel position and the camera input.
    struct address_slot_t {
        std::uint8_t panel_index = 0;
        std::uint8_t camera_input = 0;

        friend bool operator==(const address_slot_t& a, const address_slot_t& b) = default;
    };

    node_blocktarn_t();
    node_blocktarn_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_blocktarn_t(const node_blocktarn_t& other);
    ~node_blocktarn_t() override;

    vertex_data_t* clone() const override;
    // blocks/block_pages.cpp
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // slot 31: the block's Tarn-bus job (blocks/tarn_block_program.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // slot 33: opens the block and starts its session (blocks/tarn_block_program.cpp).
    bool run_session_sequence(net::programming_helper_t& helper) override;
    // Opens the block on the Tarn bus and reads the identifiers of its panel positions into
    // plate_ids_ (blocks/tarn_block_program.cpp).
    void open_and_read_plates(net::programming_helper_t& helper);
    // The steps of the programming (blocks/tarn_block_program.cpp). build_address_slots fills
    // address_slots_ from the panels on the block's Tarn plate pad whose identifiers
    // plate_ids_ holds (a camera selector "qmb01" enters its cameras instead).
    void build_address_slots(const plant_t& plant, vertex_handle_t vertex);
    // (panel index + 1) | (camera input << 2) for an address in address_slots_, else 3.
    std::uint32_t slot_code(std::uint32_t address) const;
    // The position of the door panel (the first node on the door-unlock pad) among
    // plate_ids_; 5 when it has none.
    std::uint8_t door_plate_index(const plant_t& plant, vertex_handle_t vertex) const;
    // The self-activation groups inside the block's range as words 43 and 44.
    void add_selfact_groups(const doc::document_t& document, vertex_handle_t vertex,
                            net::tarn_programming_data_t& job) const;
    // The badge-reader groups of the block's panels (words 11 and 38) and their badges;
    // nothing without badges.
    void add_badge_data(const plant_t& plant, vertex_handle_t vertex, net::tarn_programming_data_t& job) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // 0 disabled, 1 enabled.
    std::uint32_t intercom_enabled_ = 0;

    // Working data of the programming, never stored, copied by a clone: bus address ->
    // where it sits, and the identifiers of the panel positions 0 to 2 (0: none).
    std::map<std::uint32_t, address_slot_t> address_slots_;
    std::array<std::uint32_t, 3> plate_ids_{};
};

inline constexpr unsigned node_blocktarn_version = 1;

// Makes sure the classes' archive registrations are linked (called by install_blocks).
void register_block_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_blockplim_t, "node_blockplim_t")
LZ_EXPORT_KEY(plant::node_blocktarn_t, "node_blocktarn_t")
BOOST_CLASS_VERSION(plant::node_blockplim_t, 1)
BOOST_CLASS_VERSION(plant::node_blocktarn_t, 1)
