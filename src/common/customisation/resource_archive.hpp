#pragma once
// Resource packages sent to a panel: "Take the capsa" (a package chosen for a device of the
// plant), "Injection" (the same without a plant, for the device on the PC's own connection)
// and the run of a package's "script.txt" through the sender that fits the device:
//   Corvane panels (corvane_resources)     gui::corvane_parser_t
//   IP panels with an address              gui::parser_scp_sender_t
//   everything else, no device included    gui::parser_prog_pool_t
//
// Video panels (video_sensor_panel) first report their image sensor; the
// package variant made for it is sent:
//   - nested: an entry whose name from its first '.' on is exactly ".zip" (met before any
//     entry without '.') makes the package a set of inner packages; the first inner package
//     one of whose files has a line naming the sensor is sent;
//   - flat: the package as chosen, when one of its files has such a line.
//   An entry without '.' (before the first ".zip" one), a package without a match and an
//   unreadable package end with "Invalid Capsa file". Packages are unpacked into a private
//   temporary folder under the user's state folder, removed when the command ends; entry names
//   are checked before anything is written, inner packages' too. Caps: the limits below.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/hook.hpp"
#include "core/document.hpp"
#include "firmware/resource_parser.hpp"
#include "programming/programming_emulator.hpp"

namespace gui {

namespace resource_archive {
// Package caps beyond which a package counts as unreadable.
inline constexpr std::uint64_t max_package_size = std::uint64_t(64) << 20;
inline constexpr std::uint64_t max_entry_size = std::uint64_t(16) << 20;
inline constexpr std::size_t max_entries = 256;

// The package choice's filter: "Script file" (".txt") first when the "make-capsa" switch is
// on, then "Archive files" (".zip;*.tar;*.quor-capsa").
std::wstring package_filter();
// The variant of a video package for the sensor. `unpack_folder` is a private folder the
// package is unpacked into; `chosen` receives the package to send (the package itself, or an
// inner package in that folder). Returns an empty text or the error to show.
std::wstring choose_video_package(const std::wstring& package, const std::wstring& sensor,
                                  const std::wstring& unpack_folder, std::wstring& chosen);

// The sensor of a video panel: the sensor dialog by default; tests replace it. Returns an
// empty text when the panel named none.
using sensor_reader_t = lz::hook_t<std::wstring(doc::document_t& document, std::uint32_t vertex_id)>;
sensor_reader_t& sensor_reader();
} // namespace resource_archive

// The document of "Injection": an empty plant and no file, whose connect() gives an empty
// pointer.
using document_fake_t = net::details::document_proxy_t;

// The sender a package runs through for the device of the vertex (0: no device). Throws the
// document error "failed to connect!" for an IP panel whose address is not a plain dotted
// IPv4 address.
std::unique_ptr<resources::parser_t> make_resource_sender(doc::document_t& document, std::uint32_t vertex_id,
                                                          const std::wstring& package);

// Runs the package's "script.txt" through the sender of the device; an error is shown in a
// message box (an error of the script itself after "Package <file name>: "). The script runs
// on the worker of a progress dialog ("Running the package <file name>...") whose Cancel
// stops it ("Operation canceled"), never on the GUI thread; the dialogs its commands open
// are shown on the GUI thread meanwhile. Called on a progress dialog's worker, it runs the
// script there.
void send_resource_script(doc::document_t& document, std::uint32_t vertex_id, const std::wstring& package);
// "Take the capsa": the package is chosen by the user.
void send_resource_archive(doc::document_t& document, std::uint32_t vertex_id);
// "Injection".
void send_resource_archive_no_plant();

} // namespace gui
