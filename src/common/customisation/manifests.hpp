#pragma once
// The download manifests of the Vrel panel's customisation: short resource scripts
// ("sent.txt" in the common folder) that include the working files kept there, with the
// line that sends the front logo. Lines end with a line feed.
#include <string>

namespace resources {

// The script's text for a path: a first ':', '\' or '/' dropped, the rest in UTF-8 between
// double quotes ("" for an empty path).
std::string quote_script_path(const std::wstring& path);

// "(bitmap 500000 \"logo_quor.bmp\")" and a line feed: the working logo of the common folder
// sent at the bitmap code 500000. When the common folder holds no logo, the skin folder's
// default logo is copied there first (a failed copy surfaces when the line runs).
std::string make_logo_bitmap_line();

// Write common folder + "/sent.txt" (replacing it) and return its path.
// Text: the working "default.txt" at base 455000, then the logo line.
std::wstring write_text_manifest();
// Vocal: the working "vocal.skin" at base 454950, the working "default.txt" at 455000 when
// the common folder holds one, then the logo line.
std::wstring write_vocal_manifest();

// The base offsets of the working files and the bitmap code of the logo.
inline constexpr int text_messages_base = 455000;
inline constexpr int vocal_messages_base = 454950;
inline constexpr int logo_bitmap_code = 500000;

} // namespace resources
