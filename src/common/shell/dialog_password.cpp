#include "shell/dialog_password.hpp"

#include <algorithm>
#include <utility>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "shell/config.hpp"
#include "shell/dialog_general.hpp"
#include "shell/encryption.hpp"
#include "shell/folders.hpp"

namespace gui {

dialog_check_password_t::dialog_check_password_t(std::wstring expected, std::wstring prompt,
                                                 password_mode_e mode, widget_factory_t* parent)
    : dialog_base_t(parent), expected_(std::move(expected)), prompt_(std::move(prompt)), mode_(mode) {}

dialog_check_password_t::dialog_check_password_t(std::wstring prompt, bool confirm, widget_factory_t* parent)
    : dialog_base_t(parent), prompt_(std::move(prompt)),
      mode_(confirm ? password_confirm_e : password_enter_e) {}

dialog_check_password_t::~dialog_check_password_t() {
    vfs::wipe_text(expected_);
    if (edit_)
        edit_->set_text(std::wstring());
}

void dialog_check_password_t::build(widget_factory_t& factory) {
    container_t& c = container();
    ok_.caption = translate(L"Ok");
    cancel_.caption = translate(L"Cancel");
    prompt_label_.caption = prompt_;
    edit_ = factory.make_edit(true);

    bitmap_t* picture = factory.make_bitmap(vfs::get_program_file_path(L"Graphics/lock.png"), false);
    if (picture) {
        c << push_context << size(48, 48);
        c.add(picture);
        c << pop_context;
    }
    c << push_context << size(192, 34) << prompt_label_ << pop_context;
    c << push_context << width(78);
    c.add(edit_);
    c << pop_context;
    c << height(48) << newline;
    c << push_context << size(78, 28) << ok_ << gui::mode(2) << cancel_ << pop_context;

    cancel_->set_callback([this] { end(0); });
    ok_->set_callback([this] { on_ok(); });
    first_entry_pending_ = true;
    edit_->set_focus();
}

void dialog_check_password_t::on_ok() {
    std::wstring entry = edit_->get_text();
    bool accepted = false;
    switch (mode_) {
    case password_check_e:
        accepted = entry == expected_;
        break;
    case password_enter_e:
        accepted = true;
        break;
    case password_confirm_e:
        if (first_entry_pending_) {
            vfs::wipe_text(expected_);
            expected_ = entry;
            first_entry_pending_ = false;
            prompt_label_->set_text(translate(L"Enter confirmation"));
            edit_->set_text(std::wstring());
            edit_->set_focus();
            vfs::wipe_text(entry);
            return;
        }
        accepted = entry == expected_;
        break;
    }
    vfs::wipe_text(entry);
    if (accepted) {
        end(1);
        return;
    }
    msg_box_t(mb_ok_e) << translate(L"Password check failed!");
}

std::wstring dialog_check_password_t::get_encrypted_entry() const {
    std::wstring entry = edit_ ? edit_->get_text() : std::wstring();
    std::wstring stored = vfs::encrypt_text(entry);
    vfs::wipe_text(entry);
    return stored;
}

bool check_password(const std::wstring& stored, const std::wstring& prompt) {
    std::wstring clear = vfs::decrypt_text(stored);
    dialog_check_password_t dialog(std::move(clear), prompt, password_check_e);
    vfs::wipe_text(clear);
    return dialog.show_modal() != 0;
}

bool ask_password(std::wstring& out, const std::wstring& prompt, bool confirm) {
    dialog_check_password_t dialog(prompt, confirm, dialog_parent());
    if (dialog.show_modal() == 0)
        return false;
    out = dialog.get_encrypted_entry();
    return true;
}

bool check_startup_password() {
    const std::wstring stored = cfg::get_config()->password;
    if (stored.empty())
        return true;
    return check_password(stored, translate(L"Enter password"));
}

} // namespace gui
