#pragma once
// The configuration dialog: language, serial port, icon and text size, optional messages,
// smart '!', the start-up password and the old-Dusko flag. OK checks every entry first and
// stores nothing until all are valid (a refused entry shows a message and keeps the dialog
// open); Cancel stores nothing. The stored password is never shown: both password fields
// start empty and empty fields keep it unchanged; the "Remove the start-up password" box
// (offered while one is stored) removes it.
//
// The serial port is picked from the ports present or typed as a path (a pty of the device
// emulator); the configured port is always listed, marked when it is absent now. The
// languages are the program's own (English) and every translation in the locale folder.
//
//   gui::dialog_config_t dialog(main_factory);
//   dialog.show_modal();   // 1 after OK, 0 after Cancel
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/container.hpp"
#include "gui/dialog.hpp"

namespace gui {

// One serial port the bus adapter may use: its name (device path) and the text shown.
struct serial_port_entry_t {
    std::wstring name;
    std::wstring friendly_name;
};

// The serial ports present now; the serial-port service installs it at start-up. Without
// one the list is empty. Returns the previous lister.
using serial_port_lister_t = std::function<std::vector<serial_port_entry_t>()>;
serial_port_lister_t set_serial_port_lister(serial_port_lister_t lister);
std::vector<serial_port_entry_t> list_serial_port_entries();
// Whether a port path (one the lister does not list, such as a pty) exists now; installed
// with the lister. Without one every port counts as absent. Returns the previous probe.
using serial_port_probe_t = std::function<bool(const std::wstring& port)>;
serial_port_probe_t set_serial_port_probe(serial_port_probe_t probe);
bool serial_port_exists(const std::wstring& port);

class dialog_config_t : public dialog_base_t {
public:
    // `locale_folder` empty: the program's "locale" folder.
    explicit dialog_config_t(widget_factory_t* parent = nullptr, std::wstring locale_folder = std::wstring());
    ~dialog_config_t() override;

    void build(widget_factory_t& factory) override;

    // The OK action: validates, stores, ends the dialog with 1. Returns false (nothing
    // stored, dialog open, a message shown) when an entry was refused.
    bool accept();

    // The ports offered: the configured one first when the lister does not list it.
    const std::vector<serial_port_entry_t>& ports() const { return ports_; }
    const std::vector<std::pair<std::wstring, std::wstring>>& languages() const { return languages_; }

private:
    void show_values();

    std::wstring locale_folder_;
    std::vector<serial_port_entry_t> ports_;
    std::vector<std::pair<std::wstring, std::wstring>> languages_;

    combo_slot_t language_;
    combo_slot_t port_;
    combo_slot_t icon_size_;
    combo_slot_t text_size_;
    combo_slot_t legacy_dusko_;
    checkbox_slot_t show_messages_;
    checkbox_slot_t smart_update_;
    checkbox_slot_t remove_password_;
    edit_t* password_ = nullptr;
    edit_t* confirmation_ = nullptr;
    button_slot_t ok_;
    button_slot_t cancel_;
};

} // namespace gui
