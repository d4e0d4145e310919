#include "panel_catalogue/labels.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "aspects/modules.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "shell/dialog_general.hpp"
#include "panel_catalogue/keypad_models.hpp"

namespace prn {

namespace {

struct kind_record_t {
    int kind;
    double width;
    double height;
    double text_size;
};

constexpr kind_record_t kind_table[] = {
    {1, 24.7, 13.0, 3.125}, {2, 53.0, 13.0, 3.75},   {4, 53.0, 33.0, 4.375},  {6, 53.0, 46.0, 4.375},
    {8, 53.0, 66.0, 4.375}, {10, 66.2, 14.6, 3.125}, {12, 54.6, 14.6, 3.125},
};

const kind_record_t* find_kind(int kind)
{
    for (const kind_record_t& record : kind_table)
        if (record.kind == kind)
            return &record;
    return nullptr;
}

mm_point_t operator+(mm_point_t a, mm_point_t b) { return mm_point_t(a.x + b.x, a.y + b.y); }
mm_point_t& operator+=(mm_point_t& a, mm_point_t b) { return a = a + b; }

// A kind-1 or kind-12 label shares its row with the label after it.
bool shares_row(int kind) { return kind == 1 || kind == 12; }

} // namespace

int label_kind(int key_type)
{
    switch (key_type) {
    case 1:
    case 4:
        return 2;
    case 2:
    case 5:
    case 6:
    case 11:
        return 4;
    case 7:
        return 6;
    case 8:
        return 8;
    case 9:
    case 15:
        return 10;
    case 10:
        return 12;
    default:
        return 1;
    }
}

mm_point_t label_size(int kind)
{
    const kind_record_t* record = find_kind(kind);
    return record ? mm_point_t(record->width, record->height) : mm_point_t(0, 0);
}

double label_text_size(int kind)
{
    const kind_record_t* record = find_kind(kind);
    return record ? record->text_size : kind_table[0].text_size;
}

// ---- block -----------------------------------------------------------------------------------

std::vector<label_group_t::row_t> label_group_t::rows() const
{
    std::vector<row_t> out;
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        if (shares_row(labels_[i].kind) && i + 1 < labels_.size()) {
            out.push_back(row_t{i, i + 1});
            ++i;
        } else {
            out.push_back(row_t{i, labels_.size()});
        }
    }
    return out;
}

mm_point_t label_group_t::size() const
{
    double width = 0;
    double height = 0;
    for (const row_t& row : rows()) {
        const int kind = labels_[row.first].kind;
        const mm_point_t label = label_size(kind);
        width = std::max(width, kind == 1 ? label_pair_width : label.x);
        height += label.y;
    }
    return mm_point_t(width + 2 * label_block_margin, height + label_first_row + label_block_margin);
}

void label_group_t::draw(page_t& page, mm_point_t position) const
{
    const mm_point_t block = size();
    {
        const std::shared_ptr<property_t> font = page.make_font(label_title_text_size, std::wstring());
        page.draw_text(position + mm_point_t(label_block_margin, label_block_margin),
                       mm_point_t(block.x - 2 * label_block_margin, label_title_height), title_);
    }
    const std::shared_ptr<property_t> pen = page.make_pen(0, label_line_width);
    mm_point_t cursor = position + mm_point_t(label_block_margin, label_first_row);
    bool frame = true;
    for (const row_t& row : rows()) {
        const button_label_t& first = labels_[row.first];
        const button_label_t* partner = row.partner < labels_.size() ? &labels_[row.partner] : nullptr;
        switch (first.kind) {
        case 1: {
            const double x = (block.x - label_pair_width) / 2 - label_block_margin;
            draw_label(page, first, cursor + mm_point_t(x, 0), true);
            if (partner)
                cursor += draw_label(page, *partner, cursor + mm_point_t(x + label_size(1).x, 0), true);
            break;
        }
        case 10:
            frame = false;
            cursor += draw_label(page, first, cursor, true);
            break;
        case 12: {
            frame = false;
            mm_point_t advance = draw_label(page, first, cursor, true);
            if (partner)
                advance = draw_label(page, *partner, cursor, false);
            cursor += advance;
            break;
        }
        default:
            cursor += draw_label(page, first, cursor, true);
            break;
        }
    }
    text_font_.reset();
    if (frame) {
        const mm_point_t corners[] = {position, position + mm_point_t(block.x, 0), position + block,
                                      position + mm_point_t(0, block.y), position};
        for (std::size_t i = 0; i + 1 < std::size(corners); ++i)
            page.draw_line(corners[i], corners[i + 1]);
    }
}

mm_point_t label_group_t::draw_label(page_t& page, const button_label_t& label, mm_point_t position,
                                     bool with_marks) const
{
    const mm_point_t size = label_size(label.kind);
    if (with_marks) {
        // The previous size goes first: dropping it after making the new one would bring
        // back the size in force before it.
        text_font_.reset();
        text_font_ = page.make_font(label_text_size(label.kind), std::wstring());
        const double m = label_mark_length;
        struct mark_t {
            mm_point_t corner;
            double dx;
            double dy;
        };
        const mark_t marks[] = {{position, m, m},
                                {position + mm_point_t(0, size.y), m, -m},
                                {position + mm_point_t(size.x, 0), -m, m},
                                {position + size, -m, -m}};
        for (const mark_t& mark : marks) {
            page.draw_line(mark.corner, mark.corner + mm_point_t(mark.dx, 0));
            page.draw_line(mark.corner, mark.corner + mm_point_t(0, mark.dy));
        }
    }
    if (label.kind != 12)
        page.draw_text(position, size, label.text);
    else if (with_marks)
        page.draw_text(position, mm_point_t(size.x / 2, size.y), label.text);
    else
        page.draw_text(position + mm_point_t(size.x / 2, 0), mm_point_t(size.x / 2, size.y), label.text);
    return mm_point_t(0, size.y);
}

// ---- document --------------------------------------------------------------------------------

document_labels_t::document_labels_t(std::wstring title) : title_(std::move(title)) {}

std::wstring document_labels_t::get_title() { return title_; }

int document_labels_t::get_page_count(double page_width, double page_height)
{
    if (page_count_ >= 0)
        return page_count_;
    mm_point_t largest(0, 0);
    for (const label_group_t& block : blocks_) {
        const mm_point_t size = block.size();
        largest.x = std::max(largest.x, size.x);
        largest.y = std::max(largest.y, size.y);
    }
    // A page narrower than its margin fits nothing (never a negative count).
    const auto fitting = [](double page, double block) {
        return std::max(0, static_cast<int>((page - label_page_margin) / (block + label_page_margin)));
    };
    const int per_row = fitting(page_width, largest.x);
    const int rows = fitting(page_height, largest.y);
    if (per_row * rows == 0)
        throw std::runtime_error("Page too small.");
    blocks_per_row_ = per_row;
    rows_per_page_ = rows;
    blocks_per_page_ = per_row * rows;
    const int blocks = static_cast<int>(blocks_.size());
    page_count_ = (blocks + blocks_per_page_ - 1) / blocks_per_page_;
    return page_count_;
}

void document_labels_t::print_page(page_t& page, int page_number)
{
    if (blocks_per_page_ <= 0 || page_number < 1)
        return;
    const mm_point_t paper = page.get_size();
    const double cell_width = (paper.x - (label_page_margin * blocks_per_row_ + label_page_margin)) / blocks_per_row_;
    const double cell_height = (paper.y - (label_page_margin * rows_per_page_ + label_page_margin)) / rows_per_page_;
    std::size_t next = static_cast<std::size_t>(page_number - 1) * static_cast<std::size_t>(blocks_per_page_);
    for (int i = 0; i < rows_per_page_; ++i) {
        for (int j = 0; j < blocks_per_row_; ++j) {
            if (next >= blocks_.size())
                return;
            const label_group_t& block = blocks_[next++];
            const double x = j * cell_width + (cell_width - block.size().x) / 2 + label_page_margin;
            const double y = i * cell_height + label_page_margin;
            block.draw(page, mm_point_t(x, y));
        }
    }
}

// ---- filling and printing ----------------------------------------------------------------------

void fill_labels(const plant::plant_t& plant, plant::vertex_handle_t vertex, const std::wstring& title,
                 document_labels_t& document, bool recursive)
{
    if (!vertex || !plant.contains(vertex))
        return;
    if (const auto* keypad = dynamic_cast<const plant::node_keyboard_t*>(&plant.data(vertex))) {
        gui::details::plate_button_list_t buttons;
        plant::collect_key_buttons(*keypad, plant, vertex, buttons);
        label_group_t block(title + L" " + keypad->get_name());
        for (std::size_t i = 0; i < buttons.size();) {
            const int kind = label_kind(buttons[i].key);
            block.labels_.push_back(button_label_t{buttons[i].text, kind});
            // Skip the cells the key covers.
            i += kind == 10 ? 2 : kind == 12 ? 1 : static_cast<std::size_t>(kind);
        }
        document.add_block(std::move(block));
    }
    if (!recursive)
        return;
    for (plant::vertex_handle_t child : plant::get_child_nodes(plant, vertex, plant::tree_categories()))
        fill_labels(plant, child, title, document, true);
}

std::shared_ptr<document_labels_t> make_label_document(const plant::plant_t& plant, std::uint32_t vertex_id,
                                                       bool whole_panel)
{
    const plant::vertex_handle_t vertex = plant.find_vertex(vertex_id);
    std::wstring title;
    for (plant::vertex_handle_t at = vertex; at; at = plant::find_parent_node(plant, at, plant::tree_categories())) {
        if (const auto* panel = dynamic_cast<const plant::node_plate_t*>(&plant.data(at))) {
            title = panel->get_name();
            break;
        }
    }
    auto document = std::make_shared<document_labels_t>(title);
    fill_labels(plant, vertex, title, *document, whole_panel);
    return document;
}

void print_labels(const plant::plant_t& plant, std::uint32_t vertex_id, bool whole_panel)
{
    std::shared_ptr<document_labels_t> document = make_label_document(plant, vertex_id, whole_panel);
    try {
        get_printer().print(gui::dialog_parent(), std::move(document));
    } catch (const std::exception& error) {
        // The printer has ended the job; the document's own failure ("Page too small.").
        msg_box_t(mb_ok_e | mb_error_e, translate(L"Printing")) << translate_string(from_utf8(error.what()));
    }
}

} // namespace prn
