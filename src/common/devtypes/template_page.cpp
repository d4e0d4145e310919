#include "devtypes/template_page.hpp"

#include <sstream>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

namespace doc {

template_page_t::~template_page_t() = default;
void template_page_t::show(document_t&, vertex_handle_t) {}
void template_page_t::apply() {}

} // namespace doc

namespace plant {

namespace {

// The parts of an archive name between the "/" separators (two adjacent separators give
// an empty part; a trailing one an empty last part).
std::vector<std::string> split_entry_name(const std::string& name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            parts.push_back(name.substr(start));
            return parts;
        }
        parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
}

} // namespace

template_services_t& template_services()
{
    static template_services_t services;
    return services;
}

node_named_template_t::node_named_template_t() { rebuild_table(); }
node_named_template_t::~node_named_template_t() = default;

void node_named_template_t::rebuild_table()
{
    table_.clear();
    for (std::size_t i = 0; i < names_.size(); ++i)
        table_.push_back(combo_entry_t{names_[i].c_str(), static_cast<int>(i)});
    table_.push_back(combo_entry_t{nullptr, 0});
}

void node_named_template_t::add_controls(gui::container_t& container, doc::document_t& document, node_named_t& node)
{
    bound_node_ = &node;
    bound_document_ = &document;
    caption_.clear();
    select_button_.caption = translate(L"Select");
    edit_button_.caption = translate(L"Edit");
    container << gui::width(288) << title_label_ << gui::newline;
    container << gui::width(192) << translate(L"Name") << name_edit_ << gui::newline;
    container << translate(L"Select project") << gui::push_context << gui::size(78, 28) << select_button_
              << gui::newline << gui::pop_context;
    container << gui::push_context << gui::size(432, 26) << project_label_ << gui::newline << gui::pop_context;
    container << translate(L"Template selected") << template_combo_ << gui::newline;
    container << translate(L"Setup labels") << gui::push_context << gui::size(78, 28) << edit_button_
              << gui::newline << gui::pop_context;
    on_layout();
    name_edit_->enable(false);
    project_label_->set_tooltip(node.file_template_);
    select_button_->set_callback([this] { on_select_project(); });
    edit_button_->set_callback([this] { on_edit_labels(); });
    template_combo_->set_callback([this] { on_template_changed(); });
}

void node_named_template_t::show_template(node_named_t& node, doc::document_t&, vertex_handle_t)
{
    if (name_edit_.widget)
        name_edit_->set_text(node.name_);
    if (select_button_.widget)
        select_button_->enable(node.get_type_name() != L"kestro_7_ip_slave");
    if (title_label_.widget) {
        std::wstring head = caption_;
        if (head.empty()) {
            doc::device_type_info_t* type = node.get_device_type_info();
            head = type ? type->get_display_name() : node.get_name();
        }
        title_label_->set_text(head + L" " + translate(L"template setup"));
    }
    label_texts_ = node.label_file_as_json_;
    template_ = node.template_;
    template_name_ = node.template_name;
    label_association_ = node.label_node_association_;
    project_path_ = node.file_template_;
    if (project_label_.widget)
        project_label_->set_text(project_path_);
    load_project(false);
    if (template_combo_.widget)
        gui::combo_handler_t(table_.data()).fill(template_combo_.widget, node.template_);
}

void node_named_template_t::apply_template(node_named_t& copy, doc::document_t&, vertex_handle_t)
{
    if (name_edit_.widget)
        copy.name_ = name_edit_->get_text();
    copy.template_ = template_;
    copy.template_name = template_name_;
    if (template_ != -1 && template_combo_.widget)
        copy.template_ = gui::combo_handler_t(table_.data()).get_value(template_combo_.widget);
    copy.label_file_as_json_ = label_texts_;
    copy.label_node_association_ = label_association_;
    copy.file_template_ = project_path_;
}

void node_named_template_t::load_project(bool reset)
{
    if (project_path_.empty())
        return;
    if (project_label_.widget)
        project_label_->set_text(project_path_);
    vfs::zip_reader_t reader;
    const bool opened = reader.open(to_utf8(project_path_));
    names_.clear();
    if (opened) {
        for (const std::string& folder : reader.folders()) {
            if (static_cast<int>(names_.size()) >= max_templates)
                break;
            const std::vector<std::string> parts = split_entry_name(folder);
            if (parts.size() == 2 && parts[0] != "assets" && parts[1].empty())
                names_.push_back(from_utf8(parts[0]));
        }
    }
    rebuild_table();
    if (template_combo_.widget)
        template_combo_->clear();
    if (reset) {
        label_texts_.clear();
        if (template_combo_.widget)
            gui::combo_handler_t(table_.data()).fill(template_combo_.widget, -1);
    }
    if (!opened)
        return;
    for (const std::string& entry : reader.entries()) {
        if (entry.find("labels") == std::string::npos)
            continue;
        const std::string key = split_entry_name(entry).front();
        if (label_texts_.count(key))
            continue;
        std::ostringstream bytes;
        if (!reader.select(entry))
            continue;
        const bool read = reader.extract(bytes);
        reader.close_current();
        if (read)
            label_texts_.emplace(key, bytes.str());
    }
}

void node_named_template_t::on_select_project()
{
    const std::wstring filter = vfs::make_file_filter(translate(L"Panelsmith files"), L".zip", true);
    const std::wstring chosen = vfs::choose_file(true, filter, std::wstring());
    if (chosen.empty())
        return;
    project_path_ = chosen;
    load_project(true);
}

void node_named_template_t::on_template_changed()
{
    int index = -1;
    if (template_combo_.widget)
        index = template_combo_->get_selected_index();
    if (index < 0 || index >= static_cast<int>(names_.size())) {
        template_ = -1;
        template_name_.clear();
    } else {
        template_ = index;
        template_name_ = names_[static_cast<std::size_t>(index)];
    }
    if (project_label_.widget && bound_node_)
        project_label_->set_tooltip(bound_node_->file_template_);
}

void node_named_template_t::on_edit_labels()
{
    if (template_name_.empty() || !bound_node_ || !bound_document_)
        return;
    auto found = label_texts_.find(to_utf8(template_name_));
    if (found == label_texts_.end())
        return;
    template_services().label_setup(found->second, *bound_document_, *bound_node_, label_association_);
}

} // namespace plant
