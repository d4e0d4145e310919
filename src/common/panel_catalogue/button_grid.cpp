#include "panel_catalogue/button_grid.hpp"

#include <algorithm>
#include <cstdint>

#include "aspects/link_choosers.hpp"
#include "base/assert.hpp"
#include "base/natural_name.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "core/update_strategy.hpp"
#include "devtypes/user_nodes.hpp"

namespace gui::details {

using namespace plant::key_types;

// The area the buttons are drawn on: a placeholder streamed into the page's container, which
// places it like any widget; each placement redraws the grid on it.
class button_grid_panel_t : public gui::object_t, public virtual aspect_position_t, public virtual aspect_visible_t {
public:
    explicit button_grid_panel_t(geo::point_t<int> size) : size_(size) {}

    geo::rect_t<int> get_rect() override { return rect_; }
    void set_rect(const geo::rect_t<int>& rect) override
    {
        rect_ = rect;
        if (on_placed)
            on_placed();
    }
    geo::point_t<int> get_best_size(int) override { return size_; }
    bool is_visible() override { return true; }

    std::function<void()> on_placed;

private:
    geo::point_t<int> size_;
    geo::rect_t<int> rect_;
};

namespace {

// Pixels of one cell of the drawing area before the container places it.
constexpr int grid_cell_width = 96;
constexpr int grid_cell_height = 28;

bool grid_is_virtual_type(int type) { return type >= virtual_3_e && type <= virtual_0_e; }
bool grid_is_component_type(int type) { return type == reader_area_e || type == gorra_area_e || type == fastel_area_e; }

const wchar_t* grid_layout_config(int type)
{
    switch (type) {
    case virtual_3_e:
        return L"1-3";
    case virtual_2_e:
        return L"1-2";
    case virtual_1_e:
        return L"1-1";
    case virtual_0_e:
        return L"1-0";
    default:
        return L"";
    }
}

int grid_next_virtual_type(int type) { return type >= virtual_0_e ? int(virtual_3_e) : type + 1; }

// A Call key's address as read: the fill value of a key never given one counts as none.
std::uint32_t grid_call_key_address(const plant::pad_plate_key_t& key)
{
    return key.address_ == plant::unset_key_address ? 0 : key.address_;
}

bool grid_same_key_pad(const plant::pad_plate_key_t& a, const plant::pad_plate_key_t& b)
{
    return a.category_ == b.category_ && a.degree_ == b.degree_ && a.number_ == b.number_ && a.type_ == b.type_ &&
           a.layout_config_ == b.layout_config_ && a.layout_type_ == b.layout_type_ && a.address_ == b.address_ &&
           a.search_group_level_ == b.search_group_level_ && a.homepage_message_ == b.homepage_message_ &&
           a.key_button_label_ == b.key_button_label_ && a.key_button_func_ == b.key_button_func_;
}

boost::shared_ptr<plant::pad_plate_key_t> grid_copy_key_pad(const plant::pad_plate_key_t& pad)
{
    plant::vertex_data_t* copy = pad.clone();
    auto* key = dynamic_cast<plant::pad_plate_key_t*>(copy);
    LZ_ASSERT(key != 0);
    return boost::shared_ptr<plant::pad_plate_key_t>(key);
}

void* grid_item_data(std::uint32_t id) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(id)); }
std::uint32_t grid_item_id(void* data) { return static_cast<std::uint32_t>(reinterpret_cast<std::intptr_t>(data)); }

// The layout type a caption of the layout-type choice stands for; -1 for another text.
int grid_layout_type_of_caption(const std::wstring& caption)
{
    for (int index = 0; !layout_type_choice(index).empty(); ++index)
        if (caption == layout_type_choice(index))
            return layout_type_choice_value(index);
    return -1;
}

bool grid_is_creation_caption(const std::wstring& caption)
{
    return caption.empty() || (caption.size() == 1 && caption[0] >= L'1' && caption[0] <= L'6');
}

} // namespace

lz::hook_t<plant::text_pair_list_t(const plant::plant_t&, plant::vertex_handle_t)>& grid_used_prefixes()
{
    static lz::hook_t<plant::text_pair_list_t(const plant::plant_t&, plant::vertex_handle_t)> query;
    return query;
}

// ---- construction and widgets -----------------------------------------------------------------------

plate_button_collection_t::plate_button_collection_t(int model) : plate_button_layout_t(model) {}

plate_button_collection_t::~plate_button_collection_t()
{
    // The panel belongs to the page's container, which may outlive the grid.
    if (panel_)
        panel_->on_placed = nullptr;
}

void plate_button_collection_t::create_widgets(gui::container_t& container)
{
    gui::widget_factory_t& factory = container.factory();
    assignment_popup_.reset(factory.make_combo(true));
    layout_popup_.reset(factory.make_combo(true));
    if (assignment_popup_) {
        assignment_popup_->set_callback([this] { on_choice_selected(); });
        assignment_popup_->show(false);
    }
    if (layout_popup_) {
        layout_popup_->set_callback([this] { on_layout_type_selected(); });
        layout_popup_->show(false);
    }
    const int width = std::max(cols_, btn_cols_e) * grid_cell_width;
    const int height = std::max(rows_, 2) * grid_cell_height;
    panel_ = new button_grid_panel_t({width, height});
    panel_->on_placed = [this] { refresh(); };
    container << static_cast<gui::object_t*>(panel_);
    for (int k = 0; k < rows_; ++k)
        for (int l = 0; l < cols_; ++l) {
            const int slot = slot_of(k, l);
            if (slot >= btn_slots)
                continue;
            buttons_[slot].reset();
            buttons_[slot].reset(
                factory.make_button(std::to_wstring(k * cols_ + l + 1), [this, k, l] { on_button_click(k, l); }));
        }
}

gui::button_t* plate_button_collection_t::button(int slot) const
{
    return slot >= 0 && slot < btn_slots ? buttons_[slot].get() : nullptr;
}

bool plate_button_collection_t::is_virtual_keyboard() const { return grid_is_virtual_type(slots_[0]); }

bool plate_button_collection_t::is_component_area(int row, int column) const
{
    return grid_is_component_type(slot_type(row, column));
}

plant::vertex_handle_t plate_button_collection_t::vertex_of(std::uint32_t id) const
{
    return document_ && id ? document_->plant_.find_vertex(id) : nullptr;
}

// ---- staged key pads ----------------------------------------------------------------------------------

const plant::pad_plate_key_t* plate_button_collection_t::cell_key_pad(int flat) const
{
    if (flat >= 0 && static_cast<std::size_t>(flat) < staged_.size() && staged_[flat])
        return staged_[flat].get();
    return plate_button_layout_t::cell_key_pad(flat);
}

plant::pad_plate_key_t* plate_button_collection_t::staged_pad(int flat)
{
    if (flat < 0 || static_cast<std::size_t>(flat) >= staged_.size())
        return nullptr;
    return staged_[flat].get();
}

// ---- show --------------------------------------------------------------------------------------------

void plate_button_collection_t::show_keys(doc::document_t& document, plant::vertex_handle_t vertex,
                                          plant::node_keyboard_t& node)
{
    show(document, vertex, node);
}

void plate_button_collection_t::show(doc::document_t& document, plant::vertex_handle_t vertex,
                                     const plant::node_keyboard_t& node)
{
    document_ = &document;
    vertex_ = vertex;
    const plant::plant_t& plant = document.plant_;
    if (node.model_ >= 0 && node.model_ < keys_number && node.model_ != model_)
        set_model(node.model_);
    selected_ = -1;
    layout_target_ = -1;

    plant::plate_user_list_t users;
    if (node.model_ == plant::keypad_model_lidra)
        plant::collect_plate_users(plant, vertex, users);

    plant::collect_key_buttons(node, plant, vertex, summary_);
    baseline_ = summary_;
    staged_.clear();
    for (const plate_button_t& record : baseline_) {
        const plant::vertex_handle_t pad = plant.find_vertex(record.pad);
        const auto* key = pad ? dynamic_cast<const plant::pad_plate_key_t*>(&plant.data(pad)) : nullptr;
        staged_.push_back(key ? grid_copy_key_pad(*key) : nullptr);
    }

    // The slots from the records: each key's type on its top-left slot, single keys on the
    // other cells it covers.
    if (!summary_.empty()) {
        slots_.fill(single_e);
        for (int r = 0; r < rows_;) {
            int h = 1;
            for (int c = 0; c < cols_;) {
                const std::size_t index = static_cast<std::size_t>(r * cols_ + c);
                const int key = index < summary_.size() ? summary_[index].key : int(no_key_e);
                const auto [w, rows_taken] = walk_span(key);
                h = rows_taken;
                for (int dy = 0; dy < h && r + dy < rows_; ++dy)
                    for (int dx = 0; dx < w && c + dx < cols_; ++dx) {
                        const int slot = slot_of(r + dy, c + dx);
                        if (slot < btn_slots)
                            slots_[slot] = dx == 0 && dy == 0 ? key : int(single_e);
                    }
                c += w;
            }
            r += h;
        }
    }

    // A virtual keyboard: layout texts by type and default screens by position, kept on the
    // staged key pads; the Call key's target among the panel's users.
    if (is_virtual_keyboard()) {
        plant::lidra_layout_state_t& selection = virtual_keyboard_selection();
        for (std::size_t k = 0; k < staged_.size(); ++k) {
            plant::pad_plate_key_t* key = staged_[k].get();
            if (!key)
                continue;
            key->layout_config_ = grid_layout_config(key->type_);
            if (key->layout_type_ == -1) {
                key->layout_type_ = default_layout_type(static_cast<int>(k));
                if (k == 1)
                    selection.search_type = 0;
            }
            if (k == 1)
                selection.homepage_message = key->homepage_message_;
            if (key->layout_type_ == 4) {
                const std::uint32_t address = grid_call_key_address(*key);
                const plant::plate_user_link_t* found = nullptr;
                if (address != 0)
                    for (const plant::plate_user_link_t& user : users) {
                        const auto* marlo = dynamic_cast<const plant::node_user_marlo_t*>(&plant.data(user.user));
                        if (marlo && marlo->get_address() == address) {
                            found = &user;
                            break;
                        }
                    }
                if (found) {
                    selection.direct_call_target = grid_item_data(plant.get_vertex_id(found->user));
                    selection.direct_call = 1;
                } else {
                    selection.direct_call_target = nullptr;
                    selection.direct_call = 0;
                    selection.direct_call_word = 0;
                }
            }
        }
    }
    refresh();
}

// ---- drawing -------------------------------------------------------------------------------------------

void plate_button_collection_t::set_caption(int row, int column, const std::wstring& caption)
{
    if (gui::button_t* b = button(slot_of(row, column)))
        b->set_text(caption);
}

std::wstring plate_button_collection_t::caption_of(int row, int column) const
{
    gui::button_t* b = button(slot_of(row, column));
    return b ? b->get_text() : std::wstring();
}

void plate_button_collection_t::paint_cell(int row, int column, const geo::rect_t<int>& panel)
{
    gui::button_t* b = button(slot_of(row, column));
    if (!b)
        return;
    const auto [w, h] = walk_span(slot_type(row, column));
    const int cell_width = cols_ > 0 ? panel.width / cols_ : 0;
    const int cell_height = rows_ > 0 ? panel.height / rows_ : 0;
    b->set_rect(geo::rect_t<int>(cell_width * column + panel.x, cell_height * row + panel.y, cell_width * w,
                                 cell_height * h));
    if (!is_virtual_keyboard()) {
        b->set_text(button_caption(row, column));
        b->show(true);
        return;
    }
    if (grid_is_creation_caption(b->get_text()))
        b->set_text(button_caption(row, column));
}

void plate_button_collection_t::refresh()
{
    const geo::rect_t<int> panel = panel_ ? panel_->get_rect() : geo::rect_t<int>();
    if (assignment_popup_)
        assignment_popup_->show(false);
    if (is_virtual_keyboard()) {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                paint_cell(r, c, panel);
        const int type = slots_[0];
        const bool shown[5] = {false, true, type == virtual_3_e || type == virtual_2_e, type == virtual_3_e || type == virtual_1_e,
                               type == virtual_3_e || type == virtual_2_e};
        for (int slot = 0; slot < 5; ++slot)
            if (gui::button_t* b = button(slot))
                b->show(shown[slot]);
        return;
    }
    for (int r = 0; r < rows_;) {
        const int t = slot_type(r, 0);
        const auto [w, h] = walk_span(t);
        for (int k = 0; k < h && r + k < rows_; ++k)
            for (int j = 0; j < w && j < cols_; ++j)
                if (k != 0 || j != 0)
                    if (gui::button_t* b = button(slot_of(r + k, j)))
                        b->show(false);
        paint_cell(r, 0, panel);
        for (int c = w; c < cols_; ++c)
            paint_cell(r, c, panel);
        r += h;
    }
}

bool plate_button_collection_t::is_button_enabled(int row, int column) const
{
    gui::button_t* b = button(slot_of(row, column));
    return b && b->is_visible();
}

// ---- clicks ----------------------------------------------------------------------------------------------

void plate_button_collection_t::place_popup(gui::combo_t& popup, int row, int column)
{
    gui::button_t* b = button(slot_of(row, column));
    if (!b)
        return;
    const geo::rect_t<int> at = b->get_rect();
    int height = popup.get_best_size(at.width).y;
    if (height <= 0)
        height = grid_cell_height;
    popup.set_rect(geo::rect_t<int>(at.x, at.y + (at.height - height) / 2, at.width, height));
    popup.show(true);
}

void plate_button_collection_t::on_button_click(int row, int column)
{
    const int flat = row * cols_ + column;
    const bool blocked = is_component_area(row, column) || is_cover(row, column);
    switch (mode_) {
    case layout_mode_e: {
        const std::wstring caption = caption_of(row, column);
        cycle_key_type(row, column);
        refresh();
        const plant::pad_plate_key_t* key = cell_key_pad(flat);
        const int function = key ? key->key_button_func_ : plant::key_calls_user_e;
        set_key_function(caption, row, column, function);
        if (column == 0 && cols_ > 1)
            set_key_function(caption, row, 1, function);
        return;
    }
    case string_mode_e:
    case function_mode_e:
    case prefix_mode_e:
        if (!popup_flag_ || blocked || !assignment_popup_)
            return;
        if (mode_ == string_mode_e)
            fill_string_choice(row, column);
        else if (mode_ == function_mode_e)
            fill_function_choice(row, column);
        else
            fill_prefix_choice(row, column);
        place_popup(*assignment_popup_, row, column);
        return;
    default:
        if (!popup_flag_) {
            cycle_key_type(row, column);
            refresh();
            return;
        }
        if (is_virtual_keyboard()) {
            if (!layout_popup_)
                return;
            fill_layout_type_choice();
            layout_target_ = flat;
            place_popup(*layout_popup_, row, column);
            return;
        }
        if (blocked || !assignment_popup_)
            return;
        fill_user_choice(row, column);
        place_popup(*assignment_popup_, row, column);
        return;
    }
}

void plate_button_collection_t::cycle_key_type(int row, int column)
{
    const int t = slot_type(row, column);
    if (grid_is_virtual_type(t)) {
        const int n = grid_next_virtual_type(t);
        for (int& slot : slots_)
            if (grid_is_virtual_type(slot))
                slot = n;
        for (const auto& key : staged_)
            if (key && key->is_virtual_key()) {
                key->type_ = plant::pad_plate_key_t::type_e(n);
                key->layout_config_ = grid_layout_config(n);
            }
        return;
    }
    if (grid_is_component_type(t))
        return;
    const int slot = slot_of(row, column);
    if (slot >= btn_slots)
        return;
    if (fixed_ == 1) {
        slots_[slot] = t == single_e ? int(cover_e) : int(single_e);
        return;
    }
    if (column != 0)
        return;
    const int wrapped = model_ == plant::keypad_model_base_keys || model_ == plant::keypad_model_additional
                            ? int(modular_wide_e)
                            : int(single_e);
    int n = t + 1;
    if (n == double_e && model_ == 14)
        n = panel_cover_e;
    if (n == no_key_e || n == reader_area_e || n == virtual_3_e)
        n = wrapped;
    if (n == cover_e)
        n = wide_cover_e;
    if (row == rows_ - 1) {
        if (n == double_e)
            n = wide_cover_e;
        else if (n == double_cover_e)
            n = wrapped;
    } else if (grid_is_component_type(slot_type(row + 1, 0))) {
        if (n == double_cover_e)
            n = wrapped;
        else if (n == double_e)
            n = wide_cover_e;
    }
    slots_[slot] = n;
}

// ---- pop-up contents -----------------------------------------------------------------------------------

void plate_button_collection_t::fill_user_choice(int row, int column)
{
    selected_ = row * cols_ + column;
    if (!assignment_popup_ || !document_)
        return;
    const plant::plant_t& plant = document_->plant_;
    plant::plate_user_list_t users;
    plant::collect_plate_users(plant, vertex_, users);
    std::vector<gui::textlist_item_t> items;
    for (const plant::plate_user_link_t& user : users) {
        std::wstring text = plant.data(user.user).get_name();
        if (user.color == plant::side_link_color_e)
            text += L" *";
        items.push_back({text, grid_item_data(plant.get_vertex_id(user.user))});
    }
    std::stable_sort(items.begin(), items.end(), [](const gui::textlist_item_t& a, const gui::textlist_item_t& b) {
        return natural_name_less(a.text, b.text);
    });
    items.insert(items.begin(), gui::textlist_item_t{translate(L"<None>"), nullptr});
    assignment_popup_->set_items(items);
    const std::uint32_t current =
        static_cast<std::size_t>(selected_) < summary_.size() ? summary_[selected_].user : 0;
    assignment_popup_->select_data(grid_item_data(current));
}

namespace {

const plant::node_root_t* grid_root_node(const doc::document_t& document)
{
    const plant::vertex_handle_t root = plant::find_root_node(document.plant_);
    return root ? dynamic_cast<const plant::node_root_t*>(&document.plant_.data(root)) : nullptr;
}

void grid_set_first_texts(gui::combo_t& popup, const plant::text_pair_list_t& pairs)
{
    std::vector<gui::textlist_item_t> items;
    for (const auto& pair : pairs)
        items.push_back({pair.first, nullptr});
    popup.set_items(items);
}

} // namespace

void plate_button_collection_t::fill_string_choice(int row, int column)
{
    selected_ = row * cols_ + column;
    if (!assignment_popup_ || !document_)
        return;
    const plant::node_root_t* root = grid_root_node(*document_);
    grid_set_first_texts(*assignment_popup_, root ? root->call_strings_ : plant::text_pair_list_t());
}

void plate_button_collection_t::fill_prefix_choice(int row, int column)
{
    selected_ = row * cols_ + column;
    if (!assignment_popup_ || !document_)
        return;
    const plant::node_root_t* root = grid_root_node(*document_);
    plant::text_pair_list_t prefixes = root ? root->prefixes_ : plant::text_pair_list_t();
    const plant::vertex_handle_t plate = plant::find_owner_plate(document_->plant_, vertex_);
    if (plate && root && grid_used_prefixes())
        prefixes = grid_used_prefixes()(document_->plant_, plate);
    grid_set_first_texts(*assignment_popup_, prefixes);
}

void plate_button_collection_t::fill_function_choice(int row, int column)
{
    selected_ = row * cols_ + column;
    if (!assignment_popup_)
        return;
    std::vector<gui::textlist_item_t> items;
    for (int index = 0; !plant::special_function_by_index(index).empty(); ++index)
        items.push_back({plant::special_function_by_index(index), nullptr});
    assignment_popup_->set_items(items);
}

void plate_button_collection_t::fill_layout_type_choice()
{
    if (!layout_popup_)
        return;
    std::vector<gui::textlist_item_t> items;
    for (int index = 0; !layout_type_choice(index).empty(); ++index)
        items.push_back({layout_type_choice(index), nullptr});
    layout_popup_->set_items(items);
}

// ---- choices ---------------------------------------------------------------------------------------------

void plate_button_collection_t::on_choice_selected()
{
    if (!assignment_popup_ || selected_ < 0 || cols_ <= 0)
        return;
    const int row = selected_ / cols_;
    const int column = selected_ % cols_;
    const std::wstring text = assignment_popup_->get_text();
    switch (mode_) {
    case string_mode_e:
    case function_mode_e:
    case prefix_mode_e: {
        set_caption(row, column, text);
        const int function = mode_ == string_mode_e     ? plant::key_call_string_e
                             : mode_ == function_mode_e ? plant::key_special_e
                                                        : plant::key_code_prefix_e;
        set_key_function(text, row, column, function);
        take_cell(row, column);
        break;
    }
    default: {
        const std::uint32_t user = assignment_popup_->get_selected_index() >= 0
                                       ? grid_item_id(assignment_popup_->get_selected_data())
                                       : 0;
        set_key_function(text, row, column, plant::key_calls_user_e);
        assignment_popup_->show(false);
        assign_user(vertex_of(user));
        break;
    }
    }
    refresh();
}

void plate_button_collection_t::take_record(int flat, std::uint32_t user_id, const std::wstring* text)
{
    if (flat < 0 || static_cast<std::size_t>(flat) >= summary_.size() || cols_ <= 0)
        return;
    plate_button_t& record = summary_[flat];
    if (record.user == user_id)
        return;
    const int slot = slot_of(flat / cols_, flat % cols_);
    if (slot < btn_slots && slots_[slot] == cover_e)
        slots_[slot] = single_e;
    record.user = user_id;
    if (text)
        record.text = *text;
}

void plate_button_collection_t::take_cell(int row, int column)
{
    const int flat = row * cols_ + column;
    if (static_cast<std::size_t>(flat) >= baseline_.size())
        return;
    const std::uint32_t pad = baseline_[flat].pad;
    const plant::vertex_handle_t v = vertex_of(pad);
    const std::wstring name = v ? document_->plant_.data(v).get_name() : std::wstring();
    take_record(selected_, pad, &name);
}

void plate_button_collection_t::assign_user(plant::vertex_handle_t user)
{
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= summary_.size() || !document_)
        return;
    const std::uint32_t id = user ? document_->plant_.get_vertex_id(user) : 0;
    if (summary_[selected_].user == id)
        return;
    if (!user) {
        summary_[selected_].user = 0;
        summary_[selected_].text.clear();
        return;
    }
    const std::wstring name = document_->plant_.data(user).get_name();
    take_record(selected_, id, &name);
}

void plate_button_collection_t::set_key_function(const std::wstring& text, int row, int column, int function)
{
    const int flat = row * cols_ + column;
    plant::pad_plate_key_t* key = staged_pad(flat);
    if (!key)
        return;
    const std::wstring label = function == plant::key_code_prefix_e || function == plant::key_call_string_e
                                   ? text
                                   : plant::special_function_code(text);
    key->key_button_label_ = label;
    key->key_button_func_ = function;
    if (slot_type(row, column) == modular_wide_e)
        if (plant::pad_plate_key_t* next = staged_pad(flat + 1)) {
            next->key_button_label_ = label;
            next->key_button_func_ = function;
        }
}

void plate_button_collection_t::on_layout_type_selected()
{
    if (!layout_popup_ || cols_ <= 0)
        return;
    layout_popup_->show(false);
    const std::wstring chosen = layout_popup_->get_text();
    if (layout_target_ < 0 || chosen.empty())
        return;
    // The cell whose button shows the chosen caption (the last one when several do).
    int found = -1;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            if (button(slot_of(r, c)) && caption_of(r, c) == chosen)
                found = r * cols_ + c;
    const int row = layout_target_ / cols_;
    const int column = layout_target_ % cols_;
    const std::wstring old = caption_of(row, column);
    set_caption(row, column, chosen);
    set_layout_type(chosen, row, column);
    if (found >= 0 && grid_layout_type_of_caption(old) >= 0) {
        set_caption(found / cols_, found % cols_, old);
        set_layout_type(old, found / cols_, found % cols_);
    }
    refresh();
}

void plate_button_collection_t::set_layout_type(const std::wstring& caption, int row, int column)
{
    const int flat = row * cols_ + column;
    plant::pad_plate_key_t* key = staged_pad(flat);
    const int value = grid_layout_type_of_caption(caption);
    if (!key || value < 0)
        return;
    key->layout_type_ = value;
    if (value == 4)
        key->address_ = 0;
    selected_ = flat;
    take_cell(row, column);
}

// ---- settings from the keypad page --------------------------------------------------------------------

void plate_button_collection_t::set_function_mode(int mode) { mode_ = mode; }

void plate_button_collection_t::set_selection_mode(bool on)
{
    popup_flag_ = on ? 1 : 0;
    if (assignment_popup_)
        assignment_popup_->show(false);
    if (layout_popup_)
        layout_popup_->show(false);
    refresh();
}

void plate_button_collection_t::set_homepage_message(const std::wstring& text)
{
    if (plant::pad_plate_key_t* key = staged_pad(1))
        key->homepage_message_ = text;
}

void plate_button_collection_t::set_search_type(int value)
{
    int last = -1;
    for (std::size_t k = 0; k < staged_.size(); ++k) {
        plant::pad_plate_key_t* key = staged_[k].get();
        if (key && key->is_virtual_key() && key->layout_type_ >= 0 && key->layout_type_ <= 3) {
            key->layout_type_ = value;
            last = static_cast<int>(k);
        }
    }
    if (last < 0)
        return;
    selected_ = last;
    take_record(last, baseline_[last].pad, nullptr);
}

void plate_button_collection_t::set_search_group_level(int value)
{
    for (const auto& key : staged_)
        if (key && key->is_virtual_key() && key->layout_type_ == 2)
            key->search_group_level_ = value;
}

void plate_button_collection_t::set_direct_call(void* target)
{
    if (!document_)
        return;
    set_call_target(plant::item_value_vertex(document_->plant_, static_cast<int>(grid_item_id(target))));
}

void plate_button_collection_t::set_call_target(plant::vertex_handle_t device)
{
    if (!document_ || !device || !document_->plant_.contains(device))
        return;
    const plant::plant_t& plant = document_->plant_;
    const auto* addressable = dynamic_cast<const plant::node_addressable_t*>(&plant.data(device));
    const std::uint32_t address = addressable ? addressable->get_address() : 0;
    int last = -1;
    for (std::size_t k = 0; k < staged_.size(); ++k) {
        plant::pad_plate_key_t* key = staged_[k].get();
        if (key && key->is_virtual_key() && key->layout_type_ == 4) {
            key->address_ = address;
            last = static_cast<int>(k);
        }
    }
    virtual_keyboard_selection().direct_call_word = address;
    if (last < 0)
        return;
    selected_ = last;
    const std::wstring name = plant.data(device).get_name();
    take_record(last, plant.get_vertex_id(device), &name);
}

// ---- commit ------------------------------------------------------------------------------------------------

void plate_button_collection_t::apply_keys(doc::document_t& document, plant::vertex_handle_t vertex,
                                           plant::node_keyboard_t&)
{
    apply(document, vertex);
}

void plate_button_collection_t::apply(doc::document_t& document, plant::vertex_handle_t vertex)
{
    if (is_virtual_keyboard())
        virtual_keyboard_selection().clear();
    if (&document != document_ || vertex != vertex_ || cols_ <= 0)
        return;
    plant::plant_t& plant = document.plant_;
    doc::update_strategy_t* strategy = &doc::details::update_strategy_pad_owner_t::instance();
    const std::size_t cells = std::min(baseline_.size(), summary_.size());

    // Shapes, degrees and the staged key settings.
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * cols_ + c);
            if (i >= cells)
                continue;
            const int t = slot_type(r, c);
            if (grid_is_component_type(t))
                continue;
            const plant::vertex_handle_t pad = plant.find_vertex(baseline_[i].pad);
            const auto* live = pad ? dynamic_cast<const plant::pad_plate_key_t*>(&plant.data(pad)) : nullptr;
            if (!live)
                continue;
            boost::shared_ptr<plant::pad_plate_key_t> next = grid_copy_key_pad(i < staged_.size() && staged_[i] ? *staged_[i] : *live);
            const bool shown = is_button_enabled(r, c);
            if (!(baseline_[i].key == t && (live->degree_ != 0) == shown)) {
                std::uint32_t degree = 1;
                if (!shown || is_cover(r, c)) {
                    summary_[i].user = 0;
                    degree = 0;
                }
                next->number_ = summary_[i].number;
                next->type_ = plant::pad_plate_key_t::type_e(t);
                next->degree_ = degree;
                if (grid_is_virtual_type(t))
                    next->layout_config_ = grid_layout_config(t);
            } else {
                next->number_ = live->number_;
                next->type_ = live->type_;
                next->degree_ = live->degree_;
            }
            if (!grid_same_key_pad(*next, *live))
                document.update_vertex(pad, next, strategy);
        }

    // Links: the key pad's attachment follows the edited record's user.
    for (std::size_t i = 0; i < cells; ++i) {
        if (summary_[i].user == baseline_[i].user)
            continue;
        const plant::vertex_handle_t pad = plant.find_vertex(baseline_[i].pad);
        if (!pad)
            continue;
        const plant::out_edge_iterator_t first = plant::skip_pad_edges(plant, pad);
        if (first != plant.incident_edges(pad).second)
            document.remove_edge(*first, strategy);
        if (summary_[i].user != 0)
            if (const plant::vertex_handle_t user = plant.find_vertex(summary_[i].user))
                document.add_edge(pad, user, 0, plant::attach_color_e, strategy);
    }
    LZ_ASSERT(baseline_.size() == summary_.size());
}

// ---- installation ------------------------------------------------------------------------------------------

void install_button_grid()
{
    plant::keypad_page_services().make_grid = [](gui::container_t& container,
                                                 int model) -> std::unique_ptr<plant::keypad_grid_t> {
        if (model < 0 || model >= keys_number)
            return nullptr;
        auto grid = std::make_unique<plate_button_collection_t>(model);
        grid->create_widgets(container);
        return grid;
    };
}

} // namespace gui::details
