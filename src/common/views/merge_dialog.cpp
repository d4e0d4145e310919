#include "views/merge_dialog.hpp"

#include "base/text.hpp"
#include "core/plant.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/dialog_general.hpp"

namespace plant {

void show_merge_dialog(std::shared_ptr<merge_hand_off_t> hand_off, merge_output_t& output)
{
    {
        gui::dialog_merge_users_t dialog(gui::dialog_parent(), hand_off, output);
        dialog.show_modal();
    }
    hand_off.reset();
}

} // namespace plant

namespace gui {

namespace {

constexpr unsigned accepted_colour = 0xE0FFE0;
constexpr unsigned dropped_colour = 0xFFE0E0;
constexpr unsigned unchanged_colour = 0xFFFFE0;
// Pixels between the buttons of the column between the lists.
constexpr int button_gap = 10;

} // namespace

dialog_merge_users_t::dialog_merge_users_t(widget_factory_t* parent, std::shared_ptr<plant::merge_hand_off_t> hand_off,
                                           plant::merge_output_t& output)
    : dialog_base_t(parent), hand_off_(std::move(hand_off)), output_(output)
{
}

dialog_merge_users_t::~dialog_merge_users_t() { hand_off_.reset(); }

unsigned dialog_merge_users_t::line_colour(resolve_e resolve, bool web_side)
{
    switch (resolve) {
    case plant::cv_user_conflict_t::tool_e:
        return web_side ? dropped_colour : accepted_colour;
    case plant::cv_user_conflict_t::web_e:
        return web_side ? accepted_colour : dropped_colour;
    case plant::cv_user_conflict_t::unchanged_e:
        break;
    }
    return unchanged_colour;
}

void dialog_merge_users_t::build(widget_factory_t& factory)
{
    groups_.clear();
    if (output_.plant_) {
        const plant::plant_t& plant = *output_.plant_;
        plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
            if (const auto* group = dynamic_cast<const plant::node_user_marlo_t*>(&plant.data(vertex)))
                groups_[group->get_address()] = group_t{vertex, group};
        });
    }
    invoker_.attach(factory);
    tool_list_ = factory.make_list();
    web_list_ = factory.make_list();

    line_tool_.caption = translate(L"->");
    line_web_.caption = translate(L"<-");
    all_web_.caption = translate(L"<=");
    all_tool_.caption = translate(L"=>");
    line_keep_.caption = translate(L"==");
    done_.caption = translate(L"Done");

    container_t& c = container();
    c << push_context << size(432, 39)
      << (std::wstring(translate(L"There is a difference between the tool and web version of users.")) + L"\n" +
          translate(L"Here you can choose which version to use"))
      << newline;
    c << (std::wstring(translate(L"Yellow lines are left unchanged, green are the accepted ones.")) + L"\n" +
          translate(L"Use the buttons to select tool or web version of each line"))
      << newline;
    c << size(216, 26) << translate(L"Tool version:") << move_cursor(40, 0) << translate(L"Web version:") << newline;
    c << size(216, 345) << tool_list_ << push_context << size(40, 28) << all_tool_ << pop_context << web_list_
      << newline;
    c << size(78, 28) << mode(1) << done_ << newline << line_web_ << line_tool_ << all_web_ << line_keep_ << newline
      << pop_context;

    line_tool_->set_callback([this] { resolve_line(plant::cv_user_conflict_t::tool_e); });
    line_web_->set_callback([this] { resolve_line(plant::cv_user_conflict_t::web_e); });
    line_keep_->set_callback([this] { resolve_line(plant::cv_user_conflict_t::unchanged_e); });
    all_tool_->set_callback([this] { resolve_all(plant::cv_user_conflict_t::tool_e); });
    all_web_->set_callback([this] { resolve_all(plant::cv_user_conflict_t::web_e); });
    done_->set_callback([this] { end(1); });
    line_web_->set_tooltip(translate(L"Transfer web value into tool"));

    fill_list(tool_list_, false);
    fill_list(web_list_, true);
    tool_list_->set_item_callback([this](unsigned row) { on_select(web_list_, static_cast<int>(row)); });
    web_list_->set_item_callback([this](unsigned row) { on_select(tool_list_, static_cast<int>(row)); });
    invoker_.post([this] { arrange_buttons(); });
}

void dialog_merge_users_t::fill_list(list_t* list, bool web_side)
{
    list->add_column(translate(L"Name:"), 106);
    list->add_column(translate(L"Group:"), 106);
    for (std::size_t i = 0; i < output_.conflicts_.size(); ++i) {
        plant::cv_user_conflict_t& conflict = output_.conflicts_[i];
        const plant::node_entry_t& entry = web_side ? conflict.web.entry : conflict.tool.entry;
        std::wstring group_text;
        const auto group = groups_.find(entry.bus_address_);
        if (group != groups_.end()) {
            group_text = group->second.node->get_name();
            if (web_side && !conflict.web.vertex)
                conflict.web.vertex = group->second.vertex;
        } else {
            group_text = std::wstring(translate(L"Unknown")) + L" " + format_number(entry.bus_address_, 16);
        }
        list->add_row({entry.user_name_, group_text}, static_cast<int>(i));
        list->set_row_colour(static_cast<int>(i), line_colour(conflict.resolve, web_side));
    }
}

void dialog_merge_users_t::paint_line(std::size_t line)
{
    const resolve_e resolve = output_.conflicts_[line].resolve;
    tool_list_->set_row_colour(static_cast<int>(line), line_colour(resolve, false));
    web_list_->set_row_colour(static_cast<int>(line), line_colour(resolve, true));
}

void dialog_merge_users_t::select_line(std::size_t line)
{
    current_ = line;
    tool_list_->select(static_cast<int>(line));
    web_list_->select(static_cast<int>(line));
}

void dialog_merge_users_t::resolve_line(resolve_e resolve)
{
    if (current_ >= output_.conflicts_.size())
        return;
    output_.conflicts_[current_].resolve = resolve;
    paint_line(current_);
    if (current_ + 1 < output_.conflicts_.size())
        select_line(current_ + 1);
}

void dialog_merge_users_t::resolve_all(resolve_e resolve)
{
    for (std::size_t i = 0; i < output_.conflicts_.size(); ++i) {
        output_.conflicts_[i].resolve = resolve;
        paint_line(i);
    }
}

void dialog_merge_users_t::on_select(list_t* other, int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= output_.conflicts_.size() ||
        static_cast<std::size_t>(row) == current_)
        return;
    current_ = static_cast<std::size_t>(row);
    other->select(row);
}

void dialog_merge_users_t::arrange_buttons()
{
    geo::rect_t<int> r = all_tool_->get_rect();
    for (button_t* button : {all_tool_.widget, line_tool_.widget, line_keep_.widget, line_web_.widget, all_web_.widget}) {
        r.y += r.height + button_gap;
        button->set_rect(r);
    }
    if (!output_.conflicts_.empty())
        select_line(0);
}

} // namespace gui
