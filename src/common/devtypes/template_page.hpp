#pragma once
// Template pages: the second page of a named node, beside its property page. It shows the
// node's name, lets the installer choose an interface-designer project archive (a zip
// file), lists the templates the archive holds (its top-level folders, "assets" excepted,
// at most 9), selects one and opens the label set-up for it.
//
// Like a property page, the page edits a copy: choosing a project or a template changes
// only the page's state (the label set-up too); applying writes the page into a clone of the node and replaces
// the node through one undoable update when the clone differs (so the change can be
// undone and marks the document modified). Cancelling the project dialog keeps the
// project chosen before.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "base/assert.hpp"
#include "core/nodes.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/property_page.hpp"
#include "gui/container.hpp"
#include "gui/dialog.hpp"

namespace doc {

// The contract of a template page; both operations do nothing here.
class template_page_t {
public:
    virtual ~template_page_t();
    virtual void show(document_t& document, vertex_handle_t vertex);
    virtual void apply();
};

} // namespace doc

namespace plant {

// Services of later layers the template page calls.
struct template_services_t {
    // The "Setup labels" dialog (modal) for the label text of the node's template. It edits
    // `association`, the page's copy of the node's label associations, which the page's
    // apply commits with the rest of the page.
    lz::hook_t<void(const std::string& label_text, doc::document_t& document, node_named_t& node,
                    label_association_t& association)>
        label_setup;
};

template_services_t& template_services();

// The template page part of a named node.
class node_named_template_t : public virtual doc::template_page_t {
public:
    using doc::template_page_t::apply;
    using doc::template_page_t::show;

    // At most this many templates are offered.
    static constexpr int max_templates = 9;

    node_named_template_t();
    ~node_named_template_t() override;

    // A hook for derived pages. Nothing here.
    virtual void on_layout() {}
    // The rows; the handlers act on the page for `node` in `document`.
    virtual void add_controls(gui::container_t& container, doc::document_t& document, node_named_t& node);

    // node -> widgets; node -> page state.
    void show_template(node_named_t& node, doc::document_t& document, vertex_handle_t vertex);
    // page -> copy; throws "Select one item from the drop-down menu" when the page has a
    // template and the combo has no entry chosen.
    void apply_template(node_named_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // Reads the project archive at the project path: its templates and label files. With
    // reset the label texts are dropped and the combo is refilled with nothing selected.
    void load_project(bool reset);
    // The select button: asks for a project archive; a cancelled dialog keeps the old one.
    void on_select_project();
    // The combo's change: the page's template becomes the chosen one (or none).
    void on_template_changed();
    // The edit button: the label set-up of the page's template, when it has a label text.
    void on_edit_labels();

    // Page state.
    const std::wstring& project_path() const { return project_path_; }
    const std::map<std::string, std::string>& label_texts() const { return label_texts_; }
    int chosen_template() const { return template_; }
    const std::wstring& chosen_template_name() const { return template_name_; }
    const label_association_t& label_association() const { return label_association_; }
    // The template rows (texts), in archive order.
    const std::vector<std::wstring>& template_names() const { return names_; }
    const combo_entry_t* template_table() const { return table_.data(); }

    gui::label_slot_t title_label_;
    gui::edit_slot_t name_edit_;
    gui::button_slot_t select_button_;
    gui::button_slot_t edit_button_;
    // Title override; cleared at each layout.
    std::wstring caption_;
    gui::label_slot_t project_label_;
    gui::combo_slot_t template_combo_;

protected:
    // Rebuilds the {text, value} rows from names_ (ended by a null text).
    void rebuild_table();

    std::map<std::string, std::string> label_texts_;
    std::vector<std::wstring> names_;
    std::vector<combo_entry_t> table_;
    std::wstring project_path_;
    int template_ = -1;
    std::wstring template_name_;
    label_association_t label_association_;
    node_named_t* bound_node_ = nullptr;
    doc::document_t* bound_document_ = nullptr;
};

template <class Node>
struct template_part_of {
    using type = typename Node::template_t;
};
template <>
struct template_part_of<node_named_t> {
    using type = node_named_template_t;
};

// The template dialog of a node class: a panel inside the parent window.
template <class Node>
class template_node_t : public gui::dialog_base_t, public template_part_of<Node>::type {
public:
    using part_t = typename template_part_of<Node>::type;

    template_node_t(gui::widget_factory_t& parent, Node* node)
        : gui::dialog_base_t(gui::own_window, make_page_panel(parent)), node_(node)
    {
    }

    void show(doc::document_t& document, vertex_handle_t vertex) override
    {
        document_ = &document;
        vertex_ = vertex;
        show_modal();
    }

    void build(gui::widget_factory_t&) override
    {
        LZ_ASSERT(document_ != 0);
        this->add_controls(container_, *document_, *node_);
        this->show_template(*node_, *document_, vertex_);
    }

    void apply() override
    {
        LZ_ASSERT(document_ != 0);
        doc::details::apply_node_copy(
            *document_, vertex_, *node_,
            [this](vertex_data_t& copy) {
                Node* typed = dynamic_cast<Node*>(&copy);
                LZ_ASSERT(typed != 0);
                this->apply_template(*typed, *document_, vertex_);
            },
            [](const vertex_data_t& copy, const vertex_data_t& node) {
                return static_cast<const node_named_t&>(static_cast<const Node&>(copy)) ==
                       static_cast<const node_named_t&>(static_cast<const Node&>(node));
            });
    }

    Node* node() const { return node_; }

protected:
    Node* node_;
    doc::document_t* document_ = nullptr;
    vertex_handle_t vertex_ = nullptr;
};

} // namespace plant
