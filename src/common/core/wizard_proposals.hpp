#pragma once
// What the creation wizards propose from one run to the next (the description that follows
// the last device made, the last count chosen) belongs to the plant being edited: a new or
// opened plant starts from the first proposals again, so a brand-new plant begins with
// "Block Tarn" and "Unit", not with the numbers reached in the plant before it.
//
// Each kept value registers itself once, when it is made; the main window restarts them all
// when it makes or opens a plant.
#include <functional>

namespace doc {

// Adds a restart to the list (any thread that makes a wizard; the restarts run on the GUI
// thread, as the wizards do).
void add_proposal_restart(std::function<void()> restart);
// Runs every restart registered so far.
void restart_wizard_proposals();

// Registers `value` to go back to what it holds now at every restart; returns true, so that
// a function-local static can register its value once:
//   static T value = ...;
//   static const bool kept = doc::keep_per_plant(value);
template <class T>
bool keep_per_plant(T& value)
{
    add_proposal_restart([&value, first = value] { value = first; });
    return true;
}

} // namespace doc
