#pragma once
// The label set-up of the template pages.

namespace plant {

void install_label_setup();

} // namespace plant
