#pragma once
// The File commands of the main window (New, Reload from, Open, Recent, Save, Save as,
// Exit and the close question) are gui::window_t's operations, defined in
// document_commands.cpp; these are the helpers they share with the rest of the program.
#include <string>

#include "core/plant_types.hpp"

namespace gui {

// The programming-report file type (no factory): icon "icon_3rep", extension
// ".quor-zefra-report", title "Quor Zefra programming report". The Open filter lists it;
// the trace window writes and reads its bundles with it.
const doc::document_type_desc_t& get_report_document_type();

// The Open dialog's filter: every registered plant type in registration order, the
// programming report, "Text file" with "text-docs", then "Quor generic" (.xml).
std::wstring make_open_filter();
// The folder the Open dialog starts in: the folder of the most recent file followed by "/",
// or empty when the recent list is empty.
std::wstring open_start_folder();
// "File <name> loaded." and "File <name> saved." (translated words).
std::wstring file_status_text(const std::wstring& path, bool saved);

// Installs what the plant-file code asks of the application shell: the file dialog
// (vfs::choose_file), the "text-docs" switch, and, while no later layer has installed it,
// a reading of plant backups that refuses with reload_unavailable_text().
void install_document_services();
// Why "Reload from" cannot run in this version (translated).
std::wstring reload_unavailable_text();

} // namespace gui
