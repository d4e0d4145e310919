#pragma once
// The pages of the Plim and Tarn blocks, after the physical rows: outside Ossel plants the
// default door and the two times; always the two AUX outputs (mode and time); the Plim
// block's "Ossel functionalities" in an Ossel plant, the Tarn block's "Intercom mode:".
//
// Applying one page is one user action: the default door (replaced at once through edge
// commands), the edited flags of the devices below a block whose times changed, and the
// block's own update form one undo step; a text that is not a number, or a list with no
// entry chosen, rolls all of it back.
#include <string>

#include "aspects/link_choosers.hpp"
#include "blocks/block_nodes.hpp"
#include "devtypes/property_page.hpp"

namespace gui {
class combo_t;
} // namespace gui

namespace plant {

class node_block_t::properties_t : public virtual node_physical_properties_t {
public:
    using node_physical_properties_t::apply;
    using node_physical_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_block_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_block_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t conversation_time_edit_;
    gui::edit_slot_t ring_time_edit_;
    gui::combo_slot_t default_door_combo_;
    gui::combo_slot_t aux1_mode_combo_;
    gui::edit_slot_t aux1_time_edit_;
    gui::combo_slot_t aux2_mode_combo_;
    gui::edit_slot_t aux2_time_edit_;
    // The labels also name the rows in the messages of refused values.
    gui::label_slot_t conversation_time_label_;
    gui::label_slot_t ring_time_label_;
    gui::label_slot_t aux1_time_label_;
    gui::label_slot_t aux2_time_label_;

private:
    // The rows after the physical ones, in both directions; rows the page does not show are
    // neither filled nor read.
    template <class Direction>
    void transfer(Direction direction, node_block_t& node, doc::document_t& document, vertex_handle_t vertex);
};

class node_blockplim_t::properties_t : public virtual node_block_t::properties_t {
public:
    using node_block_t::properties_t::apply;
    using node_block_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_blockplim_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_blockplim_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // "Ossel functionalities" (Ossel plants only).
    gui::combo_slot_t ossel_combo_;
};

class node_blocktarn_t::properties_t : public virtual node_block_t::properties_t {
public:
    using node_block_t::properties_t::apply;
    using node_block_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_blocktarn_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_blocktarn_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // "Intercom mode:".
    gui::combo_slot_t intercom_combo_;
};

// The change tests of the block pages: the block's equality, and the Ossel setting of a
// Plim block or the intercom mode of a Tarn block (which that equality leaves out).
bool page_equal(const node_blockplim_t& a, const node_blockplim_t& b);
bool page_equal(const node_blocktarn_t& a, const node_blocktarn_t& b);

namespace details {

// Which panels a block's "Default door" offers: entrance panels only; for a Tarn block
// ("block_tarn") those hanging directly below the block, for any other block every panel
// but the Tarn-bus ones (is_tarn_plate).
class block_default_door_pred_t : public data_pred_t {
public:
    block_default_door_pred_t(const plant_t& plant, vertex_handle_t block, const std::wstring& type_key);

    bool operator()(const plant_t& plant, vertex_handle_t vertex, const vertex_data_t& data) const override;

    // The block's own children (Tarn blocks only).
    vertex_list_t children_;
    bool tarn_block_ = false;
};

// The "Default door" row of a block: the panel attached to the block's door_unlock_e pad.
class block_door_combo_t {
public:
    block_door_combo_t(doc::document_t& document, vertex_handle_t block, const std::wstring& type_key);

    // Replaces the combo's items by the candidates linked to the plant root, in plant
    // order, then "<None>", and selects the attached panel ("<None>" when none; nothing
    // when the attached panel is no candidate).
    void fill_door_combo(gui::combo_t& combo) const;
    // Makes the chosen panel the attached one (no selection or "<None>": none): the old
    // attachment removed, then the new one added, each an undoable command that flags the
    // pad's owner. A block without the pad can lose its door but gets none.
    void apply_door_combo(gui::combo_t& combo) const;

    doc::document_t& document_;
    pad_links_t links_;
    block_default_door_pred_t pred_;
};

} // namespace details

// After a block's times changed: flags for programming every entrance panel and "drassa-sb"
// switchboard directly below the block, and every block below it with what is directly
// below that block (and so on down); with switchboards also every "drassa-sb" anywhere
// below the block. Each flag is an undoable change, made only when it differs.
void mark_time_dependants_edited(doc::document_t& document, vertex_handle_t block, bool with_switchboards);

} // namespace plant
