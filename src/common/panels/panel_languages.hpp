#pragma once
// The languages of the entrance panels: the panels store a language either as a Windows
// primary language identifier (9 is English) or by its name (an ISO 639 code such as "en");
// the IP-panel files carry two-letter codes. Our own table: the program runs without the
// Windows language database.
#include <cstdint>
#include <string>

namespace plant {

inline constexpr std::int32_t english_language_id = 9;
// The identifier of an empty or unknown language name.
inline constexpr std::int32_t unknown_language_id = 255;

// The two-letter code the IP-panel files carry for a Windows primary language identifier:
// 6 "da", 7 "de", 9 "en", 10 "es", 11 "fi", 12 "fr", 16 "it", 19 "du", 20 "no", 21 "pl",
// 22 "pt", 25 "ru", 29 "sv", 36 "sl"; empty for every other identifier.
std::wstring language_code(std::int32_t identifier);

// The Windows primary language identifier of a language name ("en", optionally with a
// region, "en_GB" or "en-GB", any case); 255 for an empty or unknown name.
std::int32_t windows_language_id(const std::wstring& name);

// The display name of a language name ("English" for "en", translated); the translated
// "Unknown" for an empty or unknown name.
std::wstring language_display_name(const std::wstring& name);

} // namespace plant
