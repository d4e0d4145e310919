#pragma once
// The name labels that go behind the call buttons of an entrance panel. Each keypad or button
// module gives one block: a title line (the panel's and the keypad's names), then one label
// per key, sized to the key, with crop marks at its corners and the user's name (or the key's
// function text) in it. The blocks are laid out in a grid on the page and printed through
// the printing layer (shell/printing.hpp). All lengths are in millimetres.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/plant.hpp"
#include "shell/printing.hpp"

namespace prn {

// Label kinds: for key types 0 to 8 the number of grid cells the key covers; 10 the wide
// and 12 the single keys of modular key modules (two kind-12 labels share one label, each
// in a half).
// The label kind of a key type (kind 1 for a type of no other kind).
int label_kind(int key_type);
// Width and height of a label of the kind; 0 x 0 for an unknown kind.
mm_point_t label_size(int kind);
// The text size of a label of the kind.
double label_text_size(int kind);

// Block and page geometry.
inline constexpr double label_block_margin = 3;      // inner margin on every side
inline constexpr double label_title_height = 10;     // the title box
inline constexpr double label_first_row = 16;        // first label row below the block's top
inline constexpr double label_title_text_size = 2.5;
inline constexpr double label_line_width = 0.1;
inline constexpr double label_mark_length = 2.5;     // each stroke of a crop mark
inline constexpr double label_page_margin = 5;       // page top and left, and between blocks
inline constexpr double label_pair_width = 2 * 24.7; // a row of two single labels

struct button_label_t {
    std::wstring text;
    int kind = 1;
    friend bool operator==(const button_label_t&, const button_label_t&) = default;
};

// One keypad's block.
class label_group_t {
public:
    label_group_t() = default;
    explicit label_group_t(std::wstring title) : title_(std::move(title)) {}

    // Width and height including margins and title: the labels are laid out in rows, a
    // label of kind 1 or 12 sharing its row with the label after it, any other alone.
    mm_point_t size() const;
    // Draws the block with its top-left corner at `position`: the title, the labels, and an
    // outline unless the block holds modular-key labels (kinds 10 and 12).
    void draw(page_t& page, mm_point_t position) const;
    // Draws one label at `position`. With marks: the kind's text size is set and the four
    // crop marks drawn; without, the text size of the label before stays. A kind-12 label
    // fills the left half with marks and the right half without. Returns (0, label height).
    mm_point_t draw_label(page_t& page, const button_label_t& label, mm_point_t position, bool with_marks) const;

    std::wstring title_;
    std::vector<button_label_t> labels_;

private:
    // One row of labels: its first label and the one sharing the row (or none).
    struct row_t {
        std::size_t first;
        std::size_t partner; // labels_.size() for none
    };
    std::vector<row_t> rows() const;

    // The text size in force while a block is drawn (dropped at the end of the draw).
    mutable std::shared_ptr<property_t> text_font_;
};

// The printable document of one print command.
class document_labels_t : public document_t {
public:
    explicit document_labels_t(std::wstring title);

    std::wstring get_title() override;
    // The number of pages for blocks laid out in a grid with margins of 5 on a page of this
    // size (whole mm). Worked out once: later calls give the same count whatever the size.
    // Throws std::runtime_error "Page too small." when not one block fits (and works it out
    // again on the next call).
    int get_page_count(double page_width, double page_height) override;
    // Draws the blocks of page n (from 1), row by row, each centred in its cell across.
    void print_page(page_t& page, int page_number) override;

    void add_block(label_group_t block) { blocks_.push_back(std::move(block)); }
    const std::vector<label_group_t>& blocks() const { return blocks_; }
    int blocks_per_row() const { return blocks_per_row_; }
    int rows_per_page() const { return rows_per_page_; }

private:
    std::wstring title_;
    int page_count_ = -1;
    int blocks_per_row_ = 0;
    int rows_per_page_ = 0;
    int blocks_per_page_ = 0;
    std::vector<label_group_t> blocks_;
};

// Adds the block of the keypad at `vertex` (when it holds one) and, when recursive, of every
// keypad below it in the containment tree. A block's title is `title`, a blank and the
// keypad's name.
void fill_labels(const plant::plant_t& plant, plant::vertex_handle_t vertex, const std::wstring& title,
                 document_labels_t& document, bool recursive);
// The document of the labels below the vertex: titled with the name of the nearest panel at
// or above it (empty when none), filled with fill_labels.
std::shared_ptr<document_labels_t> make_label_document(const plant::plant_t& plant, std::uint32_t vertex_id,
                                                       bool whole_panel);
// "Print labels": the labels of every keypad below a panel (whole_panel) or of one keypad,
// printed through the process-wide printer (its print dialog first). A document that cannot
// be laid out ("Page too small.") ends the job with nothing printed, and its text is shown in
// a message box.
void print_labels(const plant::plant_t& plant, std::uint32_t vertex_id, bool whole_panel);

} // namespace prn
