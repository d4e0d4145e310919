#pragma once
// The device types of the bus blocks, "block_plim" and "block_tarn": where a block may be
// dropped, the block node with its attach categories and own pads, the identifier check and
// the creation wizard.
//
//             drop rule                         attach categories         own pads (category, degree)
//   Plim      lowest free of {1, 33}, needs a   1 33 15 16 39 21 24 14    (7,250) (3,12) (32,12) (22,1)
//             free 32 pad                                                 (36,16) (25,64)
//   Tarn      lowest free of {7, 12}            12 7 14 16 39 21 24 15    (6,108) (10, 2 where the
//                                                                         document offers Plim blocks,
//                                                                         else 3) (22,1) (36,16)
#include <string>

#include "blocks/block_wizard.hpp"
#include "core/device_type.hpp"
#include "panels/accessory_wizards.hpp"
#include "users/block_wizards.hpp"

namespace doc {

class device_type_block_plim_t
    : public type_helper_plim_t<device_type_block_plim_t, typeinfo::block_plim, gui::dialog_block_plim_wizard_t> {
public:
    device_type_block_plim_t();

    static device_type_info_t* get_instance() { return create_instance(); }

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    // Plim bus and block (0x42).
    system_kind_t get_system_kind() const override;
};

class device_type_block_tarn
    : public type_helper_tarn_t<device_type_block_tarn, typeinfo::block_tarn, gui::dialog_block_tarn_wizard_t> {
public:
    device_type_block_tarn();

    static device_type_info_t* get_instance() { return create_instance(); }

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    // Tarn bus and block (0x44).
    system_kind_t get_system_kind() const override;
};

// Makes sure the registrations of the block types are linked (called by install_blocks).
void register_block_device_types();

} // namespace doc
