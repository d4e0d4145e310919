#include "gui/headless_factory.hpp"

#include <algorithm>
#include <utility>

#include "base/assert.hpp"
#include "base/msg_box.hpp"
#include "gui/dialog.hpp"
#include "gui/formatter.hpp"

namespace gui::headless {

namespace {

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return out;
}

std::wstring rect_text(const geo::rect_t<int>& r)
{
    return L"(" + std::to_wstring(r.x) + L", " + std::to_wstring(r.y) + L", " + std::to_wstring(r.width) + L" x " +
           std::to_wstring(r.height) + L")";
}

template <class F>
F& cast_or_throw(object_t* widget, const char* what)
{
    auto* fake = dynamic_cast<F*>(widget);
    if (!fake)
        throw not_found_t(std::string("not a headless ") + what);
    return *fake;
}

} // namespace

const wchar_t* kind_name(widget_kind_e kind)
{
    switch (kind) {
    case widget_kind_e::label_e: return L"label";
    case widget_kind_e::edit_e: return L"edit";
    case widget_kind_e::text_e: return L"text";
    case widget_kind_e::memo_e: return L"memo";
    case widget_kind_e::button_e: return L"button";
    case widget_kind_e::checkbox_e: return L"checkbox";
    case widget_kind_e::combo_e: return L"combo";
    case widget_kind_e::list_e: return L"list";
    case widget_kind_e::grid_e: return L"grid";
    case widget_kind_e::line_e: return L"line";
    case widget_kind_e::bitmap_e: return L"bitmap";
    case widget_kind_e::progress_e: return L"progress";
    case widget_kind_e::tree_e: return L"tree";
    case widget_kind_e::timer_e: return L"timer";
    case widget_kind_e::menu_e: return L"menu";
    }
    return L"?";
}

const wchar_t* kind_name(window_kind_e kind)
{
    switch (kind) {
    case window_kind_e::modal_dialog_e: return L"modal dialog";
    case window_kind_e::modeless_dialog_e: return L"modeless dialog";
    case window_kind_e::frame_e: return L"frame";
    case window_kind_e::panel_e: return L"panel";
    case window_kind_e::splitter_e: return L"splitter";
    case window_kind_e::notebook_e: return L"notebook";
    }
    return L"?";
}

// ---- fake_widget_t -------------------------------------------------------------------------

fake_widget_t::fake_widget_t(window_t* owner, widget_kind_e kind, object_t* self)
    : owner_(owner), kind_(kind), object_(self)
{
    if (owner_)
        owner_->widgets_.push_back(this);
}

fake_widget_t::~fake_widget_t()
{
    if (owner_)
        owner_->forget(this);
}

std::wstring fake_widget_t::text()
{
    auto* a = query<aspect_text_t>(object_);
    return a ? a->get_text() : std::wstring();
}

geo::rect_t<int> fake_widget_t::rect()
{
    auto* a = query<aspect_position_t>(object_);
    return a ? a->get_rect() : geo::rect_t<int>();
}

bool fake_widget_t::visible()
{
    auto* a = query<aspect_visible_t>(object_);
    return a ? a->is_visible() : true;
}

bool fake_widget_t::enabled()
{
    auto* a = query<aspect_visible_t>(object_);
    return a ? a->is_enabled() : true;
}

bool fake_widget_t::has_focus() const { return owner_ && owner_->focused_ == this; }

std::wstring fake_widget_t::describe()
{
    std::wstring line = kind_name(kind_);
    if (query<aspect_text_t>(object_))
        line += L" '" + text() + L"'";
    if (query<aspect_position_t>(object_))
        line += L" " + rect_text(rect());
    if (!visible())
        line += L" hidden";
    if (!enabled())
        line += L" disabled";
    return line;
}

void fake_focus_t::set_focus()
{
    if (auto* widget = dynamic_cast<fake_widget_t*>(this))
        if (widget->owner_)
            widget->owner_->focused_ = widget;
}

// ---- widgets -------------------------------------------------------------------------------

fake_label_t::fake_label_t(window_t* owner, const std::wstring& text)
    : fake_widget_t(owner, widget_kind_e::label_e, this)
{
    text_ = text;
}

fake_button_t::fake_button_t(window_t* owner, const std::wstring& caption, callback_t on_click)
    : fake_widget_t(owner, widget_kind_e::button_e, this)
{
    text_ = caption;
    callback_ = std::move(on_click);
}

bool fake_button_t::click()
{
    if (!visible_ || !enabled_)
        return false;
    invoke_callback(callback_t(callback_));
    return true;
}

fake_checkbox_widget_t::fake_checkbox_widget_t(window_t* owner, const std::wstring& caption, callback_t on_change)
    : fake_widget_t(owner, widget_kind_e::checkbox_e, this)
{
    text_ = caption;
    callback_ = std::move(on_change);
}

bool fake_checkbox_widget_t::toggle()
{
    if (!visible_ || !enabled_)
        return false;
    checked_ = !checked_;
    invoke_callback(callback_t(callback_));
    return true;
}

bool fake_checkbox_widget_t::set_by_user(bool checked)
{
    if (checked == checked_)
        return visible_ && enabled_;
    return toggle();
}

fake_edit_t::fake_edit_t(window_t* owner, widget_kind_e kind, bool password)
    : fake_widget_t(owner, kind, this), password_(password)
{
    appendable_ = kind == widget_kind_e::memo_e;
    // Only the memo has an event of its own (Enter); other edits drop their callback.
    accepts_callback_ = kind == widget_kind_e::memo_e;
}

bool fake_edit_t::type(const std::wstring& text)
{
    if (!visible_ || !enabled_)
        return false;
    text_ = text;
    return true;
}

bool fake_edit_t::press_enter()
{
    if (!visible_ || !enabled_ || kind() != widget_kind_e::memo_e)
        return false;
    invoke_callback(callback_t(callback_));
    return true;
}

fake_combo_t::fake_combo_t(window_t* owner, bool read_only)
    : fake_widget_t(owner, widget_kind_e::combo_e, this), read_only_(read_only)
{
}

std::wstring fake_combo_t::get_text()
{
    if (selected_ >= 0 && selected_ < static_cast<int>(entries_.size()))
        return entries_[static_cast<std::size_t>(selected_)].text;
    return typed_;
}

void fake_combo_t::set_text(const std::wstring& text)
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].text == text) {
            selected_ = static_cast<int>(i);
            typed_ = text;
            return;
        }
    }
    if (read_only_)
        return;
    selected_ = -1;
    typed_ = text;
}

int fake_combo_t::get_selected_index()
{
    if (selected_ >= 0)
        return selected_;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].text == typed_)
            return static_cast<int>(i);
    return -1;
}

void* fake_combo_t::get_selected_data()
{
    if (selected_ >= 0 && selected_ < static_cast<int>(entries_.size()))
        return entries_[static_cast<std::size_t>(selected_)].data;
    return nullptr;
}

void fake_combo_t::clear()
{
    entries_.clear();
    selected_ = -1;
    typed_.clear();
}

void fake_combo_t::select(int index)
{
    if (index >= 0 && index < static_cast<int>(entries_.size())) {
        selected_ = index;
        typed_ = entries_[static_cast<std::size_t>(index)].text;
    } else {
        // A read-only combo without a selection shows no text, as the toolkit's does.
        selected_ = -1;
        if (read_only_)
            typed_.clear();
    }
}

void fake_combo_t::select_data(void* data)
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].data == data) {
            select(static_cast<int>(i));
            return;
        }
    }
}

void fake_combo_t::append(const std::wstring& text, int value)
{
    entries_.push_back(textlist_item_t{text, reinterpret_cast<void*>(static_cast<std::intptr_t>(value))});
}

void fake_combo_t::set_items(const std::vector<textlist_item_t>& items)
{
    entries_ = items;
    selected_ = -1;
}

bool fake_combo_t::pick(int index)
{
    if (!visible_ || !enabled_ || index < 0 || index >= static_cast<int>(entries_.size()))
        return false;
    select(index);
    invoke_callback(callback_t(callback_));
    return true;
}

bool fake_combo_t::pick(const std::wstring& text)
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].text == text)
            return pick(static_cast<int>(i));
    return false;
}

bool fake_combo_t::type(const std::wstring& text)
{
    if (read_only_ || !visible_ || !enabled_)
        return false;
    selected_ = -1;
    typed_ = text;
    return true;
}

std::vector<std::wstring> fake_combo_t::entry_texts() const
{
    std::vector<std::wstring> texts;
    for (const auto& entry : entries_)
        texts.push_back(entry.text);
    return texts;
}

fake_list_t::fake_list_t(window_t* owner) : fake_widget_t(owner, widget_kind_e::list_e, this) {}

std::wstring fake_list_t::get_item_text(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return std::wstring();
    const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
    if (column < 0 || column >= static_cast<int>(cells.size()))
        return std::wstring();
    return cells[static_cast<std::size_t>(column)];
}

geo::rect_t<int> fake_list_t::get_item_rect(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= static_cast<int>(columns_.size()))
        return geo::rect_t<int>();
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += columns_[static_cast<std::size_t>(c)].width;
    const int row_height = 20;
    return geo::rect_t<int>(x, row * row_height, columns_[static_cast<std::size_t>(column)].width, row_height);
}

void fake_list_t::clear()
{
    rows_.clear();
    selected_ = -1;
}

void fake_list_t::select(int row)
{
    selected_ = (row >= 0 && row < static_cast<int>(rows_.size())) ? row : -1;
}

void fake_list_t::set_row_colour(int row, unsigned colour)
{
    if (row >= 0 && row < static_cast<int>(rows_.size()))
        rows_[static_cast<std::size_t>(row)].colour = colour;
}

void fake_list_t::add_column(const std::wstring& title, int width) { columns_.push_back(column_t{title, width}); }

// Like the toolkit list: no cells, no row.
void fake_list_t::add_row(const std::vector<std::wstring>& cells, int data)
{
    if (cells.empty())
        return;
    row_t row;
    row.cells = cells;
    row.data = data;
    rows_.push_back(std::move(row));
}

void fake_list_t::set_item_text(const std::wstring& text, int row, int column)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0)
        return;
    auto& cells = rows_[static_cast<std::size_t>(row)].cells;
    if (static_cast<std::size_t>(column) >= cells.size())
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
}

void fake_list_t::set_item_image_index(unsigned int item, int index)
{
    if (index == -1 || item >= rows_.size())
        return;
    rows_[item].image = index;
}

void fake_list_t::set_item_image(unsigned int item, const std::wstring& name)
{
    if (!image_list_ || item >= rows_.size())
        return;
    rows_[item].image_name = name;
}

bool fake_list_t::pick_row(int row)
{
    if (!visible_ || !enabled_ || row < 0 || row >= static_cast<int>(rows_.size()))
        return false;
    selected_ = row;
    const auto item = static_cast<unsigned int>(row);
    invoke_callback([this, item] { fire_item(item); });
    return true;
}

fake_grid_t::fake_grid_t(window_t* owner, int rows, int columns)
    : fake_widget_t(owner, widget_kind_e::grid_e, this), columns_(std::max(columns, 0))
{
    cells_.assign(static_cast<std::size_t>(std::max(rows, 0)),
                  std::vector<std::wstring>(static_cast<std::size_t>(columns_)));
}

bool fake_grid_t::has_cell(int row, int column)
{
    return row >= 0 && row < get_row_count() && column >= 0 && column < columns_;
}

void fake_grid_t::select(int row, int column)
{
    if (has_cell(row, column))
        selected_ = {row, column};
}

void fake_grid_t::on_cell_selected(int row, int column)
{
    if (!on_select_)
        return;
    const std::function<void(int, int)> keep = on_select_;
    invoke_callback([&keep, row, column] { keep(row, column); });
}

bool fake_grid_t::pick_cell(int row, int column)
{
    if (!visible_ || !enabled_ || !has_cell(row, column))
        return false;
    selected_ = {row, column};
    on_cell_selected(row, column);
    return true;
}

std::wstring fake_grid_t::get_cell_text(int row, int column)
{
    if (!has_cell(row, column))
        return std::wstring();
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Like the toolkit grid: only formats 1 (number) and 2 (float) change the column's format;
// a column the grid does not have is ignored.
void fake_grid_t::set_column(const std::wstring& label, int column, int width, int format)
{
    if (column < 0 || column >= columns_)
        return;
    column_t& spec = column_specs_[column];
    spec.label = label;
    spec.width = width;
    if (format == 1 || format == 2)
        spec.format = format;
}

void fake_grid_t::insert_rows(int position, int count)
{
    if (count <= 0)
        return;
    position = std::clamp(position, 0, get_row_count());
    cells_.insert(cells_.begin() + position, static_cast<std::size_t>(count),
                  std::vector<std::wstring>(static_cast<std::size_t>(columns_)));
}

void fake_grid_t::delete_row(int position)
{
    if (position >= 0 && position < get_row_count())
        cells_.erase(cells_.begin() + position);
}

void fake_grid_t::set_cell_text(const std::wstring& text, int row, int column)
{
    if (has_cell(row, column))
        cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

fake_line_t::fake_line_t(window_t* owner) : fake_widget_t(owner, widget_kind_e::line_e, this) {}

fake_bitmap_t::fake_bitmap_t(window_t* owner, const std::wstring& file, bool animated)
    : fake_widget_t(owner, widget_kind_e::bitmap_e, this), file_(file), animated_(animated)
{
}

fake_progress_t::fake_progress_t(window_t* owner) : fake_widget_t(owner, widget_kind_e::progress_e, this) {}

void fake_progress_t::start()
{
    value_ = 0;
    ++starts_;
}

void fake_progress_t::set_value(int value, const std::wstring& text, aspect_text_t* label)
{
    value_ = value;
    text_ = text;
    history_.push_back(value);
}

int fake_image_list_t::add(const std::wstring& name)
{
    if (missing_.count(name))
        return -1;
    const int known = find(name);
    if (known != -1)
        return known;
    names_.push_back(name);
    return static_cast<int>(names_.size()) - 1;
}

int fake_image_list_t::add_overlay(const std::wstring& base, const std::wstring& overlay, const std::wstring& key,
                                   bool /*grey*/)
{
    if (add(base) == -1 || add(overlay) == -1)
        return -1;
    return add(key);
}

int fake_image_list_t::add_variant(const std::wstring& base, const std::wstring& key, bool /*grey*/)
{
    if (add(base) == -1)
        return -1;
    return add(key);
}

int fake_image_list_t::find(const std::wstring& name)
{
    const auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

namespace {

// The drag under way in the process (the toolkit runs one at a time).
struct headless_drag_t {
    fake_tree_t* source = nullptr;  // null: no drag
    bool delivered = false;
};

headless_drag_t& headless_drag()
{
    static headless_drag_t drag;
    return drag;
}

} // namespace

fake_tree_item_t::fake_tree_item_t(fake_tree_t* tree, fake_tree_item_t* parent, tree_item_data_t* data)
    : tree_(tree), parent_(parent), data_(data)
{
}

fake_tree_item_t::~fake_tree_item_t()
{
    children_.clear();
    delete data_;
}

void fake_tree_item_t::set_data(tree_item_data_t* data)
{
    if (data == data_)
        return;
    delete data_;
    data_ = data;
}

fake_tree_t::fake_tree_t(window_t* owner) : fake_widget_t(owner, widget_kind_e::tree_e, this) {}

fake_tree_t::~fake_tree_t()
{
    if (headless_drag().source == this)
        headless_drag() = headless_drag_t{};
    delete_all_items();
}

fake_tree_item_t* fake_tree_t::own(tree_item_t* item) const
{
    if (!item || !live_.count(item))
        return nullptr;
    return static_cast<fake_tree_item_t*>(item);
}

void fake_tree_t::set_image_list(image_list_t* list)
{
    if (list != image_list_.get())
        image_list_.reset(list);
}

void fake_tree_t::set_state_image_list(image_list_t* list)
{
    if (list != state_list_.get())
        state_list_.reset(list);
}

void fake_tree_t::set_item_image_index(tree_item_t* item, int index)
{
    if (fake_tree_item_t* i = own(item); i && index != -1)
        i->image_ = index;
}

void fake_tree_t::set_item_image(tree_item_t* item, const std::wstring& name)
{
    fake_tree_item_t* i = own(item);
    if (!i || !image_list_)
        return;
    i->image_name_ = name;
    set_item_image_index(i, image_list_->add(name));
}

tree_item_t* fake_tree_t::add_item(tree_item_t* parent, tree_item_data_t* data)
{
    fake_tree_item_t* under = own(parent);
    if (!under)
        under = root_.get();
    std::unique_ptr<fake_tree_item_t> item(new fake_tree_item_t(this, under, data));
    fake_tree_item_t* made = item.get();
    if (under)
        under->children_.push_back(std::move(item));
    else
        root_ = std::move(item);
    live_.insert(made);
    return made;
}

bool fake_tree_t::is_item_visible(tree_item_t* item)
{
    fake_tree_item_t* i = own(item);
    if (!i)
        return false;
    for (fake_tree_item_t* p = i->parent_; p; p = p->parent_)
        if (!p->expanded_)
            return false;
    return true;
}

void fake_tree_t::unlink(fake_tree_item_t* item)
{
    // Forget the subtree's items before they are destroyed.
    std::vector<fake_tree_item_t*> pending{item};
    while (!pending.empty()) {
        fake_tree_item_t* i = pending.back();
        pending.pop_back();
        live_.erase(i);
        if (selected_ == i)
            selected_ = nullptr;
        for (const auto& child : i->children_)
            pending.push_back(child.get());
    }
}

void fake_tree_t::delete_item(tree_item_t* item)
{
    fake_tree_item_t* i = own(item);
    if (!i)
        return;
    unlink(i);
    if (!i->parent_) {
        root_.reset();
        return;
    }
    auto& siblings = i->parent_->children_;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [i](const auto& p) { return p.get() == i; }));
}

void fake_tree_t::call(const tree_item_callback_t& callback, fake_tree_item_t* item)
{
    if (callback) {
        const tree_item_callback_t keep = callback;
        invoke_callback([&keep, item] { keep(item); });
    }
}

void fake_tree_t::select_item(tree_item_t* item)
{
    fake_tree_item_t* i = own(item);
    if (!i || i == selected_)
        return;
    selected_ = i;
    call(selection_, i);
}

void fake_tree_t::expand_item(tree_item_t* item, bool expand)
{
    fake_tree_item_t* i = own(item);
    if (!i)
        return;
    if (!expand) {
        i->expanded_ = false;
        return;
    }
    if (i->expanded_ || i->children_.empty())
        return;
    i->expanded_ = true;
    call(expanded_, i);
}

void fake_tree_t::set_item_text(tree_item_t* item, const std::wstring& text)
{
    if (fake_tree_item_t* i = own(item))
        i->text_ = text;
}

bool fake_tree_t::take_drag_flag() { return std::exchange(drag_flag_, false); }

std::wstring fake_tree_t::get_item_text(tree_item_t* item)
{
    fake_tree_item_t* i = own(item);
    return i ? i->text_ : std::wstring();
}

void fake_tree_t::set_item_colour(tree_item_t* item, unsigned colour)
{
    if (fake_tree_item_t* i = own(item))
        i->colour_ = colour & 0xFFFFFFu;
}

void fake_tree_t::set_item_bold(tree_item_t* item, bool bold)
{
    if (fake_tree_item_t* i = own(item))
        i->bold_ = bold;
}

void fake_tree_t::delete_all_items()
{
    if (!root_)
        return;
    unlink(root_.get());
    root_.reset();
}

void fake_tree_t::ensure_item_visible(tree_item_t* item)
{
    fake_tree_item_t* i = own(item);
    if (!i)
        return;
    std::vector<fake_tree_item_t*> ancestors;
    for (fake_tree_item_t* p = i->parent_; p; p = p->parent_)
        ancestors.push_back(p);
    // Outermost first, as the toolkit expands them; a callback may delete items.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        if (own(*it))
            expand_item(*it, true);
}

tree_item_t* fake_tree_t::get_first_child(tree_item_t* item)
{
    if (!item)
        return root_.get();
    fake_tree_item_t* i = own(item);
    return (i && !i->children_.empty()) ? i->children_.front().get() : nullptr;
}

tree_item_t* fake_tree_t::get_next_sibling(tree_item_t* item)
{
    fake_tree_item_t* i = own(item);
    if (!i || !i->parent_)
        return nullptr;
    const auto& siblings = i->parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [i](const auto& p) { return p.get() == i; });
    return (it == siblings.end() || ++it == siblings.end()) ? nullptr : it->get();
}

std::vector<tree_item_t*> fake_tree_t::get_children(tree_item_t* item)
{
    std::vector<tree_item_t*> children;
    if (!item) {
        if (root_)
            children.push_back(root_.get());
    } else if (fake_tree_item_t* i = own(item)) {
        for (const auto& child : i->children_)
            children.push_back(child.get());
    }
    return children;
}

void fake_tree_t::set_drag_callbacks(tree_item_callback_t begin, tree_item_callback_t drop, tree_accept_callback_t accept)
{
    if (drop)
        drop_target_ = true;
    begin_drag_.swap(begin);
    drop_.swap(drop);
    accept_.swap(accept);
}

fake_tree_item_t* fake_tree_t::find(const std::wstring& text) const
{
    std::vector<fake_tree_item_t*> pending;
    if (root_)
        pending.push_back(root_.get());
    while (!pending.empty()) {
        fake_tree_item_t* i = pending.back();
        pending.pop_back();
        if (i->text_ == text)
            return i;
        for (auto it = i->children_.rbegin(); it != i->children_.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

std::size_t fake_tree_t::item_count() const { return live_.size(); }

bool fake_tree_t::click(tree_item_t* item)
{
    if (!visible_ || !enabled_ || !own(item))
        return false;
    select_item(item);
    return true;
}

bool fake_tree_t::expand_by_user(tree_item_t* item)
{
    if (!visible_ || !enabled_ || !own(item))
        return false;
    expand_item(item, true);
    return true;
}

bool fake_tree_t::right_click(tree_item_t* item)
{
    if (!visible_ || !enabled_)
        return false;
    call(right_click_, own(item));
    return true;
}


bool fake_tree_t::drag_active() { return headless_drag().source != nullptr; }

bool fake_tree_t::begin_drag(tree_item_t* item)
{
    drag_flag_ = true;
    fake_tree_item_t* i = own(item);
    if (!begin_drag_)
        return false;
    call(begin_drag_, i);
    if (!i)
        return false;
    headless_drag() = headless_drag_t{this, false};
    return true;
}

bool fake_tree_t::drag_over(tree_item_t* item)
{
    drag_flag_ = true;
    fake_tree_item_t* i = own(item);
    if (!drop_target_ || !drag_active() || !i || !accept_)
        return false;
    const tree_accept_callback_t keep = accept_;
    bool answer = false;
    invoke_callback([&] { answer = keep(i); });
    return answer;
}

bool fake_tree_t::drop(tree_item_t* item)
{
    drag_flag_ = false;
    headless_drag_t& drag = headless_drag();
    if (!drop_target_ || !drag.source || drag.delivered)
        return false;
    drag.delivered = true;
    fake_tree_item_t* i = own(item);
    if (!i || !drop_)
        return false;
    call(drop_, i);
    return true;
}

void fake_tree_t::end_drag(tree_item_t* item)
{
    headless_drag_t& drag = headless_drag();
    if (drag.source != this)
        return;
    const bool deliver = !drag.delivered;
    drag = headless_drag_t{};
    if (deliver)
        call(drop_, own(item));
}

fake_timer_t::fake_timer_t(window_t* owner) : fake_widget_t(owner, widget_kind_e::timer_e, this) {}

void fake_timer_t::start(int interval)
{
    interval_ = interval;
    running_ = true;
    ++starts_;
}

void fake_timer_t::restart()
{
    running_ = true;
    ++starts_;
}

bool fake_timer_t::tick()
{
    if (!running_)
        return false;
    invoke_callback(callback_t(callback_));
    return true;
}

// ---- menus and bars ----------------------------------------------------------------------

namespace {

std::wstring without_accelerator(const std::wstring& label) { return label.substr(0, label.find(L'\t')); }

} // namespace

fake_menu_t::fake_menu_t(window_t* top, const std::wstring& title)
    : fake_widget_t(top, widget_kind_e::menu_e, this), title_(title)
{
}

fake_menu_t::~fake_menu_t() { free_ids(); }

void fake_menu_t::free_ids()
{
    for (const entry_t& entry : entries_)
        if (entry.id != 0 && owner())
            owner()->remove_handler(entry.id);
}

void fake_menu_t::clear()
{
    free_ids();
    entries_.clear();  // submenus free their own ids
}

void fake_menu_t::popup()
{
    ++popups_;
    environment_t* env = environment_t::current();
    if (!env)
        return;
    if (const environment_t::popup_script_t script = env->take_popup_script())
        script(*this);
}

int fake_menu_t::add_item(const std::wstring& label, callback_t action, const std::wstring& image)
{
    entry_t entry;
    entry.label = label;
    entry.image = image;
    entry.enabled = label.empty() || static_cast<bool>(action);
    if (!label.empty() || action)
        entry.id = owner() ? owner()->add_handler(std::move(action)) : 0;
    entries_.push_back(std::move(entry));
    return entries_.back().id;
}

menu_item_t* fake_menu_t::add_submenu(const std::wstring& label, const std::wstring& image)
{
    entry_t entry;
    entry.label = label;
    entry.image = image;
    entry.submenu = std::make_unique<fake_menu_t>(owner(), label);
    entries_.push_back(std::move(entry));
    return entries_.back().submenu.get();
}

std::vector<std::wstring> fake_menu_t::labels() const
{
    std::vector<std::wstring> out;
    for (const entry_t& entry : entries_)
        out.push_back(entry.label.empty() && entry.id == 0 && !entry.submenu ? L"-" : without_accelerator(entry.label));
    return out;
}

int fake_menu_t::id_of(const std::wstring& label) const
{
    for (const entry_t& entry : entries_) {
        if (entry.submenu) {
            if (const int id = entry.submenu->id_of(label))
                return id;
        } else if (entry.id != 0 && without_accelerator(entry.label) == label) {
            return entry.id;
        }
    }
    return 0;
}

const fake_menu_t::entry_t* fake_menu_t::find_entry(const std::wstring& label) const
{
    for (const entry_t& entry : entries_) {
        if (entry.submenu) {
            if (const entry_t* found = entry.submenu->find_entry(label))
                return found;
        } else if (entry.id != 0 && without_accelerator(entry.label) == label) {
            return &entry;
        }
    }
    return nullptr;
}

bool fake_menu_t::choose(const std::wstring& label)
{
    const entry_t* entry = find_entry(label);
    return entry && entry->enabled && owner() && owner()->command(entry->id);
}

menu_item_t* fake_menu_bar_t::add_menu(const std::wstring& title)
{
    menus_.push_back(std::make_unique<fake_menu_t>(top_, title));
    return menus_.back().get();
}

void fake_menu_bar_t::append_menu(menu_item_t* menu)
{
    auto* own = dynamic_cast<fake_menu_t*>(menu);
    if (own)
        menus_.emplace_back(own);
    else
        delete menu;
}

void fake_status_bar_t::set_fields(int count, const int* widths)
{
    widths_.assign(widths, widths + std::max(count, 0));
    texts_.resize(widths_.size());
}

void fake_status_bar_t::set_text(const std::wstring& text, int field)
{
    if (field >= 0 && field < static_cast<int>(texts_.size()))
        texts_[static_cast<std::size_t>(field)] = text;
}

void fake_tool_bar_t::add_tool(int id, const std::wstring& label, const std::wstring& image, const std::wstring& tooltip)
{
    tools_.push_back(tool_t{id, label, image, tooltip});
}

void fake_tool_bar_t::add_separator() { tools_.push_back(tool_t{}); }

combo_t* fake_tool_bar_t::add_combo(int width, int height)
{
    tools_.push_back(tool_t{});
    return owner_->make_combo(true);
}

label_t* fake_tool_bar_t::add_label(const std::wstring& text)
{
    tools_.push_back(tool_t{0, text, L"", L""});
    return owner_->make_label(text);
}

void fake_tool_bar_t::remove_tool(int position)
{
    if (position >= 0 && position < get_tool_count())
        tools_.erase(tools_.begin() + position);
}

fake_widget_t& fake_of(object_t* widget) { return cast_or_throw<fake_widget_t>(widget, "widget"); }
fake_button_t& fake_of(button_t* widget) { return cast_or_throw<fake_button_t>(widget, "button"); }
fake_checkbox_widget_t& fake_of(checkbox_t* widget) { return cast_or_throw<fake_checkbox_widget_t>(widget, "checkbox"); }
fake_edit_t& fake_of(edit_t* widget) { return cast_or_throw<fake_edit_t>(widget, "edit"); }
fake_combo_t& fake_of(combo_t* widget) { return cast_or_throw<fake_combo_t>(widget, "combo"); }
fake_label_t& fake_of(label_t* widget) { return cast_or_throw<fake_label_t>(widget, "label"); }
fake_list_t& fake_of(list_t* widget) { return cast_or_throw<fake_list_t>(widget, "list"); }
fake_progress_t& fake_of(progress_t* widget) { return cast_or_throw<fake_progress_t>(widget, "progress"); }
fake_tree_t& fake_of(tree_t* widget) { return cast_or_throw<fake_tree_t>(widget, "tree"); }
fake_grid_t& fake_of(grid_t* widget) { return cast_or_throw<fake_grid_t>(widget, "grid"); }

// ---- window_t ------------------------------------------------------------------------------

window_t::window_t(window_kind_e kind, window_t* parent, int dialog_kind)
    : kind_(kind), parent_(parent), dialog_kind_(dialog_kind)
{
    serial_ = event_loop_t::instance().add_window(this);
    if (parent_)
        parent_->children_.push_back(this);
    if (is_top_level())
        if (auto* env = environment_t::current())
            env->window_made(this);
}

window_t::~window_t()
{
    event_loop_t::instance().remove_window(serial_);
    if (is_top_level())
        if (auto* env = environment_t::current())
            env->window_gone(this);
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (auto* child : children_)
        child->parent_ = nullptr;
    for (auto* widget : widgets_)
        widget->owner_ = nullptr;
}

bool window_t::is_top_level() const
{
    return kind_ == window_kind_e::modal_dialog_e || kind_ == window_kind_e::modeless_dialog_e ||
           kind_ == window_kind_e::frame_e;
}

void window_t::forget(fake_widget_t* widget)
{
    widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), widget), widgets_.end());
    if (focused_ == widget)
        focused_ = nullptr;
}

edit_t* window_t::make_edit(bool password) { return new fake_edit_t(this, widget_kind_e::edit_e, password); }

edit_t* window_t::make_memo(bool memo, bool multi_line)
{
    const widget_kind_e kind = memo ? widget_kind_e::memo_e : multi_line ? widget_kind_e::text_e : widget_kind_e::edit_e;
    return new fake_edit_t(this, kind, false);
}

tree_t* window_t::make_tree()
{
    LZ_ASSERT(kind_ != window_kind_e::notebook_e);
    return new fake_tree_t(this);
}

image_list_t* window_t::make_image_list(const std::wstring& folder, int size)
{
    return new fake_image_list_t(folder, size);
}

list_t* window_t::make_list() { return new fake_list_t(this); }
grid_t* window_t::make_grid(int rows, int columns) { return new fake_grid_t(this, rows, columns); }
line_t* window_t::make_line() { return new fake_line_t(this); }

bitmap_t* window_t::make_bitmap(const std::wstring& file, bool animated)
{
    return new fake_bitmap_t(this, file, animated);
}

progress_t* window_t::make_progress() { return new fake_progress_t(this); }
label_t* window_t::make_label(const std::wstring& text) { return new fake_label_t(this, text); }
combo_t* window_t::make_combo(bool read_only) { return new fake_combo_t(this, read_only); }
timer_t* window_t::make_timer() { return new fake_timer_t(this); }

button_t* window_t::make_button(const std::wstring& caption, callback_t on_click)
{
    return new fake_button_t(this, caption, std::move(on_click));
}

checkbox_t* window_t::make_checkbox(const std::wstring& caption, callback_t on_change)
{
    return new fake_checkbox_widget_t(this, caption, std::move(on_change));
}

widget_factory_t* window_t::make_splitter(bool horizontal, double gravity)
{
    return new window_t(window_kind_e::splitter_e, this);
}

widget_factory_t* window_t::make_panel()
{
    LZ_ASSERT(kind_ != window_kind_e::notebook_e);
    return new window_t(window_kind_e::panel_e, this);
}

menu_item_t* window_t::make_menu(const std::wstring& title)
{
    LZ_ASSERT(kind_ != window_kind_e::notebook_e);
    return new fake_menu_t(top_level(), title);
}

menu_bar_t* window_t::make_menu_bar()
{
    return kind_ == window_kind_e::frame_e ? new fake_menu_bar_t(this) : nullptr;
}

status_bar_t* window_t::make_status_bar()
{
    return kind_ == window_kind_e::frame_e ? new fake_status_bar_t : nullptr;
}

tool_bar_t* window_t::make_tool_bar() { return kind_ == window_kind_e::frame_e ? new fake_tool_bar_t(this) : nullptr; }

window_t* window_t::top_level()
{
    window_t* w = this;
    while (w && !w->is_top_level())
        w = w->parent_;
    return w;
}

widget_factory_t* window_t::make_notebook(std::function<void(int)> on_icon_click)
{
    if (kind_ == window_kind_e::notebook_e)
        return nullptr;
    auto* notebook = new window_t(window_kind_e::notebook_e, this);
    notebook->on_icon_click_ = std::move(on_icon_click);
    return notebook;
}

void window_t::set_client_size(const geo::point_t<int>& size)
{
    client_size_ = size;
    rect_.width = size.x;
    rect_.height = size.y;
    // Dialogs are centred on their parent's top-level window.
    if (kind_ == window_kind_e::modal_dialog_e || kind_ == window_kind_e::modeless_dialog_e) {
        const window_t* p = parent_;
        while (p && !p->is_top_level())
            p = p->parent_;
        if (p) {
            rect_.x = std::max(0, p->rect_.x + (p->rect_.width - size.x) / 2);
            rect_.y = std::max(0, p->rect_.y + (p->rect_.height - size.y) / 2);
        }
    }
}

void window_t::set_rect(const geo::rect_t<int>& rect)
{
    if (kind_ == window_kind_e::splitter_e || kind_ == window_kind_e::notebook_e)
        return;
    rect_ = rect;
    client_size_ = rect.size();
}

geo::rect_t<int> window_t::get_rect()
{
    if (kind_ == window_kind_e::splitter_e || kind_ == window_kind_e::notebook_e)
        return geo::rect_t<int>();
    return rect_;
}

int window_t::show()
{
    switch (kind_) {
    case window_kind_e::modal_dialog_e:
        return run_modal();
    case window_kind_e::modeless_dialog_e:
    case window_kind_e::frame_e:
    case window_kind_e::panel_e:
        shown_ = true;
        visible_ = true;
        closed_ = false;
        ++show_count_;
        return 1;
    default:
        return 0;
    }
}

int window_t::run_modal()
{
    LZ_ASSERT(!running_);
    shown_ = true;
    visible_ = true;
    closed_ = false;
    ended_ = false;
    timed_out_ = false;
    result_ = closed_result;
    running_ = true;
    ++show_count_;
    struct stop_t {
        window_t* w;
        ~stop_t()
        {
            w->running_ = false;
            w->visible_ = false;
        }
    } stop{this};

    environment_t* env = environment_t::current();
    if (env)
        if (auto script = env->take_script())
            script(*this);

    const auto timeout = env ? env->modal_timeout() : std::chrono::milliseconds(5000);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto& loop = event_loop_t::instance();
    while (!ended_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            timed_out_ = true;
            if (auto* e = environment_t::current())
                ++e->timeouts_;
            if (!request_close()) {
                ended_ = true;
                result_ = -1;
            }
            break;
        }
        loop.pump_one(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                      std::chrono::milliseconds(1));
    }
    return result_;
}

void window_t::end(int code)
{
    if (kind_ == window_kind_e::modal_dialog_e) {
        ended_ = true;
        result_ = code;
        return;
    }
    if (is_top_level() || kind_ == window_kind_e::panel_e)
        request_close();
}

bool window_t::request_close()
{
    if (close_handler_) {
        const auto handler = close_handler_;
        bool keep_open = false;
        try {
            keep_open = handler();
        } catch (...) {
            report_callback_exception(std::current_exception());
        }
        if (keep_open)
            return false;
    }
    closed_ = true;
    visible_ = false;
    if (kind_ == window_kind_e::modal_dialog_e && !ended_) {
        ended_ = true;
        result_ = closed_result;
    }
    return true;
}

void window_t::set_close_handler(std::function<bool()> handler)
{
    if (is_top_level())
        close_handler_.swap(handler);
}

void window_t::set_title(const std::wstring& title)
{
    window_t* w = this;
    while (!w->is_top_level() && w->parent_)
        w = w->parent_;
    w->title_ = title;
}

int window_t::add_list_page(list_t* list, const std::wstring& title, const std::wstring& image, callback_t on_select)
{
    if (kind_ != window_kind_e::notebook_e || !dynamic_cast<fake_list_t*>(list))
        return 0;
    pages_.push_back(page_t{title, image, std::move(on_select), nullptr, list});
    return static_cast<int>(pages_.size()) - 1;
}

int window_t::add_page(widget_factory_t* page, const std::wstring& title, const std::wstring& image,
                       callback_t on_select)
{
    auto* window = dynamic_cast<window_t*>(page);
    if (kind_ != window_kind_e::notebook_e || !window)
        return 0;
    pages_.push_back(page_t{title, image, std::move(on_select), window, nullptr});
    return static_cast<int>(pages_.size()) - 1;
}

void window_t::set_page_text(int index, const std::wstring& title)
{
    if (index >= 0 && index < static_cast<int>(pages_.size()))
        pages_[static_cast<std::size_t>(index)].title = title;
}

void window_t::remove_page(int index)
{
    if (index == -1)
        pages_.clear();
    else if (index >= 0 && index < static_cast<int>(pages_.size()))
        pages_.erase(pages_.begin() + index);
}

bool window_t::select_page(int index)
{
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return false;
    invoke_callback(callback_t(pages_[static_cast<std::size_t>(index)].on_select));
    return true;
}

bool window_t::click_page_icon(int index)
{
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return false;
    if (on_icon_click_) {
        const auto handler = on_icon_click_;
        invoke_callback([&handler, index] { handler(index); });
    }
    return true;
}

int window_t::add_handler(callback_t function)
{
    if (!is_top_level())
        return 0;
    return handlers_.add(std::move(function));
}

void window_t::notify(int id)
{
    if (is_top_level())
        event_loop_t::instance().post(serial_, id);
}

void window_t::remove_handler(int id)
{
    if (is_top_level())
        handlers_.remove(id);
}

bool window_t::command(int id)
{
    if (!is_top_level())
        return false;
    return handlers_.dispatch(id);
}

std::vector<fake_widget_t*> window_t::widgets_of(widget_kind_e kind) const
{
    std::vector<fake_widget_t*> found;
    for (auto* widget : widgets_)
        if (widget->kind() == kind)
            found.push_back(widget);
    return found;
}

fake_widget_t& window_t::nth(widget_kind_e kind, std::size_t n) const
{
    const auto found = widgets_of(kind);
    if (n >= found.size())
        throw not_found_t("no " + narrow(kind_name(kind)) + " #" + std::to_string(n) + " in:\n" + narrow(describe()));
    return *found[n];
}

namespace {
template <class F>
F& find_by_text(const std::vector<fake_widget_t*>& widgets, const std::wstring& text, const char* what,
                const std::wstring& description)
{
    for (auto* widget : widgets)
        if (auto* fake = dynamic_cast<F*>(widget))
            if (widget->text() == text)
                return *fake;
    throw not_found_t(std::string("no ") + what + " '" + narrow(text) + "' in:\n" + narrow(description));
}

template <class F>
F& nth_of(const window_t& window, widget_kind_e kind, std::size_t n)
{
    auto* fake = dynamic_cast<F*>(&window.nth(kind, n));
    if (!fake)
        throw not_found_t("unexpected widget class");
    return *fake;
}
} // namespace

fake_button_t& window_t::button(const std::wstring& caption) const
{
    return find_by_text<fake_button_t>(widgets_, caption, "button", describe());
}

fake_checkbox_widget_t& window_t::checkbox(const std::wstring& caption) const
{
    return find_by_text<fake_checkbox_widget_t>(widgets_, caption, "checkbox", describe());
}

fake_label_t& window_t::label(const std::wstring& text) const
{
    return find_by_text<fake_label_t>(widgets_, text, "label", describe());
}

fake_edit_t& window_t::edit_at(std::size_t n) const
{
    // Every kind of edit counts, in creation order.
    std::vector<fake_edit_t*> edits;
    for (auto* widget : widgets_)
        if (auto* edit = dynamic_cast<fake_edit_t*>(widget))
            edits.push_back(edit);
    if (n >= edits.size())
        throw not_found_t("no edit #" + std::to_string(n) + " in:\n" + narrow(describe()));
    return *edits[n];
}

fake_combo_t& window_t::combo_at(std::size_t n) const { return nth_of<fake_combo_t>(*this, widget_kind_e::combo_e, n); }
fake_label_t& window_t::label_at(std::size_t n) const { return nth_of<fake_label_t>(*this, widget_kind_e::label_e, n); }

fake_button_t& window_t::button_at(std::size_t n) const
{
    return nth_of<fake_button_t>(*this, widget_kind_e::button_e, n);
}

fake_list_t& window_t::list_at(std::size_t n) const { return nth_of<fake_list_t>(*this, widget_kind_e::list_e, n); }
fake_grid_t& window_t::grid_at(std::size_t n) const { return nth_of<fake_grid_t>(*this, widget_kind_e::grid_e, n); }
fake_tree_t& window_t::tree_at(std::size_t n) const { return nth_of<fake_tree_t>(*this, widget_kind_e::tree_e, n); }

fake_widget_t& window_t::after(const std::wstring& label_text, widget_kind_e kind) const
{
    bool seen = false;
    for (auto* widget : widgets_) {
        if (!seen) {
            seen = widget->kind() == widget_kind_e::label_e && widget->text() == label_text;
            continue;
        }
        if (widget->kind() == kind)
            return *widget;
    }
    throw not_found_t("no " + narrow(kind_name(kind)) + " after label '" + narrow(label_text) + "' in:\n" +
                      narrow(describe()));
}

fake_edit_t& window_t::edit_after(const std::wstring& label_text) const
{
    bool seen = false;
    for (auto* widget : widgets_) {
        if (!seen)
            seen = widget->kind() == widget_kind_e::label_e && widget->text() == label_text;
        else if (auto* edit = dynamic_cast<fake_edit_t*>(widget))
            return *edit;
    }
    throw not_found_t("no edit after label '" + narrow(label_text) + "' in:\n" + narrow(describe()));
}

fake_combo_t& window_t::combo_after(const std::wstring& label_text) const
{
    return dynamic_cast<fake_combo_t&>(after(label_text, widget_kind_e::combo_e));
}

std::wstring window_t::describe() const
{
    std::wstring text = kind_name(kind_);
    if (!title_.empty())
        text += L" '" + title_ + L"'";
    text += L" client " + std::to_wstring(client_size_.x) + L" x " + std::to_wstring(client_size_.y) + L"\n";
    for (auto* widget : widgets_)
        text += L"  " + widget->describe() + L"\n";
    return text;
}

// ---- event_loop_t -----------------------------------------------------------------------------

event_loop_t& event_loop_t::instance()
{
    // Never destroyed: workers may still notify while the process ends.
    static auto* loop = new event_loop_t;
    return *loop;
}

std::uint64_t event_loop_t::add_window(window_t* window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t serial = next_serial_++;
    windows_[serial] = window;
    return serial;
}

void event_loop_t::remove_window(std::uint64_t serial)
{
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.erase(serial);
}

void event_loop_t::post(std::uint64_t window, int id)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.emplace_back(window, id);
    }
    wake_.notify_all();
}

std::size_t event_loop_t::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

bool event_loop_t::take(std::pair<std::uint64_t, int>& event, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wake_.wait_for(lock, timeout, [this] { return !events_.empty(); }))
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

void event_loop_t::dispatch(const std::pair<std::uint64_t, int>& event)
{
    window_t* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = windows_.find(event.first);
        if (found != windows_.end())
            window = found->second;
    }
    if (window)
        window->command(event.second);
}

std::size_t event_loop_t::pump()
{
    // A worker that keeps posting must not keep the GUI thread here forever.
    std::size_t count = pending();
    std::pair<std::uint64_t, int> event;
    std::size_t done = 0;
    while (done < count && take(event, std::chrono::milliseconds(0))) {
        dispatch(event);
        ++done;
    }
    return done;
}

bool event_loop_t::pump_one(std::chrono::milliseconds timeout)
{
    std::pair<std::uint64_t, int> event;
    if (!take(event, timeout))
        return false;
    dispatch(event);
    return true;
}

bool event_loop_t::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return done();
        pump_one(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now),
                          std::chrono::milliseconds(10)));
    }
    return true;
}

void event_loop_t::discard()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

// ---- environment_t ----------------------------------------------------------------------------

namespace {
environment_t* current_environment = nullptr;
}

environment_t::environment_t() : default_answer_(mb_result_ok_e)
{
    LZ_ASSERT(current_environment == nullptr);
    current_environment = this;
    previous_dialog_maker_ = set_dialog_factory_maker([](widget_factory_t* parent, int kind) -> widget_factory_t* {
        return new window_t(window_kind_e::modal_dialog_e, dynamic_cast<window_t*>(parent), kind);
    });
    previous_thread_dialog_maker_ = set_thread_dialog_factory_maker([](widget_factory_t* parent) -> widget_factory_t* {
        return new window_t(window_kind_e::modeless_dialog_e, dynamic_cast<window_t*>(parent));
    });
    previous_frame_maker_ = set_frame_factory_maker([](widget_factory_t* parent) -> widget_factory_t* {
        return new window_t(window_kind_e::frame_e, dynamic_cast<window_t*>(parent));
    });
    previous_message_hook_ = set_message_box_hook(
        [this](int style, const std::wstring& text, const std::wstring& caption) {
            return record_message(style, text, caption);
        });
    set_font_size(0);
}

environment_t::~environment_t()
{
    set_message_box_hook(std::move(previous_message_hook_));
    set_frame_factory_maker(std::move(previous_frame_maker_));
    set_thread_dialog_factory_maker(std::move(previous_thread_dialog_maker_));
    set_dialog_factory_maker(std::move(previous_dialog_maker_));
    set_font_size_provider(std::function<int()>());
    reset_font_size();
    event_loop_t::instance().discard();
    current_environment = nullptr;
}

environment_t* environment_t::current() { return current_environment; }

void environment_t::on_modal(modal_script_t script) { scripts_.push_back(std::move(script)); }
void environment_t::on_every_modal(modal_script_t script) { every_modal_ = std::move(script); }

environment_t::popup_script_t environment_t::take_popup_script()
{
    if (popup_scripts_.empty())
        return popup_script_t();
    popup_script_t script = std::move(popup_scripts_.front());
    popup_scripts_.pop_front();
    return script;
}

environment_t::modal_script_t environment_t::take_script()
{
    if (scripts_.empty())
        return every_modal_;
    modal_script_t script = std::move(scripts_.front());
    scripts_.pop_front();
    return script;
}

window_t& environment_t::last_window() const
{
    if (windows_.empty())
        throw not_found_t("no headless window");
    return *windows_.back();
}

window_t& environment_t::window_titled(const std::wstring& title) const
{
    for (auto* window : windows_)
        if (window->title() == title)
            return *window;
    throw not_found_t("no headless window titled '" + narrow(title) + "'");
}

void environment_t::window_made(window_t* window) { windows_.push_back(window); }

void environment_t::window_gone(window_t* window)
{
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

int environment_t::record_message(int style, const std::wstring& text, const std::wstring& caption)
{
    std::lock_guard<std::mutex> lock(messages_mutex_);
    messages_.push_back(message_t{style, text, caption});
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return default_answer_;
}

std::vector<environment_t::message_t> environment_t::messages() const
{
    std::lock_guard<std::mutex> lock(messages_mutex_);
    return messages_;
}

void environment_t::clear_messages()
{
    std::lock_guard<std::mutex> lock(messages_mutex_);
    messages_.clear();
}

void environment_t::answer_next(int answer)
{
    std::lock_guard<std::mutex> lock(messages_mutex_);
    answers_.push_back(answer);
}

void environment_t::set_default_answer(int answer)
{
    std::lock_guard<std::mutex> lock(messages_mutex_);
    default_answer_ = answer;
}

void environment_t::set_font_size(int font_size)
{
    set_font_size_provider([font_size] { return font_size; });
    reset_font_size();
}

} // namespace gui::headless
