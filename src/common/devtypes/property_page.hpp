#pragma once
// Property pages: the panel beside the plant tree in which the user edits one node.
//
// A page is built from page parts, one per node class: each part holds the widget slots
// of the rows its class adds and has three steps, each running its base part's step
// first: add_controls (rows into the container), show (node -> widgets) and apply
// (widgets -> a copy of the node). The parts of the node bases are
//
//   node_named_properties_t        title and "Name"
//   node_addressable_properties_t  "Address" (display only)
//   node_physical_properties_t     "Identifier" (an editable drop-down offering the
//                                  identifiers of unplaced devices of the same type)
//   node_plate_properties_t        "Door open time (s)" and, in a single-plate Tarn
//                                  plant, "Intercom mode:"
//
// A device class with a page of its own declares a nested `properties_t` deriving
// (virtually) from the part of its base class; properties_of_t<Node> names a class's part.
// property_node_t<Node> is the dialog of a node class: applying it clones the node, runs
// the apply steps into the copy and, only when the copy differs from the node, replaces the
// node through one undoable update. Everything one apply does (the update, and the removal
// of a device whose identifier the node takes over) is one transaction: committed as one
// undo step when the apply succeeds, rolled back when a later step throws.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "base/assert.hpp"
#include "core/node_services.hpp"
#include "core/nodes.hpp"
#include "gui/container.hpp"
#include "gui/dialog.hpp"

namespace doc {

class document_t;
using vertex_handle_t = void*;

// The editing contract of a page; both operations do nothing here.
class property_page_t {
public:
    virtual ~property_page_t();
    virtual void show(document_t& document, vertex_handle_t vertex);
    virtual void apply();
    // Whether the page still shows `data`, the node now on its vertex, with the values it
    // was shown with. False once a command (an undo, a redo, a tool) replaced or changed the
    // node: applying the page then would write its old values back, so its owner shows it
    // again. False here.
    virtual bool shows(const plant::vertex_data_t& data) const;
    // Whether the user changed anything on the page since it was shown; an untouched page
    // is not applied. True here.
    virtual bool touched();
};

// What the user can change in the container's widgets (texts, check marks, choices), to
// tell whether a page was touched.
std::vector<std::wstring> widget_values(const gui::container_t& container);

// Removes the vertex and everything below it in the plant tree, children first, through
// the document's undoable commands.
void remove_subtree(document_t& document, vertex_handle_t vertex);

// Registers the property dialogs of the node base classes and installs their template
// dialog in the node services (start-up, and tests).
void install_page_services();

namespace details {
// The apply of a page dialog: clone `node`, run `apply_step` into the copy and, when
// `equal` says the copy differs, update the vertex with it. One user action
// (transaction_t): committed here unless the apply runs inside a larger action's guard;
// when a step throws, the document's open transaction is rolled back and the error
// propagates.
void apply_node_copy(document_t& document, vertex_handle_t vertex, const plant::vertex_data_t& node,
                     const std::function<void(plant::vertex_data_t& copy)>& apply_step,
                     const std::function<bool(const plant::vertex_data_t& copy, const plant::vertex_data_t& node)>& equal);
} // namespace details

} // namespace doc

namespace plant {

using vertex_handle_t = void*;

// ---- page parts ------------------------------------------------------------------------------

class node_named_properties_t : public virtual doc::property_page_t {
public:
    using doc::property_page_t::apply;
    using doc::property_page_t::show;

    // Refreshes which rows are shown or enabled after a control changed (a page with tone
    // rows makes them follow "Customize feedback tone use"). Nothing here.
    virtual void update_controls() {}
    // Extra rows of a class, called by its own add_controls after the base rows. Empty here.
    virtual void add_own_controls(gui::container_t& container, doc::document_t& document);
    // The title row and the "Name" row.
    virtual void add_controls(gui::container_t& container, doc::document_t& document);
    void show(node_named_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_named_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // The page title (see the .cpp for the order of the tests).
    std::wstring make_title(const node_named_t& node, const doc::document_t& document, vertex_handle_t vertex) const;

    gui::label_slot_t title_label_;
    gui::edit_slot_t name_edit_;
    // A device part may set it in its add_controls (after the base rows) to title the page.
    std::wstring caption_;
};

class node_addressable_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_addressable_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_addressable_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::label_slot_t address_label_;
};

class node_physical_properties_t : public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    // The identifier row, through add_identifier_row.
    void add_own_controls(gui::container_t& container, doc::document_t& document) override;
    // Makes the identifier drop-down and places it with its caption. A page that replaces
    // it with one that makes no drop-down has no identifier transfer.
    virtual void add_identifier_row(gui::container_t& container);
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_physical_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_physical_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t identifier_combo_;
    gui::label_slot_t identifier_label_;
};

class node_plate_properties_t : public virtual node_physical_properties_t {
public:
    using node_physical_properties_t::apply;
    using node_physical_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_plate_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_plate_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t door_open_time_edit_;
    gui::label_slot_t door_open_time_label_;
    gui::combo_slot_t intercom_combo_;

private:
    // "Door open time (s)" (1 to 25) and, where the row exists, "Intercom mode:".
    template <class Direction>
    void transfer_plate(Direction direction, node_plate_t& node, doc::document_t& document);
};

// The identifier drop-down of a device (or of a module that keeps an identifier of its own,
// through get_identifier / set_identifier): the node's own identifier first (selected), then the
// identifier of every unplaced device of the node's type (the video distributors "nuvel",
// "nuvelmulti" and "nuvelmono" count as one type), with its vertex as item data.
void fill_widget_from_node(gui::combo_t* combo, const doc::document_t& document, const node_named_t& node,
                           vertex_handle_t vertex);
// Takes the identifier row into the copy (capitals; a chosen or matching unplaced device is
// removed; a device placed in the plant with that identifier, or an identifier the type
// refuses, is reported and the copy keeps its identifier).
void check_identifier_input(gui::combo_t* combo, doc::document_t& document, node_named_t& copy,
                            vertex_handle_t vertex);

// ---- the page part of a node class --------------------------------------------------------------

template <class Node>
struct properties_of {
    using type = typename Node::properties_t;
};
template <>
struct properties_of<node_named_t> {
    using type = node_named_properties_t;
};
template <>
struct properties_of<node_addressable_t> {
    using type = node_addressable_properties_t;
};
template <>
struct properties_of<node_physical_t> {
    using type = node_physical_properties_t;
};
template <>
struct properties_of<node_plate_t> {
    using type = node_plate_properties_t;
};
template <class Node>
using properties_of_t = typename properties_of<Node>::type;

// The change test of a page: the class's equality; the addressable page also compares the
// address (the named test alone would not).
inline bool page_equal(const node_named_t& a, const node_named_t& b) { return a == b; }
inline bool page_equal(const node_addressable_t& a, const node_addressable_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.address_ == b.address_;
}
template <class Node>
bool page_equal(const Node& a, const Node& b)
{
    return a == b;
}

// The plant types whose pages differ: "GSM block Plant" and "Single plate Tarn plant".
bool is_gsm_plant(const doc::document_t& document);
bool is_single_plate_tarn_plant(const doc::document_t& document);

// The panel a page fills inside the parent window (a child-panel factory of the parent).
gui::widget_factory_t* make_page_panel(gui::widget_factory_t& parent);

// ---- the property dialog of a node class ------------------------------------------------------------

template <class Node>
class property_node_t : public gui::dialog_base_t, public properties_of_t<Node> {
public:
    using part_t = properties_of_t<Node>;

    // A panel inside the parent window; the node is not owned.
    property_node_t(gui::widget_factory_t& parent, Node* node)
        : gui::dialog_base_t(gui::own_window, make_page_panel(parent)), node_(node)
    {
    }

    // Builds the page for the vertex and shows it (a panel: returns at once).
    void show(doc::document_t& document, vertex_handle_t vertex) override
    {
        document_ = &document;
        vertex_ = vertex;
        show_modal();
        // The rows that follow other controls, once more on the shown page.
        this->update_controls();
        after_show();
        shown_values_ = doc::widget_values(container_);
    }

    bool touched() override { return doc::widget_values(container_) != shown_values_; }

    // Loads the rows and the node's values. A part with a `prepare` (node) step runs it
    // before its rows are laid out.
    void build(gui::widget_factory_t&) override
    {
        LZ_ASSERT(document_ != 0);
        if constexpr (requires(part_t& part, Node& node) { part.prepare(node); })
            part_t::prepare(*node_);
        this->add_controls(container_, *document_);
        part_t::show(*node_, *document_, vertex_);
        shown_.reset(node_->clone());
    }

    bool shows(const vertex_data_t& data) const override
    {
        const auto* current = dynamic_cast<const Node*>(&data);
        const auto* shown = dynamic_cast<const Node*>(shown_.get());
        return current == node_ && shown && page_equal(*current, *shown);
    }

    void apply() override
    {
        LZ_ASSERT(document_ != 0);
        doc::details::apply_node_copy(
            *document_, vertex_, *node_,
            [this](vertex_data_t& copy) {
                Node* typed = dynamic_cast<Node*>(&copy);
                LZ_ASSERT(typed != 0);
                part_t::apply(*typed, *document_, vertex_);
            },
            [](const vertex_data_t& copy, const vertex_data_t& node) {
                return page_equal(static_cast<const Node&>(copy), static_cast<const Node&>(node));
            });
    }

    Node* node() const { return node_; }
    doc::document_t* document() const { return document_; }
    vertex_handle_t vertex() const { return vertex_; }

protected:
    // A step after the page is shown (device dialogs may add one). Nothing here.
    virtual void after_show() {}

    Node* node_;
    doc::document_t* document_ = nullptr;
    vertex_handle_t vertex_ = nullptr;
    // The node's values as the page showed them, and its widgets' values then.
    boost::shared_ptr<vertex_data_t> shown_;
    std::vector<std::wstring> shown_values_;
};

// ---- installing pages -------------------------------------------------------------------------------

// Registers the property dialog of each of those classes: a node shows the dialog of the
// most-derived registered class it is, whichever family registered it first. Registering a
// class again changes nothing.
template <class... Nodes>
void register_pages()
{
    (node_pages().add<Nodes>([](node_named_t& node, gui::widget_factory_t& parent) -> doc::property_page_t* {
        return new property_node_t<Nodes>(parent, &dynamic_cast<Nodes&>(node));
    }),
     ...);
}

} // namespace plant
