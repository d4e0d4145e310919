#pragma once
// Link choosers: a combo box on a property page that attaches one plant node to a pad of
// the edited node. Pages build the pad links, the predicate and the chooser afresh for
// every show (fill) and every apply; nothing is kept between the two.
//
// Combo items carry vertex ids (never handles) as their data, so that an item stays
// meaningful whatever becomes of the vertex; 0 is "<None>".
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/graph_queries.hpp"
#include "core/plant.hpp"

namespace doc {
class device_type_info_t;
class document_t;
} // namespace doc

namespace gui {
class combo_t;
} // namespace gui

namespace plant {

// ---- pad links -------------------------------------------------------------------------------

// The attachments of one pad of a node, as they are when the record is made: every edge
// of the pad but the owner's (colour 2), in the pad's edge order, with the vertex at its
// other end. A node without a pad of the category gives an empty record with no pad.
class pad_links_t {
public:
    pad_links_t(const plant_t& plant, vertex_handle_t node, category_t category);

    // The attached vertex at that index; null past the last one.
    vertex_handle_t at(std::size_t index) const;
    vertex_handle_t current() const { return at(current_); }
    // The edge of the attachment at `current_` (only when current() is not null).
    const edge_handle_t& current_edge() const { return edges_[current_]; }

    const plant_t* plant_;
    std::size_t current_ = 0;
    vertex_handle_t node_;
    vertex_handle_t pad_ = nullptr;
    std::vector<vertex_handle_t> vertices_;
    std::vector<edge_handle_t> edges_;
};

// The node's own pad of category 59 has at least one attachment (colour 0).
bool is_pad_59_connected(const plant_t& plant, vertex_handle_t node);

// find_ancestor_by_type and the other tree queries: core/graph_queries.hpp.

// ---- node predicates -------------------------------------------------------------------------

class data_pred_t {
public:
    virtual ~data_pred_t();
    // The data's test here; a predicate that also looks at the vertex overrides it.
    virtual bool operator()(const plant_t&, vertex_handle_t, const vertex_data_t& data) const { return test(data); }
    // False here.
    virtual bool test(const vertex_data_t& data) const;
};

// Accepts the nodes of the listed device types (the types registered under the keys).
class typename_pred_t : public data_pred_t {
public:
    typename_pred_t() = default;
    explicit typename_pred_t(const std::wstring& key) { add(key); }
    // Appends the type registered under the key (a key nobody registered adds nothing).
    typename_pred_t& add(const std::wstring& key);
    bool test(const vertex_data_t& data) const override;

    std::vector<doc::device_type_info_t*> types_;
};

// One entry of a chooser's list.
struct named_vertex_t {
    std::wstring name;
    vertex_handle_t vertex = nullptr;
};

// ---- the plain chooser -----------------------------------------------------------------------

// Offers every node of the plant that the predicate accepts and that is linked to the
// root, in the plant's vertex order. With the contact-state flag each node is offered as
// "<name> - open" and "<name> - closed", then "<None>" follows, and the choice is kept as
// the colour of the attachment edge (0 open, 1 closed); without it each node is offered by
// its name and attaching an input of an I/O module publishes it.
class link_chooser_t {
public:
    link_chooser_t(doc::document_t& document, pad_links_t& links, typename_pred_t pred, bool contact_state)
        : document_(document), links_(links), pred_(std::move(pred)), contact_state_(contact_state)
    {
    }

    // Appends the items (the combo is not cleared) and selects the current link.
    void fill(gui::combo_t& combo) const;
    // Replaces the current attachment by the chosen one through undoable edge commands
    // (the strategy that flags the pad owners). The current choice, or no selection at
    // all, changes nothing.
    void apply(gui::combo_t& combo) const;
    // The item value of the current attachment: 0 when there is none.
    int current_value() const;

private:
    doc::document_t& document_;
    pad_links_t& links_;
    typename_pred_t pred_;
    bool contact_state_;
};

// Gives an attached I/O-module input (node_input_t) whose publish_ is 0 the value 4
// ("Notify only to Ossels") through an undoable update; anything else is left alone.
void publish_linked_input(doc::document_t& document, vertex_handle_t vertex);

// ---- the module chooser ----------------------------------------------------------------------

// Offers the accepted nodes of the edited node's neighbourhood (its block, panel or module,
// chosen by rules on the type keys of its ancestors), then "<None>".
class module_link_chooser_t {
public:
    module_link_chooser_t(doc::document_t& document, pad_links_t& links, typename_pred_t pred, vertex_handle_t node)
        : document_(document), links_(links), pred_(std::move(pred)), node_(node)
    {
    }

    // Replaces the combo's items and selects the current attachment ("<None>" when none).
    void fill(gui::combo_t& combo) const;
    // As the plain chooser's apply, with colour 0 and the strategy that flags the pad owner.
    void apply(gui::combo_t& combo) const;

    // The search the fill runs: root, skipped vertex and key list (root null: no search).
    struct search_t {
        vertex_handle_t root = nullptr;
        vertex_handle_t skipped = nullptr;
        std::vector<std::wstring> keys;
    };
    search_t choose_search() const;

private:
    doc::document_t& document_;
    pad_links_t& links_;
    typename_pred_t pred_;
    vertex_handle_t node_;
};

module_link_chooser_t make_module_link_chooser(doc::document_t& document, pad_links_t& links,
                                               const typename_pred_t& pred, vertex_handle_t node);

// The steps a list of node choices shares with the other node lists of the pages:
// replaces the combo's items by the nodes, in the given order, then "<None>", and selects
// the current attachment ("<None>" when there is none; nothing when it is not listed).
void fill_node_choices(gui::combo_t& combo, const plant_t& plant, const std::vector<named_vertex_t>& nodes,
                       vertex_handle_t current);
// Replaces the pad's current attachment by the chosen node (colour 0, the strategy that
// flags the pad owner): the old edge removed, then the new one added, each an undoable
// command. No selection, or the current choice, changes nothing.
void apply_node_choice(doc::document_t& document, const pad_links_t& links, gui::combo_t& combo);
// The pad's current attachment replaced by `chosen` (null: none) in the same way; nothing
// when it is the current one.
void replace_pad_attachment(doc::document_t& document, const pad_links_t& links, vertex_handle_t chosen);

// The working list of a module chooser's fill: keeps an offered node, with its name, when
// the predicate accepts it and it is linked to the root.
class link_candidate_collector_t {
public:
    explicit link_candidate_collector_t(typename_pred_t pred) : pred_(std::move(pred)) {}
    void visit(const plant_t& plant, vertex_handle_t vertex);

    std::vector<named_vertex_t> kept_;

private:
    typename_pred_t pred_;
};

// ---- vertex ids as item values ----------------------------------------------------------

// The id of the vertex as an item value (0 for null).
int vertex_item_value(const plant_t& plant, vertex_handle_t vertex);
// The vertex of an item value; null for 0 or an id no longer in the plant.
vertex_handle_t item_value_vertex(const plant_t& plant, int value);

} // namespace plant
