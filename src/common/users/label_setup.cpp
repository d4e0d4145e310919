#include "users/label_setup.hpp"

#include <sstream>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/template_page.hpp"

namespace plant {

std::vector<std::string> json_string_list(const boost::property_tree::ptree& tree, const std::string& key)
{
    std::vector<std::string> list;
    for (const auto& child : tree.get_child(boost::property_tree::ptree::path_type(key, '.')))
        list.push_back(child.second.data());
    return list;
}

void collect_addressable_vertices(const plant_t& plant, std::vector<vertex_handle_t>& vertices)
{
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (dynamic_cast<const node_addressable_t*>(&plant.data(vertex)))
            vertices.push_back(vertex);
    });
}

void collect_addressable_nodes(const plant_t& plant, std::vector<node_addressable_t*>& nodes)
{
    std::vector<vertex_handle_t> vertices;
    collect_addressable_vertices(plant, vertices);
    for (vertex_handle_t vertex : vertices)
        nodes.push_back(dynamic_cast<node_addressable_t*>(&plant.data(vertex)));
}

std::vector<std::string> read_labels(const std::string& labels_text)
{
    std::istringstream in(labels_text);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return json_string_list(tree, "labels");
}

dialog_label_configutration_t::dialog_label_configutration_t(std::string labels_text, label_association_t& association,
                                                             doc::document_t& document)
    : gui::dialog_base_t(nullptr, 1), labels_text_(std::move(labels_text)), document_(document),
      association_(association)
{
}

dialog_label_configutration_t::~dialog_label_configutration_t() = default;

void dialog_label_configutration_t::build(gui::widget_factory_t&)
{
    gui::container_t& c = container_;
    c << translate(L"Setup labels") << gui::newline;
    vertices_.clear();
    collect_addressable_vertices(document_.plant_, vertices_);
    const std::vector<std::string> labels = read_labels(labels_text_);
    for (const std::string& label : labels) {
        auto combo = std::make_unique<gui::combo_slot_t>();
        combo->widget = factory().make_combo(true);
        for (std::size_t k = 0; k < vertices_.size(); ++k)
            combo->widget->append(document_.plant_.data(vertices_[k]).get_name(), static_cast<int>(k));
        c << from_utf8(label) << std::wstring(L":") << *combo << gui::newline;
        labels_.push_back(label);
        combos_.push_back(std::move(combo));
    }
    // Preselection only reads the association: an id that names no listed node selects nothing.
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        auto found = association_.find(labels_[i]);
        if (found == association_.end())
            continue;
        for (std::size_t k = 0; k < vertices_.size(); ++k)
            if (document_.plant_.get_vertex_id(vertices_[k]) == found->second)
                (*combos_[i])->select(static_cast<int>(k));
    }
    ok_.caption = translate(L"Ok");
    cancel_.caption = translate(L"Cancel");
    c << gui::newline << gui::push_context << gui::size(78, 28) << ok_ << gui::mode(2) << cancel_ << gui::pop_context
      << gui::newline;
    ok_->set_callback([this] { on_ok(); });
    cancel_->set_callback([this] { end(0); });
}

void dialog_label_configutration_t::on_ok()
{
    association_.clear();
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const int k = (*combos_[i])->get_selected_index();
        if (k < 0 || static_cast<std::size_t>(k) >= vertices_.size())
            continue;
        // emplace keeps an earlier row's entry for a duplicated label.
        association_.emplace(labels_[i], document_.plant_.get_vertex_id(vertices_[static_cast<std::size_t>(k)]));
    }
    end(1);
}

void setup_labels(const std::string& labels_text, doc::document_t& document, label_association_t& association)
{
    // Read first, so that an unreadable text shows no dialog.
    try {
        read_labels(labels_text);
    } catch (const boost::property_tree::ptree_error& e) {
        msg_box_t(mb_ok_e) << from_utf8(e.what());
        return;
    }
    dialog_label_configutration_t dialog(labels_text, association, document);
    dialog.show_modal();
}

void install_label_setup()
{
    template_services().label_setup = [](const std::string& labels_text, doc::document_t& document, node_named_t&,
                                         label_association_t& association) {
        setup_labels(labels_text, document, association);
    };
}

} // namespace plant
