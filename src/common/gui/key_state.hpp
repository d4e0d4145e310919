#pragma once
// The state of modifier keys at the moment of asking (a right click that behaves otherwise
// with Control held). The toolkit port installs the real query at start-up; without it no
// key counts as held.
#include <functional>

namespace gui {

// Installs the query (empty: none) and returns the one installed before.
std::function<bool()> set_control_key_query(std::function<bool()> query);
// Whether a Control key (left or right) is held down now.
bool is_control_key_held();

} // namespace gui
