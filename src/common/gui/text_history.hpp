#pragma once
// An editable combo box with a history of the texts typed into it (recent addresses, search
// terms). The history is kept by the caller, oldest entry first.
#include <string>
#include <vector>

namespace gui {

class combo_t;

// The combo's text becomes `text`; it is appended to the history when the history does not
// hold it yet (an empty text is not kept).
void read_text_with_history(combo_t& combo, std::wstring& text, std::vector<std::wstring>& history);
// Appends the history to the combo's list from the last entry to the first (the newest on
// top), then sets the combo's text.
void write_text_with_history(combo_t& combo, const std::wstring& text, const std::vector<std::wstring>& history);

} // namespace gui
