#pragma once
// The device-menu entries of the modular panels' display, keyboard and push-button modules,
// registered in the node menus (plant::node_menus()) after the entries of the base classes:
//   "Firmware version" (the modular reading below a modular Zefra or GSM panel, else the
//   Tarn reading), "Firmware update" (not on the keyboard module "plate-mod-kb"); then the
//   display module "Update Font", "Update image", the push-button module "Install vocal
//   message", "Update language" (the windows of module_customization_services(); an entry
//   whose window is missing shows disabled).
// Every action holds the document and the node's vertex id and finds the vertex again when it
// runs.

namespace plant {

// Registers the entries of the three classes in the node menus; calling it again changes
// nothing.
void install_module_menus();

} // namespace plant
