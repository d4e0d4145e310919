#pragma once
// What the creation wizards propose from one run to the next (the description that follows
// the last device made, the last count chosen) belongs to the plant being edited: a new or
// opened plant starts from the first proposals again, so a brand-new plant begins with
// "Block Tarn" and "Unit", not with the numbers reached in the plant before it.
//
// Each kept value registers itself once, when it is made; the main window restarts them all
// when it makes or opens a plant. The values can also be saved and put back as a whole, so
// that a creation that is cancelled or undone leaves the proposals as they were before it.
#include <cstddef>
#include <functional>
#include <vector>

namespace doc {

// Adds a restart to the list (any thread that makes a wizard; the restarts run on the GUI
// thread, as the wizards do).
void add_proposal_restart(std::function<void()> restart);
// Adds a kept value: its restart, and `save`, which gives a function that puts back the
// value it holds when `save` is called.
void add_kept_proposal(std::function<void()> restart, std::function<std::function<void()>()> save);
// Runs every restart registered so far.
void restart_wizard_proposals();

// Every kept value as it was when saved.
class saved_proposals_t {
public:
    saved_proposals_t() = default;

private:
    friend saved_proposals_t save_wizard_proposals();
    friend void restore_wizard_proposals(const saved_proposals_t& saved);
    std::vector<std::function<void()>> put_back_;
};

// Saves every kept value.
saved_proposals_t save_wizard_proposals();
// Puts every kept value back as it was saved; a value registered after the save restarts
// (it held its first state then).
void restore_wizard_proposals(const saved_proposals_t& saved);

// Registers `value` to go back to what it holds now at every restart; returns true, so that
// a function-local static can register its value once:
//   static T value = ...;
//   static const bool kept = doc::keep_per_plant(value);
template <class T>
bool keep_per_plant(T& value)
{
    add_kept_proposal([&value, first = value] { value = first; },
                      [&value] { return std::function<void()>([&value, copy = value] { value = copy; }); });
    return true;
}

} // namespace doc
