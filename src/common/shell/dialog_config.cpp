#include "shell/dialog_config.hpp"

#include <algorithm>
#include <mutex>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "shell/config.hpp"
#include "shell/encryption.hpp"
#include "shell/folders.hpp"

namespace gui {

// ---- serial ports ------------------------------------------------------------------------

namespace {

std::mutex& lister_mutex() {
    static std::mutex mutex;
    return mutex;
}

serial_port_lister_t& port_lister() {
    static serial_port_lister_t lister;
    return lister;
}

serial_port_probe_t& port_probe() {
    static serial_port_probe_t probe;
    return probe;
}

// The program's own language: the texts as written in the code.
const wchar_t own_language[] = L"en";

std::wstring trimmed(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return std::wstring();
    const std::size_t last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The choices of the icon-size and text-size combos.
void fill_size_combo(combo_t& combo, int value) {
    combo.clear();
    combo.append(translate(L"Small"), 0);
    combo.append(translate(L"Medium"), 1);
    combo.append(translate(L"Large"), 2);
    combo.select_value(value);
}

// Selects the entry at the index of the first list element whose value is `value`.
template <class List, class Value>
void fill_named_combo(combo_t& combo, const List& list, Value value_of, const std::wstring& selected) {
    combo.clear();
    int index = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        combo.append(list[i].second, static_cast<int>(i));
        if (index < 0 && !selected.empty() && value_of(list[i]) == selected)
            index = static_cast<int>(i);
    }
    if (index >= 0)
        combo.select(index);
}

// The index of the combo's selected entry in a list of `count` entries, or -1.
int selected_in(combo_t* combo, std::size_t count) {
    if (!combo)
        return -1;
    const int index = combo->get_selected_index();
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

bool has_selection(combo_t* combo) {
    return combo && combo->get_selected_index() >= 0;
}

} // namespace

serial_port_lister_t set_serial_port_lister(serial_port_lister_t lister) {
    std::lock_guard<std::mutex> lock(lister_mutex());
    return std::exchange(port_lister(), std::move(lister));
}

std::vector<serial_port_entry_t> list_serial_port_entries() {
    serial_port_lister_t lister;
    {
        std::lock_guard<std::mutex> lock(lister_mutex());
        lister = port_lister();
    }
    return lister ? lister() : std::vector<serial_port_entry_t>();
}

serial_port_probe_t set_serial_port_probe(serial_port_probe_t probe) {
    std::lock_guard<std::mutex> lock(lister_mutex());
    return std::exchange(port_probe(), std::move(probe));
}

bool serial_port_exists(const std::wstring& port) {
    serial_port_probe_t probe;
    {
        std::lock_guard<std::mutex> lock(lister_mutex());
        probe = port_probe();
    }
    return probe && probe(port);
}

// ---- dialog_config_t -------------------------------------------------------------------------

dialog_config_t::dialog_config_t(widget_factory_t* parent, std::wstring locale_folder)
    : dialog_base_t(parent), locale_folder_(std::move(locale_folder)) {}

dialog_config_t::~dialog_config_t() {
    // The typed passwords are not left in the widgets' memory.
    if (password_)
        password_->set_text(std::wstring());
    if (confirmation_)
        confirmation_->set_text(std::wstring());
}

void dialog_config_t::build(widget_factory_t& factory) {
    container_t& c = container();
    cancel_.caption = translate(L"Cancel");
    ok_.caption = translate(L"Ok");
    remove_password_.caption = translate(L"Remove the start-up password");
    password_ = factory.make_edit(true);
    confirmation_ = factory.make_edit(true);

    c << width(216);
    c << translate(L"Language") << language_ << newline;
    // Any path may be typed: a pty, a port the list does not know.
    c << translate(L"Serial port");
    port_.widget = factory.make_combo(false);
    c.add(port_.widget);
    c << newline;
    c << translate(L"Icon size") << icon_size_ << newline;
    c << translate(L"Text size") << text_size_ << newline;
    c << translate(L"Show optional messages") << show_messages_ << newline;
    c << translate(L"Use smart handling of '!'") << smart_update_ << newline;
    c << push_context << size(432, 52)
      << translate(L"Program password used at start up. If empty program is unlocked") << newline
      << pop_context;
    c << translate(L"Password");
    c.add(password_);
    c << newline;
    c << translate(L"Confirmation");
    c.add(confirmation_);
    c << newline;
    c << push_context << width(432) << remove_password_ << pop_context << newline;
    c << translate(L"Plant has old Dusko") << legacy_dusko_ << newline;
    c << push_context << size(432, 52)
      << translate(L"Switch to yes if you encounter problems while programming devices above an Dusko")
      << pop_context << newline << newline;
    c << push_context << size(78, 28) << ok_ << mode(2) << cancel_ << pop_context;

    ok_->set_callback([this] { accept(); });
    cancel_->set_callback([this] { end(0); });
    // Removing the password and typing a new one exclude each other.
    remove_password_->set_callback([this] {
        const bool removing = remove_password_->is_checked();
        password_->enable(!removing);
        confirmation_->enable(!removing);
        if (removing) {
            password_->set_text(std::wstring());
            confirmation_->set_text(std::wstring());
        }
    });

    ports_ = list_serial_port_entries();
    const std::wstring configured = cfg::get_config()->port;
    const bool listed = std::any_of(ports_.begin(), ports_.end(),
                                    [&](const serial_port_entry_t& port) { return port.name == configured; });
    if (!configured.empty() && !listed) {
        // Kept in the list so the user sees what is set, and whether it is there.
        const std::wstring label = serial_port_exists(configured)
                                       ? configured
                                       : configured + L" (" + translate(L"not connected") + L")";
        ports_.insert(ports_.begin(), serial_port_entry_t{configured, label});
    }

    languages_.clear();
    const std::wstring folder =
        locale_folder_.empty() ? vfs::get_program_file_path(L"locale") : locale_folder_;
    vfs::list_locale_folders(folder, L"default.mo", languages_);
    std::sort(languages_.begin(), languages_.end());
    // The program's own language first; a catalogue folder of that name adds nothing.
    languages_.erase(std::remove_if(languages_.begin(), languages_.end(),
                                    [](const auto& entry) { return entry.first == own_language; }),
                     languages_.end());
    languages_.insert(languages_.begin(), {own_language, get_language_description(own_language)});

    show_values();
}

void dialog_config_t::show_values() {
    const cfg::config_data_t data = *cfg::get_config();

    // No language configured: the program shows its own texts, so its own language is the
    // one shown chosen.
    fill_named_combo(
        *language_.widget, languages_, [](const auto& entry) { return entry.first; },
        data.language.empty() ? std::wstring(own_language) : data.language);

    std::vector<std::pair<std::wstring, std::wstring>> ports;
    for (const auto& port : ports_)
        ports.emplace_back(port.name, port.friendly_name.empty() ? port.name : port.friendly_name);
    fill_named_combo(
        *port_.widget, ports, [](const auto& entry) { return entry.first; }, data.port);

    // The stored password is never shown: empty fields keep it.
    password_->set_text(std::wstring());
    confirmation_->set_text(std::wstring());
    remove_password_->set_checked(false);
    remove_password_->enable(!data.password.empty());

    fill_size_combo(*icon_size_.widget, data.size);
    fill_size_combo(*text_size_.widget, data.font_size);

    legacy_dusko_->clear();
    legacy_dusko_->append(translate(L"There are SN smaller 491104"), 1);
    legacy_dusko_->append(translate(L"All Dusko SN bigger than 491104"), 0);
    legacy_dusko_->select_value(data.legacy_dusko ? 1 : 0);

    show_messages_->set_checked(false);
    smart_update_->set_checked(data.smart_update);
}

bool dialog_config_t::accept() {
    // Everything is checked before anything is stored.
    std::wstring password = password_->get_text();
    std::wstring confirmation = confirmation_->get_text();
    const bool mismatch = password != confirmation;
    vfs::wipe_text(confirmation);
    if (mismatch) {
        vfs::wipe_text(password);
        msg_box_t(mb_ok_e | mb_error_e) << translate(L"password value mismatch");
        confirmation_->set_focus();
        return false;
    }
    for (combo_t* combo : {icon_size_.widget, text_size_.widget, legacy_dusko_.widget}) {
        if (!has_selection(combo)) {
            vfs::wipe_text(password);
            msg_box_t(mb_ok_e | mb_error_e) << translate(L"Select one item from the drop-down menu");
            if (combo)
                combo->set_focus();
            return false;
        }
    }

    {
        auto config = cfg::get_config();
        // The program's own language where none was configured stays "none configured".
        if (const int index = selected_in(language_.widget, languages_.size());
            index >= 0 && !(config->language.empty() && languages_[static_cast<std::size_t>(index)].first == own_language))
            config->language = languages_[static_cast<std::size_t>(index)].first;
        if (const int index = selected_in(port_.widget, ports_.size()); index >= 0)
            config->port = ports_[static_cast<std::size_t>(index)].name;
        else if (const std::wstring typed = trimmed(port_->get_text()); !typed.empty())
            config->port = typed;
        if (remove_password_->is_checked())
            config->password.clear();
        else if (!password.empty())
            config->password = vfs::encrypt_text(password);
        config->size = icon_size_->get_selected_value();
        config->font_size = text_size_->get_selected_value();
        config->legacy_dusko = legacy_dusko_->get_selected_value() != 0;
        if (show_messages_->is_checked())
            config->disabled_msgs.clear();
        config->smart_update = smart_update_->is_checked();
    }
    vfs::wipe_text(password);
    end(1);
    return true;
}

} // namespace gui
