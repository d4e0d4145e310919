#pragma once
// The merge dialog: the users that the tool and an IP device both hold in different versions,
// one line each in a list of the tool's versions and the same line in a list of the device's
// (web) versions. The installer picks, line by line or for all lines, which version wins, or
// leaves a line unchanged; the row colours show the choice (green: accepted, red: dropped,
// yellow: unchanged).
//
// It runs on the GUI thread while the programming worker waits for it: the dialog and the
// call that shows it share a merge_hand_off_t, and the worker goes on once the last share is
// gone (see user_merge.hpp).
#include <cstdint>
#include <future>
#include <map>
#include <memory>

#include "gui/container.hpp"
#include "gui/dialog.hpp"
#include "gui/gui_invoker.hpp"
#include "views/view_user_entries.hpp"

namespace plant {

class node_user_marlo_t;

// Fulfils its promise when destroyed, so the waiting side wakes whether the dialog ran, was
// closed in any way, or its call was dropped unrun.
class merge_hand_off_t {
public:
    merge_hand_off_t() = default;
    merge_hand_off_t(const merge_hand_off_t&) = delete;
    merge_hand_off_t& operator=(const merge_hand_off_t&) = delete;
    ~merge_hand_off_t() { done_.set_value(); }

    // Ready once this object is gone. Called once.
    std::future<void> done() { return done_.get_future(); }

private:
    std::promise<void> done_;
};

// GUI thread: shows the merge dialog of `output` modally on the main window, then lets go of
// the hand-off.
void show_merge_dialog(std::shared_ptr<merge_hand_off_t> hand_off, merge_output_t& output);

} // namespace plant

namespace gui {

class dialog_merge_users_t : public dialog_base_t {
public:
    using resolve_e = plant::cv_user_conflict_t::resolve_e;

    dialog_merge_users_t(widget_factory_t* parent, std::shared_ptr<plant::merge_hand_off_t> hand_off,
                         plant::merge_output_t& output);
    // Lets go of the hand-off first.
    ~dialog_merge_users_t() override;

    void build(widget_factory_t& factory) override;

    // The current line's choice, then the next line becomes the current one (the last line
    // stays current).
    void resolve_line(resolve_e resolve);
    // Every line's choice; the current line stays.
    void resolve_all(resolve_e resolve);
    // A row selected in one list: it becomes the current line and is selected in the other.
    void on_select(list_t* other, int row);
    // Stacks "=>", "->", "==", "<-" and "<=" in one column between the lists, below the
    // place "=>" was laid out, and selects the first line.
    void arrange_buttons();

    std::size_t current_line() const { return current_; }
    list_t* tool_list() const { return tool_list_; }
    list_t* web_list() const { return web_list_; }

    // Row colour (0xRRGGBB) of a line with that choice in the tool or the web list.
    static unsigned line_colour(resolve_e resolve, bool web_side);

private:
    struct group_t {
        plant::vertex_handle_t vertex = nullptr;
        const plant::node_user_marlo_t* node = nullptr;
    };

    void fill_list(list_t* list, bool web_side);
    void paint_line(std::size_t line);
    void select_line(std::size_t line);

    std::shared_ptr<plant::merge_hand_off_t> hand_off_;
    plant::merge_output_t& output_;
    std::map<std::uint32_t, group_t> groups_;
    gui_invoker_t invoker_;
    std::size_t current_ = 0;
    list_t* tool_list_ = nullptr;
    list_t* web_list_ = nullptr;
    button_slot_t line_tool_;   // "->"
    button_slot_t line_web_;    // "<-"
    button_slot_t all_web_;     // "<="
    button_slot_t all_tool_;    // "=>"
    button_slot_t line_keep_;   // "=="
    button_slot_t done_;        // "Done"
};

} // namespace gui
