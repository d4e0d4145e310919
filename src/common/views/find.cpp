#include "views/find.hpp"

#include <algorithm>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/nodes.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/combo_handlers.hpp"

namespace gui {

namespace {

const plant::combo_entry_t find_modes[] = {
    {L"Name", find_settings_t::name_e},
    {L"Identifier", find_settings_t::identifier_e},
    {L"Status", find_settings_t::status_e},
    {nullptr, 0},
};

// The sub-tree of the vertex depth first: the vertex itself when `test_self`, then each
// child before the child's own children.
plant::vertex_handle_t search_subtree(const plant::plant_t& plant, const plant::tree_walker_t& walker,
                                      plant::vertex_handle_t vertex, bool test_self,
                                      const std::function<bool(plant::vertex_handle_t)>& matches)
{
    if (test_self && matches(vertex))
        return vertex;
    plant::vertex_list_t children;
    walker.children_of(plant, vertex, children);
    for (plant::vertex_handle_t child : children)
        if (plant::vertex_handle_t found = search_subtree(plant, walker, child, true, matches))
            return found;
    return nullptr;
}

} // namespace

find_settings_t& find_settings()
{
    static find_settings_t settings;
    return settings;
}

void set_find_mode_status() { find_settings().mode = find_settings_t::status_e; }

bool matches_find_settings(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    const find_settings_t& settings = find_settings();
    const plant::vertex_data_t& data = plant.data(vertex);
    switch (settings.mode) {
    case find_settings_t::name_e:
        return data.get_name().find(settings.text) != std::wstring::npos;
    case find_settings_t::identifier_e:
        return data.get_identifier().find(settings.text) != std::wstring::npos;
    case find_settings_t::status_e: {
        auto* physical = dynamic_cast<const plant::node_physical_t*>(&data);
        return physical && physical->edited_;
    }
    default:
        return false;
    }
}

plant::vertex_handle_t find_next_vertex(const plant::plant_t& plant, const plant::tree_walker_t& walker,
                                        const plant::vertex_list_t& top, plant::vertex_handle_t start,
                                        const std::function<bool(plant::vertex_handle_t)>& matches)
{
    if (!start)
        return nullptr;
    // Below the start, then the siblings that follow it, then those of each ancestor.
    if (plant::vertex_handle_t found = search_subtree(plant, walker, start, false, matches))
        return found;
    for (plant::vertex_handle_t vertex = start; vertex;) {
        plant::vertex_handle_t parent = walker.parent_of(plant, vertex);
        plant::vertex_list_t siblings;
        if (parent)
            walker.children_of(plant, parent, siblings);
        else
            siblings = top;
        auto at = std::find(siblings.begin(), siblings.end(), vertex);
        if (at != siblings.end())
            for (++at; at != siblings.end(); ++at)
                if (plant::vertex_handle_t found = search_subtree(plant, walker, *at, true, matches))
                    return found;
        vertex = parent;
    }
    return nullptr;
}

plant::vertex_handle_t find_next_vertex(const plant::plant_t& plant, const plant::tree_walker_t& walker,
                                        const plant::vertex_list_t& top, plant::vertex_handle_t start)
{
    return find_next_vertex(plant, walker, top, start,
                            [&plant](plant::vertex_handle_t vertex) { return matches_find_settings(plant, vertex); });
}

// ---- dialog ----------------------------------------------------------------------------------

dialog_find_t::dialog_find_t(search_function_t search, tree_item_t* current, widget_factory_t* parent)
    : dialog_base_t(parent), search_(std::move(search)), current_(current)
{
}

void dialog_find_t::build(widget_factory_t& factory)
{
    text_ = factory.make_combo(false);
    container_t& c = container();
    find_.caption = translate(L"Find");
    cancel_.caption = translate(L"Cancel");
    c << width(206) << translate(L"Find:") << move_cursor(0, -10) << newline;
    c << text_ << newline;
    c << translate(L"Search in:") << move_cursor(0, -10) << newline;
    c << mode_ << move_cursor(0, 10) << newline;
    c << push_context << size(78, 28) << find_ << gui::mode(2) << cancel_ << newline << pop_context;
    find_->set_callback([this] { on_find(); });
    cancel_->set_callback([this] { end(0); });
    text_->set_focus();
    write_settings(find_settings());
    mode_->set_callback([this] { on_mode_changed(); });
}

void dialog_find_t::write_settings(const find_settings_t& settings)
{
    mode_->clear();
    combo_handler_t(find_modes).fill(mode_.widget, settings.mode);
    text_->clear();
    for (auto text = settings.history.rbegin(); text != settings.history.rend(); ++text)
        text_->append(*text, 0);
    text_->set_text(settings.text);
}

void dialog_find_t::read_settings(find_settings_t& settings)
{
    settings.mode = combo_handler_t(find_modes).get_value(mode_.widget);
    settings.text = text_->get_text();
    if (std::find(settings.history.begin(), settings.history.end(), settings.text) == settings.history.end())
        settings.history.push_back(settings.text);
}

void dialog_find_t::on_mode_changed()
{
    if (combo_handler_t(find_modes).get_value(mode_.widget) == find_settings_t::status_e)
        text_->set_text(translate(L"Not programmed"));
}

void dialog_find_t::on_find()
{
    read_settings(find_settings());
    current_ = current_ ? search_(current_) : nullptr;
    if (!current_)
        msg_box_t(mb_ok_e) << translate(L"No more matches");
}

} // namespace gui
