#pragma once
// The refusal of a count a creation page does not take: "Invalid value entered." followed by
// the question and the numbers it takes, so that the installer sees which entry to mend:
//   "Invalid value entered. How many?: enter a whole number from 1 to 64."
#include <cstdint>
#include <string>

namespace gui {

std::wstring invalid_count_text(const std::wstring& question, std::uint32_t first, std::uint32_t last);
// Shows invalid_count_text in a message box with an OK button.
void show_invalid_count(const std::wstring& question, std::uint32_t first, std::uint32_t last);

} // namespace gui
