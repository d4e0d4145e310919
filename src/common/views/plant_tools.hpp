#pragma once
// The plant tools of the devices view and the main window: "Set globally", the search by
// status ("Find unsync."), "Set plant password" and the phone book.
namespace gui {

// Installs the tools where the devices view's context menu and the main window look for
// them (start-up and tests).
void install_plant_tools();

} // namespace gui
