#pragma once
// The checks that guard what is written into an entrance panel: what a Plim or Vrel panel
// refused while it was programmed (slot 38, check_unsupported_settings, with the panel
// classes: panel_catalogue/refused_values.hpp), the short-code duplicate check of a panel's users
// (here), and the display-text check (doc::check_text_lines, panels/text_lines.hpp).
#include <cstdint>
#include <string>
#include <vector>

#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panel_catalogue/refused_values.hpp"
#include "panels/text_lines.hpp"

namespace plant {

// ---- short codes ----------------------------------------------------------------------------

// Appends the short form of the entry: flags 5, the entry's address, no name, and as code the
// entry's code when it is shorter than n characters, else its last n characters.
void add_short_code_suffix_entry(const short_code_t& entry, std::vector<short_code_t>& list, std::uint32_t n);

// The codes of a and b are equal and a's is not empty.
bool short_codes_clash(const short_code_t& a, const short_code_t& b);

// The name of the first entry of the list with the address; the translated "Unknown" when
// there is none.
std::wstring short_code_entry_name(const std::vector<short_code_t>& entries, std::uint32_t address);

// The short-code duplicate check of a panel's users with the short-code size n. Sizes 0 and
// 8 check nothing (out empty, list unchanged). Otherwise every entry is followed by its short
// form when its code is longer than n characters, and the list so extended is sorted by
// code (stable). At the first two neighbours that clash, out is "%1 and %2 have both %3 as
// short code" (the two names looked up by address in the list as given, the shared code)
// and the list stays as it was; without a clash out is empty and the list becomes the
// extended, sorted one.
void find_duplicate_short_codes(std::wstring& out, std::vector<short_code_t>& entries, std::uint32_t n);

} // namespace plant
