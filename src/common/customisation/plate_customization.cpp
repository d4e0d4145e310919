#include "customisation/plate_customization.hpp"

#include <exception>
#include <fstream>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "customisation/manifests.hpp"
#include "customisation/package_lists.hpp"
#include "customisation/package_parsers.hpp"
#include "customisation/senders.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/prog_value.hpp"
#include "firmware/resource_formats.hpp"
#include "shell/config.hpp"
#include "shell/dialog_general.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"

namespace gui {

namespace {

std::wstring select_from_file_text()
{
    return translate(L"<Select from file>");
}

std::wstring common_file(const wchar_t* file)
{
    return vfs::get_common_config_folder() + file;
}

void show_text(const std::wstring& text)
{
    msg_box_t(mb_ok_e) << text;
}

// The configured skin as the list shows it: relative to the skin folder when it lies there.
std::wstring configured_skin()
{
    std::wstring skin = cfg::get_config()->plate_skin;
    const std::wstring folder = resources::skin_folder();
    if (!folder.empty() && skin.size() > folder.size() && skin.compare(0, folder.size(), folder) == 0) {
        skin.erase(0, folder.size());
        if (!skin.empty() && (skin.front() == L'/' || skin.front() == L'\\'))
            skin.erase(0, 1);
    }
    return skin;
}

} // namespace

dialog_plate_customization_t::selections_t& dialog_plate_customization_t::remembered_selections()
{
    static selections_t* const selections = new selections_t{std::wstring(), std::wstring(), default_entry_text()};
    return *selections;
}

dialog_plate_customization_t::dialog_plate_customization_t(doc::document_t* document, std::uint32_t node_key,
                                                           widget_factory_t* parent)
    : dialog_base_t(parent), document_(document), node_key_(node_key)
{
}

dialog_plate_customization_t::~dialog_plate_customization_t() = default;

void dialog_plate_customization_t::build(widget_factory_t& factory)
{
    container_t& c = container();
    factory.set_title(translate(L"Install Graphics"));
    skin_download_.caption = translate(L"Download");
    vocal_check_.caption = translate(L"Vocal messages");
    text_check_.caption = translate(L"Text messages");
    logo_check_.caption = translate(L"Front logo");
    download_.caption = translate(L"Download");
    exit_.caption = translate(L"Exit");

    if (get_build_level() > 0) {
        c << std::wstring(translate(L"Full resource info:")) << newline;
        c << push_context << width(78) << std::wstring(translate(L"Current:")) << width(210) << skin_combo_
          << pop_context << newline;
        c << push_context << size(78, 28) << gui::mode(2) << skin_download_ << pop_context << newline;
        c << push_context << size(288, 2);
        add_separator_line(c);
        c << pop_context;
        c << push_context << width(288) << std::wstring(translate(L"Vadiv resources")) << pop_context << newline;
        c << push_context << size(144, 26) << vocal_check_ << push_context << gui::mode(2) << vocal_combo_
          << pop_context << pop_context << newline;
        c << push_context << size(144, 26) << text_check_ << push_context << gui::mode(2) << text_combo_
          << pop_context << pop_context << newline;
    }
    c << push_context << size(144, 26) << logo_check_ << push_context << gui::mode(2) << logo_combo_ << pop_context
      << pop_context << newline;
    c << push_context << size(288, 2);
    add_separator_line(c);
    c << pop_context;
    c << push_context << size(288, 52)
      << std::wstring(translate(L"You must always select a logo while customizing resources")) << pop_context
      << newline;
    c << push_context << size(78, 28) << download_ << gui::mode(2) << exit_ << pop_context;

    logo_check_->set_checked(true);
    logo_check_->enable(false);
    if (vocal_check_.widget && text_check_.widget) {
        vocal_check_->set_checked(false);
        vocal_check_->enable(true);
        text_check_->set_checked(false);
        text_check_->enable(true);
    }

    if (skin_combo_.widget) {
        std::vector<std::wstring> skins;
        vfs::list_folder(resources::skin_folder(), L"*.skin", skins);
        skins.push_back(select_from_file_text());
        const std::wstring configured = configured_skin();
        for (std::size_t i = 0; i < skins.size(); ++i) {
            skin_combo_->append(skins[i], static_cast<int>(i));
            if (skins[i] == configured)
                skin_combo_->select(static_cast<int>(i));
        }
        skin_rows_ = static_cast<int>(skins.size());
        skin_combo_->set_callback([this] { on_skin_selected(); });
        skin_download_->set_callback([this] { on_skin_download(); });
        vocal_check_->set_callback([this] { on_vocal_messages_toggled(); });
        text_combo_->set_callback([this] { on_text_package_selected(); });
        vocal_combo_->set_callback([this] { on_vocal_package_selected(); });
    }
    logo_combo_->set_callback([this] { on_logo_selected(); });
    download_->set_callback([this] { on_download(); });
    exit_->set_callback([this] { on_exit(); });

    refresh_lists();
    on_logo_selected();
}

std::wstring dialog_plate_customization_t::selected_text(combo_t* combo)
{
    return combo ? combo->get_text() : std::wstring();
}

void dialog_plate_customization_t::refresh_lists()
{
    scan_resource_packages(text_packages_, resources::default_text_path, true);
    scan_resource_packages(vocal_packages_, resources::vocal_skin_path, true);
    list_logo_files(logos_);
    restore_selections();
}

void dialog_plate_customization_t::restore_selections()
{
    const selections_t& remembered = remembered_selections();
    text_choice_ = remembered.text_package;
    vocal_choice_ = remembered.vocal_package;
    combo_choice_binding_t{&text_packages_, text_combo_.widget}.load(remembered.text_package);
    combo_choice_binding_t{&vocal_packages_, vocal_combo_.widget}.load(remembered.vocal_package);
    combo_choice_binding_t{&logos_, logo_combo_.widget}.load(remembered.logo);
}

void dialog_plate_customization_t::restore_choices()
{
    combo_choice_binding_t{&text_packages_, text_combo_.widget}.load(text_choice_);
    combo_choice_binding_t{&vocal_packages_, vocal_combo_.widget}.load(vocal_choice_);
}

void dialog_plate_customization_t::store_selections()
{
    selections_t& remembered = remembered_selections();
    // "<Load new>" is an action, not a choice: a list left on it keeps the choice before.
    const auto store_choice = [](const resource_package_list_t& list, combo_t* combo, std::wstring& bound) {
        std::wstring chosen = bound;
        combo_choice_binding_t{&list, combo}.store(chosen);
        if (chosen != load_new_entry_text())
            bound = std::move(chosen);
    };
    store_choice(text_packages_, text_combo_.widget, remembered.text_package);
    store_choice(vocal_packages_, vocal_combo_.widget, remembered.vocal_package);
    combo_choice_binding_t{&logos_, logo_combo_.widget}.store(remembered.logo);
}

void dialog_plate_customization_t::on_skin_selected()
{
    if (!skin_combo_.widget)
        return;
    std::wstring skin = skin_combo_->get_text();
    if (skin == select_from_file_text()) {
        const std::wstring chosen =
            vfs::choose_file(true, vfs::make_file_filter(translate(L"Skin files"), L".skin", true), std::wstring());
        if (chosen.empty())
            return;
        skin_combo_->append(chosen, skin_rows_);
        skin_combo_->select(skin_rows_++);
        skin = chosen;
    }
    // A skin that cannot be read or run shows nothing.
    const std::wstring summary = resources::skin_summary_text(skin);
    if (!summary.empty())
        show_text(summary);
}

void dialog_plate_customization_t::on_skin_download()
{
    std::wstring path = selected_text(skin_combo_.widget);
    if (path.find_first_of(L"\\:/") == std::wstring::npos)
        path = resources::skin_folder() + L"/" + path;
    download_script(path, 0);
}

void dialog_plate_customization_t::on_vocal_messages_toggled()
{
    if (!vocal_check_.widget || !text_check_.widget)
        return;
    const bool vocal = vocal_check_->is_checked();
    if (vocal)
        text_check_->set_checked(true);
    text_check_->enable(!vocal);
}

void dialog_plate_customization_t::select_package(combo_slot_t& combo, const resource_package_list_t& list,
                                                  const std::wstring& file, bool vocal)
{
    if (!combo.widget)
        return;
    const int row = combo->get_selected_index();
    if (row < 0 || static_cast<std::size_t>(row) >= list.size())
        return;
    if (combo->get_text() == load_new_entry_text()) {
        import_package(vocal ? import_vocal_e : import_text_e);
        return;
    }
    (vocal ? vocal_choice_ : text_choice_) = list[static_cast<std::size_t>(row)].folder;
    const std::wstring source = resolve_package_file(list[static_cast<std::size_t>(row)].folder, file);
    // A failed copy leaves the working file as it was.
    vfs::copy_file(common_file(file.c_str()), source);
    if (vocal) {
        try {
            resources::copy_vocal_files(source, vfs::get_common_config_folder());
        } catch (const std::exception&) {
            // The sounds copied so far stay; the window carries on.
        }
    }
}

void dialog_plate_customization_t::on_text_package_selected()
{
    select_package(text_combo_, text_packages_, resources::default_text_path, false);
}

void dialog_plate_customization_t::on_vocal_package_selected()
{
    select_package(vocal_combo_, vocal_packages_, resources::vocal_skin_path, true);
}

void dialog_plate_customization_t::on_logo_selected()
{
    const std::wstring working = common_file(resources::logo_path);
    const std::wstring chosen = selected_text(logo_combo_.widget);
    if (chosen == load_new_entry_text()) {
        const std::wstring path =
            vfs::choose_file(true, vfs::make_file_filter(translate(L"Bitmap files"), L".bmp", true), std::wstring());
        if (path.empty())
            return;
        if (!resources::is_bitmap_24bit_of_size(path, 128, 48)) {
            show_text(translate(L"Logo is not valid (must be a 128x48 pixels, 24 bit bitmap)"));
            return;
        }
        const std::wstring name = vfs::get_file_name(path);
        vfs::copy_file(working, path);
        vfs::copy_file(resources::user_resources_folder() + L"/" + name, path);
        bool listed = false;
        for (const resource_package_t& logo : logos_)
            listed = listed || logo.folder == name;
        if (!listed) {
            logos_.push_back({name, name});
            logo_combo_->append(name, static_cast<int>(logos_.size() - 1));
            logo_combo_->select(static_cast<int>(logos_.size() - 1));
        }
        show_text(translate(L"Logo loaded."));
    } else if (chosen == default_entry_text()) {
        vfs::copy_file(working, resources::skin_folder() + resources::logo_path);
    } else {
        vfs::copy_file(working, resources::user_resources_folder() + L"/" + chosen);
    }
}

void dialog_plate_customization_t::on_download()
{
    store_selections();
    const selections_t& remembered = remembered_selections();
    const bool vocal = vocal_check_.widget && vocal_check_->is_checked();
    const bool text = text_check_.widget && text_check_->is_checked();
    if (vocal) {
        if (remembered.vocal_package.empty() || remembered.text_package.empty()) {
            show_text(translate(L"You must select the appropriate resources to download"));
            return;
        }
        download_text_and_vocal();
    } else if (text) {
        if (remembered.text_package.empty()) {
            show_text(translate(L"You must select the appropriate resources to download"));
            return;
        }
        download_text();
    } else {
        download_logo();
    }
}

void dialog_plate_customization_t::on_exit()
{
    if (skin_combo_.widget)
        cfg::get_config()->plate_skin = skin_combo_->get_text();
    store_selections();
    end(0);
}

void dialog_plate_customization_t::download_logo()
{
    const std::wstring manifest = common_file(L"/sent.txt");
    {
        std::ofstream out(to_utf8(manifest), std::ios::binary | std::ios::trunc);
        out << resources::make_logo_bitmap_line();
    }
    download_script(manifest, logo_start);
}

void dialog_plate_customization_t::download_text()
{
    download_script(resources::write_text_manifest(), text_start);
}

void dialog_plate_customization_t::download_text_and_vocal()
{
    download_script(resources::write_vocal_manifest(), vocal_start);
}

void dialog_plate_customization_t::download_script(const std::wstring& path, std::uint32_t start_value)
{
    try {
        parser_prog_pool_t sender(document_, node_key_, vfs::make_file_system_std(vfs::get_folder(path)));
        if (start_value == 0)
            sender.pool().push_back(net::prog_value_t(skin_start_id, net::packet_t()));
        else
            sender.pool().push_back(net::make_prog_value_u32(start_value_id, start_value));
        sender.cmd_file(vfs::get_file_name(path), 0);
        sender.cmd_send(translate(L"Downloading data"));
    } catch (const std::exception& error) {
        show_text(from_utf8(error.what()));
    }
}

void dialog_plate_customization_t::import_package(int mode)
{
    try {
        const std::wstring package = gui::import_package();
        if (package.empty()) {
            // Cancelled: the lists go back to the packages in use, so "<Load new>" can be
            // picked again.
            restore_choices();
            return;
        }
        store_selections();
        selections_t& remembered = remembered_selections();
        (mode == import_text_e ? remembered.text_package : remembered.vocal_package) = package;
        for (combo_t* combo : {text_combo_.widget, vocal_combo_.widget, logo_combo_.widget})
            if (combo)
                combo->clear();
        refresh_lists();
        if (mode == import_text_e)
            on_text_package_selected();
        else
            on_vocal_package_selected();
    } catch (const std::exception& error) {
        restore_choices();
        show_text(from_utf8(error.what()));
    }
}

void show_plate_customization(doc::document_t& document, std::uint32_t node_key)
{
    dialog_plate_customization_t dialog(&document, node_key, dialog_parent());
    dialog.show_modal();
}

} // namespace gui
