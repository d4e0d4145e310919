#include "panel_catalogue/keypad_models.hpp"

#include <algorithm>
#include <set>

#include "base/assert.hpp"
#include "base/natural_name.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/user_nodes.hpp"

namespace gui::details {

namespace {

using namespace plant::key_types;

const plate_model_t plate_models[keys_number] = {
    {4, 2, 0, L"Built in module", single_e},
    {10, 2, 0, L"5  buttons", double_e},
    {10, 2, 0, L"10 buttons", wide_e},
    {10, 2, 0, L"20 buttons", single_e},
    {2, 2, 0, L"Built in module", wide_e},
    {2, 2, 0, L"Built in module", double_e},
    {4, 2, 1, L"Module GLM", single_e},
    {2, 2, 1, L"Base connector", single_e},
    {1, 2, 1, L"Brelon buttons", single_e},
    {1, 2, 0, L"Base keys", modular_single_e},
    {4, 2, 0, L"Modular additional", modular_single_e},
    {2, 3, 0, L"", virtual_3_e},
    {5, 1, 0, L"", single_e},
    {5, 2, 0, L"", single_e},
    {2, 2, 0, L"Built in module", wide_e},
};

// (columns, rows) by key type 0 to 16.
constexpr std::pair<int, int> key_spans[] = {
    {1, 1}, {2, 1}, {2, 2}, {1, 1}, {2, 1}, {2, 2}, {2, 2}, {2, 3}, {2, 4},
    {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1}, {0, 0},
};

// The layout-type choice: caption and the layout type it stands for.
struct layout_choice_t {
    const wchar_t* caption;
    int value;
};
constexpr layout_choice_t layout_choices[] = {{L"Contacts", 0}, {L"Access", 6}, {L"Keypad", 5}, {L"Call", 4}};

bool is_cover_type(int type)
{
    return type == cover_e || type == wide_cover_e || type == double_cover_e || type == panel_cover_e;
}

bool is_virtual_type(int type) { return type >= virtual_3_e && type <= virtual_0_e; }

} // namespace

const plate_model_t& get_plate_model(int model)
{
    LZ_ASSERT(model >= 0 && model < keys_number);
    return plate_models[model];
}

std::pair<int, int> key_span(int type)
{
    if (type < 0 || type >= static_cast<int>(std::size(key_spans)))
        return {0, 0};
    return key_spans[type];
}

std::pair<int, int> walk_span(int type)
{
    auto [w, h] = key_span(type);
    return {std::max(w, 1), std::max(h, 1)};
}

// ---- the grid ----------------------------------------------------------------------------------------

plate_button_layout_t::plate_button_layout_t(int model) { set_model(model); }
plate_button_layout_t::~plate_button_layout_t() = default;

void plate_button_layout_t::set_model(int model)
{
    model_ = model;
    apply_model(get_plate_model(model));
}

void plate_button_layout_t::apply_model(const plate_model_t& record)
{
    const plate_model_t* data = &record;
    if (data->key != virtual_3_e) {
        LZ_ASSERT(data->rows <= btn_rows_e);
        LZ_ASSERT(data->cols <= btn_cols_e);
    }
    rows_ = data->rows;
    cols_ = data->cols;
    fixed_ = data->fixed;
    slots_.fill(0);
    const auto [w, h] = walk_span(data->key);
    for (int a = 0; a < rows_; a += h)
        for (int c = 0; c < cols_; c += w)
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < w; ++dx) {
                    const int slot = slot_of(a + dy, c + dx);
                    if (slot < btn_slots)
                        slots_[slot] = dx == 0 && dy == 0 ? int(data->key) : int(cover_e);
                }
}

int plate_button_layout_t::slot_type(int row, int column) const
{
    const int slot = slot_of(row, column);
    return slot >= 0 && slot < btn_slots ? slots_[slot] : int(no_key_e);
}

bool plate_button_layout_t::is_cover(int row, int column) const { return is_cover_type(slot_type(row, column)); }

bool plate_button_layout_t::is_button_enabled(int, int) const { return true; }

const plant::pad_plate_key_t* plate_button_layout_t::cell_key_pad(int flat) const
{
    if (!document_ || flat < 0)
        return nullptr;
    const plate_button_list_t& records = static_cast<std::size_t>(flat) < baseline_.size() ? baseline_ : summary_;
    if (static_cast<std::size_t>(flat) >= records.size())
        return nullptr;
    const plant::vertex_handle_t pad = document_->plant_.find_vertex(records[flat].pad);
    return pad ? dynamic_cast<const plant::pad_plate_key_t*>(&document_->plant_.data(pad)) : nullptr;
}

std::wstring plate_button_layout_t::button_caption(int row, int column) const
{
    const int flat = row * cols_ + column;
    const int type = slot_type(row, column);
    if (is_cover_type(type))
        return translate(L"Cover");
    std::wstring caption;
    if (is_virtual_type(type)) {
        if (const plant::pad_plate_key_t* key = cell_key_pad(flat))
            caption = layout_type_caption(key->layout_type_);
    } else if (!summary_.empty()) {
        const plant::pad_plate_key_t* key = cell_key_pad(flat);
        const std::int32_t function = key ? key->key_button_func_ : plant::key_calls_user_e;
        if (function == plant::key_code_prefix_e || function == plant::key_call_string_e)
            caption = key->key_button_label_;
        else if (function == plant::key_special_e)
            caption = plant::special_function_name(key->key_button_label_);
        else if (static_cast<std::size_t>(flat) < summary_.size())
            caption = summary_[flat].text;
    }
    if (!caption.empty())
        return caption;
    // The ordinal: keys counted on the slots before this one.
    int count = 0;
    for (int p = 0; p < flat;) {
        const int t = p < btn_slots ? slots_[p] : int(no_key_e);
        if (t == single_e || t == panel_cover_e) {
            ++count;
            p += 1;
        } else if (t == wide_e) {
            ++count;
            p += 2;
        } else if (t == double_e) {
            ++count;
            p += 4;
        } else {
            p += 1;
        }
    }
    return std::to_wstring(count + 1);
}

void plate_button_layout_t::cell_addresses(const plate_button_list_t& records, std::vector<std::uint32_t>& out) const
{
    std::array<std::uint32_t, btn_slots> scratch{};
    for (int r = 0; r < rows_;) {
        int h = 1;
        for (int c = 0; c < cols_;) {
            const std::size_t index = static_cast<std::size_t>(r * cols_ + c);
            const plate_button_t& record = index < records.size() ? records[index] : default_;
            const auto [w, rows_covered] = walk_span(record.key);
            h = rows_covered;
            if (record.key == cover_e && record.address != 0)
                stdext::assertion_failed("!(it->key == plant::pad_plate_key_t::cover_e && it->address != 0)");
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < w; ++dx) {
                    const int slot = slot_of(r + dy, c + dx);
                    if (r + dy < btn_rows_e && slot < btn_slots)
                        scratch[slot] = record.address;
                }
            c += w;
        }
        r += h;
    }
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            const int slot = slot_of(r, c);
            out.push_back(slot < btn_slots ? scratch[slot] : 0);
        }
}

// ---- captions --------------------------------------------------------------------------------------

std::wstring layout_type_caption(int value)
{
    if (value >= 0 && value <= 3)
        return translate(L"Contacts");
    if (value == 4)
        return translate(L"Call");
    if (value == 5)
        return translate(L"Keypad");
    if (value == 6)
        return translate(L"Access");
    return std::wstring();
}

std::wstring layout_type_choice(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(layout_choices)))
        return std::wstring();
    return translate(layout_choices[index].caption);
}

int layout_type_choice_value(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(layout_choices)))
        return -1;
    return layout_choices[index].value;
}

int default_layout_type(int position)
{
    switch (position) {
    case 1:
        return 0;
    case 3:
        return 6;
    case 4:
        return 5;
    case 5:
        return 4;
    default:
        return -1;
    }
}

} // namespace gui::details

namespace plant {

namespace {

using namespace key_types;

struct special_function_t {
    const wchar_t* code;
    const wchar_t* name;
};
constexpr special_function_t special_functions[] = {
    {L"CX", L"Cancel (x)"}, {L"B", L"Bell"}, {L"D", L"Open door"}, {L"CL", L"Clear (<)"}};

// Whether a node of the vertex, or one of its containment ancestors, owns a user-group pad.
bool ancestors_own_user_group(const plant_t& plant, vertex_handle_t vertex)
{
    vertex_handle_t v = find_parent_node(plant, vertex, tree_categories());
    // A walk longer than the plant has vertices would be a cycle: stop there.
    for (std::size_t steps = 0; v && steps <= plant.num_vertices(); ++steps) {
        if (plant.find_pad(v, user_group_e))
            return true;
        v = find_parent_node(plant, v, tree_categories());
    }
    return false;
}

void collect_group_users_from(const plant_t& plant, vertex_handle_t pad, plate_user_list_t& out,
                              std::set<vertex_handle_t>& seen_pads)
{
    if (!pad || !seen_pads.insert(pad).second)
        return;
    vertex_list_t attached;
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
        const std::int32_t color = plant.edge_color(*it);
        if (color == own_pad_color_e)
            continue;
        const vertex_handle_t v = plant.far_end(*it);
        if (v == pad)
            continue;
        if (dynamic_cast<const node_user_marlo_t*>(&plant.data(v)) && !ancestors_own_user_group(plant, v)) {
            const bool known = std::any_of(out.begin(), out.end(), [v](const plate_user_link_t& u) { return u.user == v; });
            if (!known)
                out.push_back({v, pad, color, plant.graph()[*it].extra});
        }
        if (std::find(attached.begin(), attached.end(), v) == attached.end())
            attached.push_back(v);
    }
    const category_mask_t& tree = tree_categories();
    for (vertex_handle_t v : attached)
        for (auto [it, end] = plant.incident_edges(v); it != end; ++it) {
            if (plant.edge_color(*it) != own_pad_color_e)
                continue;
            const vertex_handle_t own = plant.far_end(*it);
            if (plant.data(own).type() == pad_e && tree.test(plant.data(own).category()))
                collect_group_users_from(plant, own, out, seen_pads);
        }
}

} // namespace

std::wstring special_function_name(const std::wstring& code)
{
    for (const special_function_t& f : special_functions)
        if (code == f.code)
            return translate(f.name);
    return std::wstring();
}

std::wstring special_function_code(const std::wstring& name)
{
    for (const special_function_t& f : special_functions)
        if (name == translate(f.name))
            return f.code;
    return std::wstring();
}

std::wstring special_function_by_index(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(special_functions)))
        return std::wstring();
    return translate(special_functions[index].name);
}

bool make_key_button(const plant_t& plant, vertex_handle_t vertex, gui::details::plate_button_t& out)
{
    const auto* key = vertex ? dynamic_cast<const pad_plate_key_t*>(&plant.data(vertex)) : nullptr;
    if (!key)
        return false;
    out.key = key->type_;
    out.number = key->number_;
    out.pad = plant.get_vertex_id(vertex);
    out.address = 0;
    out.user = key->type_ >= virtual_3_e && key->type_ <= virtual_0_e ? key->type_ - virtual_3_e + 1 : 0;
    if (key->is_virtual_key()) {
        lidra_layout_state_t& selection = gui::details::virtual_keyboard_selection();
        if (key->layout_type_ == 4) {
            if (key->address_ != 0 && key->address_ != unset_key_address) {
                out.address = key->address_;
                selection.direct_call_word = key->address_;
            }
        } else if (key->layout_type_ >= 0 && key->layout_type_ <= 3) {
            selection.search_type = key->layout_type_;
            if (key->layout_type_ == 2)
                selection.search_group = key->search_group_level_;
        }
        if (!key->homepage_message_.empty())
            selection.homepage_message = key->homepage_message_;
    }
    out.text.clear();
    if (key->type_ < single_e || key->type_ > modular_single_e)
        return true;
    const out_edge_iterator_t first = skip_pad_edges(plant, vertex);
    if (first != plant.incident_edges(vertex).second) {
        const vertex_handle_t attached = plant.far_end(*first);
        out.user = plant.get_vertex_id(attached);
        const vertex_data_t& data = plant.data(attached);
        if (const auto* named = dynamic_cast<const node_named_t*>(&data)) {
            out.text = named->get_name();
            if (const auto* user = dynamic_cast<const node_user_marlo_t*>(&data)) {
                out.address = user->get_address();
            } else {
                const std::wstring type = named->get_type_name();
                if (type == L"gorra_module")
                    out.key = gorra_area_e;
                else if (type == L"rfid_reader")
                    out.key = reader_area_e;
                else if (type == L"module-combo")
                    out.key = fastel_area_e;
            }
        }
    }
    switch (key->key_button_func_) {
    case key_code_prefix_e:
    case key_call_string_e:
        out.text = key->key_button_label_;
        break;
    case key_special_e:
        out.text = special_function_name(key->key_button_label_);
        break;
    default:
        return true;
    }
    out.address = function_key_address;
    out.user = 0;
    return true;
}

void collect_key_buttons(const node_keyboard_t&, const plant_t& plant, vertex_handle_t vertex,
                         gui::details::plate_button_list_t& out)
{
    out.clear();
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != own_pad_color_e)
            continue;
        gui::details::plate_button_t record;
        if (make_key_button(plant, plant.far_end(*it), record))
            out.push_back(std::move(record));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const gui::details::plate_button_t& a, const gui::details::plate_button_t& b) {
                         return a.number < b.number;
                     });
}

vertex_handle_t find_chain_parent(const plant_t& plant, vertex_handle_t vertex)
{
    vertex_list_t parents;
    collect_parent_nodes(plant, vertex, key_module_categories(), parents);
    if (parents.empty())
        return nullptr;
    LZ_ASSERT(parents.size() == 1);
    return parents.front();
}

vertex_handle_t find_owner_plate(const plant_t& plant, vertex_handle_t vertex)
{
    vertex_handle_t v = vertex ? find_parent_node(plant, vertex, tree_categories()) : nullptr;
    for (std::size_t steps = 0; v && steps <= plant.num_vertices(); ++steps) {
        if (dynamic_cast<const node_plate_t*>(&plant.data(v)))
            return v;
        v = find_parent_node(plant, v, tree_categories());
    }
    return nullptr;
}

void collect_plate_users(const plant_t& plant, vertex_handle_t vertex, plate_user_list_t& out)
{
    std::set<vertex_handle_t> seen_pads;
    vertex_handle_t v = vertex;
    for (std::size_t steps = 0; v && steps <= plant.num_vertices(); ++steps) {
        if (const vertex_handle_t pad = plant.find_pad(v, user_group_e))
            collect_group_users_from(plant, pad, out, seen_pads);
        v = find_parent_node(plant, v, tree_categories());
    }
}

void collect_group_users(const plant_t& plant, vertex_handle_t pad, plate_user_list_t& out)
{
    std::set<vertex_handle_t> seen_pads;
    collect_group_users_from(plant, pad, out, seen_pads);
}

void sort_users_by_name(const plant_t& plant, plate_user_list_t& users)
{
    std::stable_sort(users.begin(), users.end(), [&plant](const plate_user_link_t& a, const plate_user_link_t& b) {
        return natural_name_less(plant.data(a.user).get_name(), plant.data(b.user).get_name());
    });
}

int keypad_model(const node_keyboard_t& keypad) { return keypad.model_; }

const gui::details::plate_model_t& keypad_model_record(const node_keyboard_t& keypad)
{
    return gui::details::get_plate_model(keypad.model_);
}

void collect_cell_addresses(const plant_t& plant, vertex_handle_t keypad, std::vector<std::uint32_t>& out)
{
    const auto* node = keypad ? dynamic_cast<const node_keyboard_t*>(&plant.data(keypad)) : nullptr;
    if (!node)
        return;
    gui::details::plate_button_list_t records;
    collect_key_buttons(*node, plant, keypad, records);
    const gui::details::plate_button_layout_t layout(node->model_);
    layout.cell_addresses(records, out);
}

void install_keypad_models()
{
    keyboard_model_hook() = [](const vertex_data_t& data) {
        const auto* keypad = dynamic_cast<const node_keyboard_t*>(&data);
        return keypad ? keypad->model_ : -1;
    };
}

} // namespace plant
