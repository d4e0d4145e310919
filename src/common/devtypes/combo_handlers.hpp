#pragma once
// Combo handlers move one setting between a node and a combo widget through a static
// table of {text, value} rows (texts untranslated, the table ends with a null text):
//
//   static const plant::combo_entry_t ring_times[] = {{L"10 s", 10}, {L"20 s", 20}, {nullptr, 0}};
//   gui::combo_handler_int_t(ring_times, 300, 5).fill(combo_.widget, copy.ring_time_);  // show
//   copy.ring_time_ = gui::combo_handler_int_t(ring_times, 300, 5).get_value(combo_.widget); // apply
//
// get_value throws doc::document_exception_simple_t ("Select one item from the drop-down
// menu", "Insert a valid number"); a page's apply lets it pass so nothing is committed.
#include <string>

namespace plant {

struct combo_entry_t {
    const wchar_t* text; // untranslated; null ends the table
    int value;
};

} // namespace plant

namespace gui {

class combo_t;

class combo_handler_t {
public:
    explicit combo_handler_t(const plant::combo_entry_t* table) : table_(table) {}
    virtual ~combo_handler_t() = default;

    // Appends one entry per row (translated text, value) and selects the first entry whose
    // value equals `value`; returns whether there is one. The combo is not cleared first.
    // A null combo: false.
    virtual bool fill(combo_t* combo, int value) const;
    // The chosen entry's value; throws "Select one item from the drop-down menu" when none
    // is chosen. An entry chosen by typing its exact text gives that entry's value. A null
    // combo: 0.
    virtual int get_value(combo_t* combo) const;

protected:
    const plant::combo_entry_t* table_;
};

// The rows, or a number typed by the user (limited to [minimum, maximum]).
class combo_handler_int_t : public combo_handler_t {
public:
    combo_handler_int_t(const plant::combo_entry_t* table, int maximum, int minimum)
        : combo_handler_t(table), maximum_(maximum), minimum_(minimum)
    {
    }

    // As the base, but a value no row has is shown as typed decimal text; always true.
    // Requires a combo.
    bool fill(combo_t* combo, int value) const override;
    // The chosen entry's value (not limited); otherwise the typed text as an unsigned
    // decimal number written exactly in its plain form ("045", "+45", "4 5", "" and
    // letters throw "Insert a valid number"), raised to the minimum, then lowered to the
    // maximum. Requires a combo.
    int get_value(combo_t* combo) const override;

    int maximum_;
    int minimum_;
};

// True and the chosen entry's value when an entry is chosen (selected, or named exactly
// by the typed text); false when none is.
bool get_chosen_value(combo_t& combo, int& value);

} // namespace gui
