#include "shell/document_commands.hpp"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/plant_types.hpp"
#include "core/view.hpp"
#include "core/wizard_proposals.hpp"
#include "shell/config.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "shell/status_msg.hpp"

namespace gui {

// ---- helpers ------------------------------------------------------------------------------------

const doc::document_type_desc_t& get_report_document_type() { return doc::report_bundle_descriptor(); }

std::wstring make_open_filter() { return doc::make_open_file_filter(); }

std::wstring open_start_folder()
{
    const std::vector<std::wstring> recent = cfg::get_config()->recent_files;
    if (recent.empty() || recent.front().empty())
        return std::wstring();
    return vfs::get_folder(recent.front()) + L"/";
}

std::wstring file_status_text(const std::wstring& path, bool saved)
{
    return translate_string(L"File") + L" " + vfs::get_file_name(path) + L" " +
           translate_string(saved ? L"saved" : L"loaded") + L".";
}

std::wstring reload_unavailable_text()
{
    return translate_string(L"Reading the plant from the devices is not available in this version.");
}

void install_document_services()
{
    doc::document_file_services().choose_file = [](int mode, const std::wstring& filter,
                                                   const std::wstring& default_path) {
        return vfs::choose_file(mode != 0, filter, default_path);
    };
    doc::family_services().text_documents_enabled = [] { return opt::text_docs.value; };
    // Until the programming layer installs the reading of plant backups, "Reload from" says
    // that it cannot run instead of dropping the open plant.
    if (!doc::family_services().read_plant_backup)
        doc::family_services().read_plant_backup = [](doc::document_t&) -> doc::document_t* {
            throw doc::document_exception_simple_t(reload_unavailable_text());
        };
    // The document's status texts (one space when the active view changes) go to the first
    // field of the status bar and the trace.
    doc::view_services().status_message = [](const std::wstring& text) { status_msg_t() << text; };
    doc::install_document_file_services();
}

// ---- the document and its views -------------------------------------------------------------------

void window_t::create_document_views()
{
    if (!document_)
        return;
    // The document sees the main window as its caption sink, whose widget factory is the
    // views notebook; the Edit menu and the tool bar take the views' editing entries.
    document_->create_views(this, edit_menu_, nullptr, tool_bar_.get());
    // The views were made from the plant as it is, an open's upgrade included. That upgrade
    // stays in the installer's first step (it is undone with it), but the step has none of it
    // left to show, nor to hand to the background checks' copy, which takes it now.
    document_->forget_touched();
    document_->get_update_handler().follow(*document_);
}

document_ptr_t window_t::get_document() const
{
    std::lock_guard<std::mutex> lock(document_mutex_);
    return document_;
}

void window_t::replace_document(document_ptr_t document)
{
    {
        std::lock_guard<std::mutex> lock(document_mutex_);
        document_.swap(document);
    }
    // The previous plant goes here, outside the lock. Its views go with this window even
    // when something else still holds the plant: their widgets are in the notebook's pages.
    if (document) {
        document->close_views();
        // The Edit menu held the closed views' entries; the next plant's views fill it again.
        if (edit_menu_)
            edit_menu_->clear();
    }
    document.reset();
    main_window_services().document_replaced(document_);
    if (notebook_)
        notebook_->remove_page(-1);
    // The start page went with the pages.
    start_hint_.reset();
    start_panel_.reset();
    start_page_.reset();
}

void window_t::show_start_page()
{
    if (!notebook_ || document_ || start_page_)
        return;
    start_page_.reset(notebook_->make_splitter(false, 1.0));
    if (!start_page_)
        return;
    start_panel_.reset(start_page_->make_panel());
    widget_factory_t* holder = start_panel_ ? start_panel_.get() : start_page_.get();
    start_hint_.reset(holder->make_label(
        translate(L"No plant is open: File > New makes a new plant, File > Open opens a plant file.")));
    if (start_hint_) {
        // One line, a margin from the page's corner.
        const geo::point_t<int> size = start_hint_->get_best_size(4000);
        if (size.x > 0 && size.y > 0)
            start_hint_->set_rect(geo::rect_t<int>(12, 12, size.x, size.y));
    }
    notebook_->add_page(start_page_.get(), translate(L"Start"), std::wstring(), nullptr);
}

void window_t::set_document(document_ptr_t document)
{
    replace_document(std::move(document));
    create_document_views();
}

namespace {

// Nothing a loaded plant holds goes unseen: what no view shows, and the devices of types this
// version does not know, are named once (on stderr in an unattended run, where no one would
// close a message box).
void tell_loaded_plant_notice(const doc::document_t& loaded)
{
    if (const std::wstring notice = doc::loaded_plant_notice(loaded.plant_); !notice.empty()) {
        if (opt::test_prog.value.empty() && opt::collect_logs.value == 0) {
            msg_box_t(mb_ok_e) << notice;
        } else {
            std::fprintf(stderr, "%s\n", to_utf8(notice).c_str());
            std::fflush(stderr);
        }
    }
}

} // namespace

// ---- New and Reload from -------------------------------------------------------------------------

void window_t::new_document(std::size_t type_index, bool reload)
{
    if (!doc::ask_save_changes(document_.get()))
        return;
    const auto& types = doc::document_types();
    if (type_index >= types.size())
        return;
    document_ptr_t made;
    if (types[type_index].factory) {
        if (!reload) {
            made.reset(types[type_index].factory(false));
        } else {
            try {
                made.reset(types[type_index].factory(true));
            } catch (const std::exception& error) {
                // The plant could not be read from the devices: the open one stays.
                msg_box_t(mb_ok_e | mb_error_e) << translate(L"Cannot reload the plant from the devices.") << L"\n"
                                                << from_utf8(error.what());
                return;
            }
        }
    }
    // A reading from the devices that was cancelled or gave no plant leaves the open plant,
    // its caption and its status line as they were.
    if (reload && !made)
        return;
    // A plant read back from the devices' backup is told about as an opened file is.
    if (reload)
        tell_loaded_plant_notice(*made);
    if (made && !reload)
        made->set_new_document(true);
    // The wizards' proposals ("Block Tarn", "Unit") start again with the plant.
    if (made)
        doc::restart_wizard_proposals();
    // A new plant replaces the open one, and what the status bar said of its file goes.
    replace_document(made);
    post_status_message(std::wstring(), 1);
    if (!document_) {
        show_start_page();
        return;
    }
    create_document_views();
    if (reload)
        document_->reload_from_devices();
}

// ---- Open and Recent -------------------------------------------------------------------------------

void window_t::on_open()
{
    if (!doc::ask_save_changes(document_.get()))
        return;
    const std::wstring path = vfs::choose_file(true, make_open_filter(), open_start_folder());
    if (!path.empty())
        open_file(path);
}

void window_t::open_recent(const std::wstring& path)
{
    if (doc::ask_save_changes(document_.get()))
        open_file(path);
}

bool window_t::open_file(const std::wstring& path)
{
    // Calls posted while the file is read (the progress dialog turns the event loop) wait
    // until the document is in place; the guard releases them also on an exception.
    gui_invoker_t::defer_scope defer(invoker_);
    std::unique_ptr<doc::document_t> opened = doc::open_document_file(path);
    if (!opened)
        return false;  // the reader has told the user why
    tell_loaded_plant_notice(*opened);
    set_document(document_ptr_t(opened.release()));
    doc::restart_wizard_proposals();
    cfg::add_recent_entry(cfg::recent_files_e, path);
    update_recent_menu();
    const std::wstring text = file_status_text(path, false);
    debug_trace((text + L"\n").c_str());
    post_status_message(text, 1);
    return true;
}

void window_t::update_recent_menu()
{
    const std::vector<std::wstring> recent = cfg::get_config()->recent_files;
    std::erase_if(entries_, [](const entry_t& entry) { return entry.menu == L"Recent"; });
    if (recent_menu_)
        recent_menu_->clear();
    for (const std::wstring& path : recent) {
        if (path.empty())
            continue;
        const std::wstring name = vfs::get_file_name(path);
        int id = 0;
        if (recent_menu_)
            id = recent_menu_->add_item(name, [this, path] { open_recent(path); }, std::wstring());
        entries_.push_back(entry_t{L"Recent", name, std::wstring(), id, true});
    }
}

// ---- Save and Save as --------------------------------------------------------------------------------

void window_t::on_save()
{
    if (!document_)
        return;
    document_ptr_t document = document_;
    document->refresh_views(0);
    if (document->save())
        after_save(document->file_);
}

void window_t::on_save_as()
{
    if (!document_)
        return;
    document_ptr_t document = document_;
    const std::wstring path = vfs::choose_file(false, document->get_file_filter(), document->file_);
    if (path.empty())
        return;
    document->refresh_views(0);
    if (document->save_as(path))
        after_save(path);
}

void window_t::after_save(const std::wstring& path)
{
    cfg::add_recent_entry(cfg::recent_files_e, path);
    update_recent_menu();
    post_status_message(file_status_text(path, true), 1);
}

// ---- Exit and closing -----------------------------------------------------------------------------------

void window_t::on_exit()
{
    if (!query_close())
        end();
}

bool window_t::query_close()
{
    // An unattended programming run closes without the question.
    if (opt::test_prog.value.empty() && !doc::ask_save_changes(document_.get()))
        return true;
    replace_document(nullptr);
    main_window_services().close_trace_window();
    if (frame_) {
        const geo::rect_t<int> rect = frame_->get_rect();
        if (rect.width > 0 && rect.height > 0)
            cfg::get_config()->position = rect;
    }
    return false;
}

} // namespace gui
