#pragma once
// The label set-up of a template page: which addressable device of the plant each label of
// the node's template stands for.
//
// A template's labels file is a JSON text whose member "labels" lists the labels (read with
// Boost.PropertyTree's JSON reader, so labels are the bytes of the JSON strings). The dialog
// shows one row per label, in file order, each with a read-only list of the plant's
// addressable nodes; "Ok" rewrites the association from the rows (a duplicated label keeps
// the first row's choice, a row without a choice stores nothing), "Cancel" leaves it.
//
// The association edited is the template page's copy (label -> vertex id); the page's apply
// commits it with the rest of the page as one undoable update. A labels text that cannot be
// read, or that has no "labels", is reported in a message box and changes nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

#include "core/nodes.hpp"
#include "gui/dialog.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// The values of the children of the node at `key` (a path with "." as separator), in
// order, each as its text (an object or array child gives the empty text). A missing path
// throws boost::property_tree::ptree_bad_path.
std::vector<std::string> json_string_list(const boost::property_tree::ptree& tree, const std::string& key);

// Appends every addressable node of the plant, in vertex order.
void collect_addressable_nodes(const plant_t& plant, std::vector<node_addressable_t*>& nodes);
// The same as vertices.
void collect_addressable_vertices(const plant_t& plant, std::vector<vertex_handle_t>& vertices);

// The labels of a labels file text. Throws boost::property_tree::ptree_error (the JSON
// reader's error, or a missing "labels").
std::vector<std::string> read_labels(const std::string& labels_text);

class dialog_label_configutration_t : public gui::dialog_base_t {
public:
    // A top-level dialog; `association` (the page's copy) and `document` outlive it.
    dialog_label_configutration_t(std::string labels_text, label_association_t& association,
                                  doc::document_t& document);
    ~dialog_label_configutration_t() override;

    // Throws what read_labels throws, before any row is made.
    void build(gui::widget_factory_t& factory) override;
    // "Ok": rewrites the association from the rows, then ends with 1.
    void on_ok();

    const std::vector<std::string>& labels() const { return labels_; }

private:
    std::string labels_text_;
    std::vector<std::unique_ptr<gui::combo_slot_t>> combos_;
    std::vector<std::string> labels_;
    // The vertices of the combos' entries (entry k of every row is vertex k).
    std::vector<vertex_handle_t> vertices_;
    gui::button_slot_t ok_;
    gui::button_slot_t cancel_;
    doc::document_t& document_;
    label_association_t& association_;
};

// The "Edit" button of a template page: the dialog for that labels text over the page's
// association; an unreadable text gives a message box with the reader's error.
void setup_labels(const std::string& labels_text, doc::document_t& document, label_association_t& association);

// Installs setup_labels as the template pages' label set-up.
void install_label_setup();

} // namespace plant
