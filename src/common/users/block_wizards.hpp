#pragma once
// The creation wizards of building blocks: one page that makes the blocks, in each block
// its groups of units and in each group the units (the several-units page below the
// block section).
//
//   dialog_block_base_wizard_t   the base of the Plim and IP block wizards: the block
//                                section and one block with its groups and units; the
//                                block-type wizards supply the block record, decide how
//                                many blocks and check their limits
//   dialog_block_tarn_wizard_t   the Tarn block wizard, complete: 0 to 63 blocks where the
//                                plant also offers Plim blocks, else one
#include <string>

#include "core/build_wizard_fwd.hpp"
#include "panels/accessory_wizards.hpp"
#include "users/block_type_keys.hpp"
#include "users/user_wizards.hpp"


namespace gui {

class dialog_block_base_wizard_t : public dialog_users_wizard_t {
public:
    enum family_e {
        plim_e, // groups "users" of units "user_marlo"
        ip_e,   // groups "sub-ip" of units "user-ip"
    };
    explicit dialog_block_base_wizard_t(family_e family = plim_e);
    ~dialog_block_base_wizard_t() override;

    // The block section: a heading with the block type's name (the Plim block caption when
    // the proposal holds it, else the type of block_key_), "Description", and "How many?"
    // (1 to 16) in plants titled "Zefra Multi server" or "Plate IP serverless" unless the
    // proposal holds the Plim block caption; a line; then the several-units page.
    void create_controls(widget_factory_t& factory) override;

    // The block record of the block-type wizard (its name is the block description).
    virtual doc::node_init_t& block_node_init() = 0;
    // The block description edit's text becomes the block record's name.
    void store_description() override;
    // The chosen position of "How many?" plus 1; a typed text that matches no entry read
    // as a number (-1 for 0 or no number); 1 when the page has no such row.
    int get_block_count();

    using dialog_users_wizard_t::build;
    // One block (build_devices).
    void build(doc::document_t& document, void* target, doc::build_source_t& rule) override;
    // One block under the target through the rule: created with the block record, linked,
    // flagged, hung on its own category-39 pad; the record advances; with "Add units" the
    // groups and their units are built inside it through the document's rule of the group
    // type.
    void build_devices(doc::document_t& document, void* target, doc::build_source_t& rule);

    edit_slot_t& block_description_edit() { return block_description_edit_; }
    combo_slot_t& block_count_combo() { return block_count_combo_; }

protected:
    edit_slot_t block_description_edit_;
    label_slot_t block_count_label_;
    combo_slot_t block_count_combo_;
};

// The Tarn block record: named with the translated "Block Tarn" at first use.
doc::node_init_t& block_tarn_node_init();
// The number of Tarn blocks chosen last (1 at first): the next Tarn page preselects it.
int& remembered_tarn_block_count();

class dialog_block_tarn_wizard_t : public dialog_users_wizard_t {
public:
    dialog_block_tarn_wizard_t();
    ~dialog_block_tarn_wizard_t() override;

    // "<Tarn block>:", "Description:", "Number of blocks" (0 to 63, the remembered number
    // preselected) where the document offers "block_plim", a line, the several-units page.
    void create_controls(widget_factory_t& factory) override;

    using dialog_users_wizard_t::build;
    // The chosen number of blocks (1 without the row; no limit for a typed text that
    // matches no entry) under the target while it takes them, each named from the Tarn
    // block record, with its groups and units when "Add units" is checked.
    void build(doc::document_t& document, void* target, doc::build_source_t& rule) override;

    edit_slot_t& block_description_edit() { return block_description_edit_; }
    combo_slot_t& block_count_combo() { return block_count_combo_; }

protected:
    edit_slot_t block_description_edit_;
    combo_slot_t block_count_combo_;
};

} // namespace gui
