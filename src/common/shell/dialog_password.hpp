#pragma once
// The password dialog: checks a typed password against a known one, or takes a new one
// (optionally typed twice). Passwords leave it only in the stored encrypted form
// (vfs::encrypt_text); the clear text lives only inside the dialog and is wiped when the
// dialog goes. Typed texts are never logged.
//
//   if (!gui::check_startup_password()) return false;    // start-up
//   std::wstring stored;
//   if (gui::ask_password(stored, translate(L"Plant password"), true)) ...
#include <string>

#include "gui/container.hpp"
#include "gui/dialog.hpp"

namespace gui {

enum password_mode_e : int {
    password_check_e = 0,   // the entry must equal the expected text
    password_enter_e = 1,   // any entry is taken
    password_confirm_e = 2, // an entry, then the same entry again
};

class dialog_check_password_t : public dialog_base_t {
public:
    // Checking: `expected` is the clear text to match (mode password_check_e).
    dialog_check_password_t(std::wstring expected, std::wstring prompt, password_mode_e mode,
                            widget_factory_t* parent = nullptr);
    // Entering: confirm asks for the entry twice.
    dialog_check_password_t(std::wstring prompt, bool confirm, widget_factory_t* parent = nullptr);
    ~dialog_check_password_t() override;

    void build(widget_factory_t& factory) override;
    // vfs::encrypt_text of the edit's current text (empty for an empty edit).
    std::wstring get_encrypted_entry() const;
    password_mode_e mode() const { return mode_; }

private:
    void on_ok();

    std::wstring expected_;
    std::wstring prompt_;
    password_mode_e mode_;
    bool first_entry_pending_ = false;
    edit_t* edit_ = nullptr;
    label_slot_t prompt_label_;
    button_slot_t ok_;
    button_slot_t cancel_;
};

// True when the user typed the password whose stored (encrypted) form is `stored`; false
// when the dialog was cancelled or closed.
bool check_password(const std::wstring& stored, const std::wstring& prompt);
// On OK writes the encrypted entry to `out` and returns true; otherwise leaves it.
bool ask_password(std::wstring& out, const std::wstring& prompt, bool confirm);
// The start-up check: true (no dialog) when the configuration holds no "password";
// otherwise asks "Enter password" and answers whether the right one was typed.
bool check_startup_password();

} // namespace gui
