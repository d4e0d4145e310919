#include "panels/code_list_editors.hpp"

#include <algorithm>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "devtypes/validation.hpp"

namespace plant {

namespace {

// The column titles, by column.
const wchar_t* const code_list_column_titles[] = {L"Text", L"Prefix code"};
constexpr int code_list_initial_rows = 8;
constexpr int code_list_column_width = 117;

const code_list_form_t code_prefixes_form{
    L"Edit code prefixes and corresponding numeric code", 2, {{1, 8, doc::char_upper_e}, {1, 8, doc::char_digits_e}}};
const code_list_form_t code_alpha_strings_form{L"Edit alphanumeric strings", 1, {{1, 7, doc::char_upper_e}, {0, 0, 0}}};

} // namespace

code_list_editor_t::code_list_editor_t(gui::widget_factory_t* parent, const text_pair_list_t& list,
                                       const code_list_form_t& form)
    : gui::dialog_base_t(parent, 1), form_(form), list_(&list)
{
}

code_list_editor_t::~code_list_editor_t() = default;

void code_list_editor_t::build(gui::widget_factory_t& factory)
{
    if (!grid_.widget)
        grid_.widget = factory.make_grid(code_list_initial_rows, form_.columns);
    factory.set_close_handler([] { return false; });
    add_controls(container());
    fill_grid(*list_);
}

void code_list_editor_t::add_controls(gui::container_t& container)
{
    ok_.caption = translate(L"Ok");
    add_.caption = translate(L"Add");
    remove_.caption = translate(L"Remove");
    cancel_.caption = translate(L"Cancel");
    container << gui::push_context << gui::width(342) << translate(form_.title) << gui::pop_context << gui::newline;
    container << gui::push_context << gui::size(342, 260) << static_cast<gui::object_t*>(grid_.widget)
              << gui::pop_context << gui::newline;
    container << gui::push_context << gui::size(78, 28) << ok_ << add_ << remove_ << cancel_
              << gui::pop_context << gui::newline;
    cancel_->set_callback([this] { end(0); });
    add_->set_callback([this] { on_add(); });
    remove_->set_callback([this] { on_remove(); });
    ok_->set_callback([this] { on_ok(); });
    for (int column = 0; column < form_.columns; ++column)
        grid_->set_column(translate(code_list_column_titles[column]), column, code_list_column_width, 0);
    grid_->set_cell_select_callback([this](int row, int) { selected_row_ = static_cast<unsigned>(std::max(row, 0)); });
}

void code_list_editor_t::fill_grid(const text_pair_list_t& list)
{
    const int entries = static_cast<int>(list.size());
    const int rows = grid_->get_row_count();
    if (rows < entries)
        grid_->insert_rows(rows, entries - rows);
    for (int i = 0; i < entries; ++i) {
        grid_->set_cell_text(list[i].first, i, 0);
        if (form_.columns > 1)
            grid_->set_cell_text(list[i].second, i, 1);
    }
}

void code_list_editor_t::on_add() { grid_->insert_rows(grid_->get_row_count(), 1); }

void code_list_editor_t::on_remove()
{
    const int rows = grid_->get_row_count();
    if (rows <= 0)
        return;
    const int row = std::min(static_cast<int>(selected_row_), rows - 1);
    grid_->delete_row(row);
}

void code_list_editor_t::on_ok()
{
    const int rows = grid_->get_row_count();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < form_.columns; ++column) {
            const code_list_form_t::column_check_t& check = form_.checks[column];
            const doc::char_validator_t validator{{check.min_length, check.max_length}, check.mode};
            const std::wstring error = validator(grid_->get_cell_text(row, column));
            if (error.empty())
                continue;
            const std::wstring text = format_t(translate(L"Error in row %1, column %2:\n%3")) % (row + 1) %
                                      translate(code_list_column_titles[column]) % error;
            msg_box_t(mb_ok_e) << text;
            return;
        }
    }
    end(1);
}

void code_list_editor_t::read_grid(text_pair_list_t& out)
{
    out.clear();
    const int rows = grid_->get_row_count();
    for (int row = 0; row < rows; ++row) {
        const std::wstring text = grid_->get_cell_text(row, 0);
        const std::wstring code = form_.columns > 1 ? grid_->get_cell_text(row, 1) : std::wstring();
        if (text.empty() || (form_.columns > 1 && code.empty()))
            continue;
        out.emplace_back(text, code);
    }
}

dialog_code_prefixes_t::dialog_code_prefixes_t(gui::widget_factory_t* parent, const text_pair_list_t& list)
    : code_list_editor_t(parent, list, code_prefixes_form)
{
}

dialog_code_alpha_strings_t::dialog_code_alpha_strings_t(gui::widget_factory_t* parent, const text_pair_list_t& list)
    : code_list_editor_t(parent, list, code_alpha_strings_form)
{
}

} // namespace plant
