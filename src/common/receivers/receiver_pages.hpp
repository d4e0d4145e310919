#pragma once
// The property pages of the receivers and of the Nuvel video distributor.
//
// Page parts, each over the part of its node's base class:
//   call programming   (physical part) the energy-saving warning, "Call 2", "Call 3",
//                      "No answer call forward" (only in a plant without a linked call
//                      server), then outside Plim documents "Enable Latch" and
//                      "User selection:", and "Add automatic door opener"; the optional
//                      rows are laid out hidden and shown by the show step for the models
//                      that have them
//   ct                 (physical part) "2nd address", "No answer call forward"
//   intercom           (call programming) "Intercom": "1" to "10", "Disable incoming"
//   labels             (intercom) "Send intercom labels"
//   Halvex Fenn, Vosk  (call programming) "Intercom"; the Halvex title names the master
//   Nuvel              (name part) the identifier chooser, no address row
// The simple receiver and the switchboard use the physical page, the oqf-wze device the
// panel page.
//
// Applying a page changes the call links in the document first (undoable edge commands
// that flag the pad's owner), then the dialog commits the edited copy when it differs
// from the node; all of it is one undo step.
#include <cstdint>

#include "aspects/link_choosers.hpp"
#include "devtypes/property_page.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_queries.hpp"

namespace plant {

// ---- call link chooser ---------------------------------------------------------------------------

// A combo that attaches the Marlo user or Tarn porter of the receiver's block to one
// attachment of a receiver pad. The call kind serves "Call 2", "Call 3" and "2nd address";
// the forward kind serves "No answer call forward" and adds the trace lines and the Ossel
// flag of on_call_link_removing / on_call_link_added.
class call_link_chooser_t {
public:
    enum kind_e { call_e, forward_e };

    // The pad links are not owned; their current_ is the chooser's attachment index.
    call_link_chooser_t(doc::document_t& document, pad_links_t& links, block_scope_t scope, kind_e kind)
        : document_(document), links_(links), scope_(std::move(scope)), kind_(kind)
    {
    }

    // Replaces the combo's items by the candidates (Marlo users and Tarn porters that the
    // scope accepts and that are linked to the root, in vertex order), then "<None>", and
    // selects the current attachment.
    void fill(gui::combo_t& combo) const;
    // The chosen candidate replaces the current attachment (removed first; "<None>" adds
    // nothing) under the strategy that flags the pad's owner. The current choice, or no
    // selection, changes nothing.
    void apply(gui::combo_t& combo) const;

private:
    doc::document_t& document_;
    pad_links_t& links_;
    block_scope_t scope_;
    kind_e kind_;
};

// Watches the intercom number of an applied copy: when the apply of the intercom row ends
// with another number than it started with, the nearest system-device ancestor of the
// receiver is flagged edited if it is a "nuvelmono", "nuvelmulti" or "block_tarn" (a
// nearer system device of another type ends the search). Nothing is flagged when the
// apply leaves by an exception.
class intercom_change_guard_t {
public:
    intercom_change_guard_t(doc::document_t& document, vertex_handle_t vertex, const std::uint32_t& field)
        : document_(document), vertex_(vertex), field_(field), before_(field)
    {
    }
    intercom_change_guard_t(const intercom_change_guard_t&) = delete;
    intercom_change_guard_t& operator=(const intercom_change_guard_t&) = delete;
    ~intercom_change_guard_t() noexcept(false);

private:
    doc::document_t& document_;
    vertex_handle_t vertex_;
    const std::uint32_t& field_;
    std::uint32_t before_;
    int exceptions_ = std::uncaught_exceptions();
};

// ---- page parts ------------------------------------------------------------------------------------

class node_receiver_callprog_t::properties_t : public virtual node_physical_properties_t {
public:
    using node_physical_properties_t::apply;
    using node_physical_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_receiver_callprog_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_receiver_callprog_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // "Enable Latch" clicked: the user-selection label and chooser follow its state.
    void on_latch_toggled();

    gui::combo_slot_t forward_combo_;
    gui::combo_slot_t call2_combo_;
    gui::combo_slot_t call3_combo_;
    doc::document_t* document_ = nullptr;
    gui::checkbox_slot_t latch_box_;
    gui::label_slot_t user_selection_label_;
    gui::label_slot_t warning_label_;
    gui::combo_slot_t latch_combo_;
    gui::checkbox_slot_t opener_box_;

private:
    template <class Direction>
    void transfer_latch(Direction direction, node_receiver_callprog_t& node, doc::document_t& document,
                        vertex_handle_t vertex);
    template <class Direction>
    void transfer_calls(Direction direction, doc::document_t& document, vertex_handle_t vertex);
};

class node_receiver_ct_t::properties_t : public virtual node_physical_properties_t {
public:
    using node_physical_properties_t::apply;
    using node_physical_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_receiver_ct_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_receiver_ct_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t forward_combo_;
    gui::combo_slot_t second_combo_;

private:
    template <class Direction>
    void transfer_links(Direction direction, doc::document_t& document, vertex_handle_t vertex);
};

// The "Intercom" row of the intercom, Halvex Fenn and Vosk Wi-Fi pages.
struct intercom_row_t {
    void add(gui::container_t& container);
    void show(std::uint32_t intercom);
    // The chosen position into the field, watched by an intercom_change_guard_t.
    void apply(std::uint32_t& intercom, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t combo_;
};

class node_receiver_intercom_t::properties_t : public virtual node_receiver_callprog_t::properties_t {
public:
    using node_receiver_callprog_t::properties_t::apply;
    using node_receiver_callprog_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_receiver_intercom_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_receiver_intercom_t& copy, doc::document_t& document, vertex_handle_t vertex);

    intercom_row_t intercom_;
};

class node_receiver_interc_labels_t::properties_t : public virtual node_receiver_intercom_t::properties_t {
public:
    using node_receiver_intercom_t::properties_t::apply;
    using node_receiver_intercom_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_receiver_interc_labels_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_receiver_interc_labels_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::checkbox_slot_t send_names_box_;
};

class node_receiver_halvex_fenn_t::properties_t : public virtual node_receiver_callprog_t::properties_t {
public:
    using node_receiver_callprog_t::properties_t::apply;
    using node_receiver_callprog_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    // The title first: the type's display name, with " (Master)" for a master.
    void show(node_receiver_halvex_fenn_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_receiver_halvex_fenn_t& copy, doc::document_t& document, vertex_handle_t vertex);

    intercom_row_t intercom_;
};

class node_receiver_vosk_wifi_t::properties_t : public virtual node_receiver_callprog_t::properties_t {
public:
    using node_receiver_callprog_t::properties_t::apply;
    using node_receiver_callprog_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_receiver_vosk_wifi_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_receiver_vosk_wifi_t& copy, doc::document_t& document, vertex_handle_t vertex);

    intercom_row_t intercom_;
};

class node_nuvel_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    // The name row and the "Identifier" chooser (the identifiers of the detached
    // distributors); no address row.
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_nuvel_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_nuvel_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t identifier_combo_;
    gui::label_slot_t identifier_label_;
};

// The commit tests of the pages: each class's own equality.
inline bool page_equal(const node_receiver_ct_t& a, const node_receiver_ct_t& b) { return a.equals(b); }
inline bool page_equal(const node_receiver_callprog_t& a, const node_receiver_callprog_t& b) { return a.equals(b); }
inline bool page_equal(const node_receiver_intercom_t& a, const node_receiver_intercom_t& b) { return a.equals(b); }
inline bool page_equal(const node_receiver_interc_labels_t& a, const node_receiver_interc_labels_t& b)
{
    return a.equals(b);
}
inline bool page_equal(const node_receiver_halvex_fenn_t& a, const node_receiver_halvex_fenn_t& b)
{
    return a.equals(b);
}
inline bool page_equal(const node_receiver_vosk_wifi_t& a, const node_receiver_vosk_wifi_t& b) { return a.equals(b); }
inline bool page_equal(const node_nuvel_t& a, const node_nuvel_t& b) { return a.equals(b); }

// Registers the receiver pages in the node pages (a second call changes nothing).
void install_receiver_pages();

} // namespace plant
