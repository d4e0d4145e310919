#pragma once
// The lines of a text a panel display shows (the Fastel module's message and the texts the
// panels are programmed with): at most 16 lines of at most 20 characters.
#include <cstddef>
#include <string>
#include <vector>

namespace doc {

inline constexpr std::size_t panel_text_max_line_length = 20;
inline constexpr std::size_t panel_text_max_lines = 16;

// The pieces of the text between "\n" separators, empty ones included: "a\n" is "a" and
// an empty last line, "\n\n" three empty lines; an empty text has no lines.
std::vector<std::wstring> split_text_lines(const std::wstring& text);

// Refuses a text the panel display cannot show with doc::document_keep_editing_t: the first
// line of more than 20 characters ("Line [%1] is too long for device.\nIt has %2 chars while
// maximum is %3"), else more than 16 lines ("Too many lines (%1) for the device\n. Maximum is
// %2"). Lines as split_text_lines gives them.
void check_text_lines(const std::wstring& text);

} // namespace doc
