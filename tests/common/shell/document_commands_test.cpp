// The File commands of the main window without a display: a plant of every registered type
// made through File > New, saved, opened again with the same caption; the save question;
// Recent; a damaged file; the Open dialog's filter and folder; closing.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "core/plant_types.hpp"
#include "core/progress_hook.hpp"
#include "core/wizard_proposals.hpp"
#include "main_window_fixture.hpp"

namespace {

using shell_test::main_window_fixture;

class document_commands : public main_window_fixture {
protected:
    // Makes the current plant modified (an undoable change).
    void modify()
    {
        auto document = window_->get_document();
        document->add_vertex(boost::shared_ptr<plant::vertex_data_t>(new plant::pad_t(plant::category_t(3), 1)));
        document->end_transaction(*document, true, true);
        ASSERT_FALSE(document->is_saved());
    }
    void write_plant(const std::wstring& path)
    {
        window_->new_document(0, false);
        window_->get_document()->save_as(path);
    }
};

// A plant read back from the devices' backup (Reload from) is told about as an opened file
// is: here a device that no view shows.
TEST_F(document_commands, a_plant_reloaded_from_the_devices_names_what_no_view_shows)
{
    start();
    const auto& types = doc::document_types();
    std::size_t plim = types.size();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].factory == &doc::document_plim_t::create)
            plim = i;
    ASSERT_LT(plim, types.size());
    auto& read_backup = doc::family_services().read_plant_backup;
    const auto previous = read_backup;
    read_backup = [](doc::document_t&) -> doc::document_t* {
        doc::document_t* read = doc::document_plim_t::create(false);
        read->plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Lost panel", nullptr));
        return read;
    };
    window_->new_document(plim, true);
    read_backup = previous;
    ASSERT_TRUE(window_->get_document());
    ASSERT_EQ(message_texts().size(), 1u);
    EXPECT_NE(message_texts()[0].find(L"\n  Lost panel\n"), std::wstring::npos) << to_utf8(message_texts()[0]);
}

TEST_F(document_commands, every_plant_type_is_created_saved_and_reopened_with_the_same_caption)
{
    start();
    const auto& types = doc::document_types();
    ASSERT_FALSE(types.empty());
    for (std::size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i].title);
        ASSERT_TRUE(pick(L"New", translate(types[i].title)));
        ASSERT_TRUE(window_->get_document());
        EXPECT_EQ(frame_->title(),
                  std::wstring(L"Lumo/Zefra - ") + window_->get_document()->get_system_title() + L" - " +
                      translate(L"unnamed"));

        const std::wstring path = temp_path("plant" + std::to_string(i)) + types[i].extension;
        dialogs_->answers.push_back(path);
        ASSERT_TRUE(pick(L"File", L"Save\tCtrl+S"));
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(to_utf8(path))));
        const std::wstring caption = frame_->title();
        EXPECT_EQ(caption, std::wstring(L"Lumo/Zefra - ") + window_->get_document()->get_system_title() + L" - plant" +
                               std::to_wstring(i));
        env_->pump();
        EXPECT_EQ(frame_->status_bar->texts[1], L"File plant" + std::to_wstring(i) + types[i].extension + L" saved.");

        window_->set_document(nullptr);
        ASSERT_TRUE(window_->open_file(path));
        ASSERT_TRUE(window_->get_document());
        EXPECT_EQ(frame_->title(), caption);
        EXPECT_EQ(window_->get_document()->get_system_title(), translate_string(types[i].title));
        env_->pump();
        EXPECT_EQ(frame_->status_bar->texts[1], L"File plant" + std::to_wstring(i) + types[i].extension + L" loaded.");
    }
    EXPECT_TRUE(message_texts().empty());
}

TEST_F(document_commands, a_damaged_file_is_refused_and_the_current_plant_stays)
{
    start();
    window_->new_document(0, false);
    auto current = window_->get_document();
    const std::wstring path = temp_path("damaged.quor-zefra");
    std::ofstream(to_utf8(path)) << "<?xml version=\"1.0\"?> this is not a plant";

    dialogs_->answers.push_back(path);
    ASSERT_TRUE(pick(L"File", L"Open\tCtrl+O"));
    EXPECT_EQ(window_->get_document(), current);
    const auto texts = message_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(L"Cannot load file " + path + L".\n", 0), 0u) << texts[0];
    EXPECT_GT(texts[0].size(), (L"Cannot load file " + path + L".\n").size());  // the reason follows
    EXPECT_TRUE(cfg::get_config()->recent_files.empty());

    env_->clear_messages();
    std::filesystem::remove(to_utf8(path));
    window_->open_recent(path);
    ASSERT_EQ(message_texts().size(), 1u);
    EXPECT_NE(message_texts()[0].find(L"File no longer exists."), std::wstring::npos);
}

TEST_F(document_commands, cancelling_the_save_question_keeps_the_plant_for_new_open_and_exit)
{
    start();
    window_->new_document(0, false);
    modify();
    auto current = window_->get_document();

    env_->answer_next(mb_result_cancel_e);
    pick(L"New", translate(doc::document_types().back().title));
    env_->answer_next(mb_result_cancel_e);
    pick(L"File", L"Open\tCtrl+O");
    env_->answer_next(mb_result_cancel_e);
    pick(L"File", L"Exit\tCtrl+Q");
    env_->answer_next(mb_result_cancel_e);
    EXPECT_FALSE(frame_->request_close());

    EXPECT_EQ(window_->get_document(), current);
    EXPECT_FALSE(frame_->is_closed());
    EXPECT_TRUE(dialogs_->calls.empty());
    const auto texts = message_texts();
    ASSERT_EQ(texts.size(), 4u);
    for (const auto& text : texts)
        EXPECT_EQ(text, L"The document has been changed. Do you want to save it?");

    // No: the plant goes without being saved and the frame closes, storing its placement.
    env_->answer_next(mb_result_no_e);
    frame_->set_rect(geo::rect_t<int>{30, 40, 700, 500});
    pick(L"File", L"Exit\tCtrl+Q");
    EXPECT_TRUE(frame_->is_closed());
    EXPECT_FALSE(window_->get_document());
    EXPECT_EQ(cfg::get_config()->position.x, 30);
    EXPECT_EQ(cfg::get_config()->position.width, 700);
}

TEST_F(document_commands, an_unattended_programming_run_closes_without_the_question)
{
    opt::test_prog.value = L"Panel";
    start();
    window_->new_document(0, false);
    modify();
    EXPECT_TRUE(frame_->request_close());
    EXPECT_TRUE(message_texts().empty());
}

TEST_F(document_commands, recent_menu_keeps_five_files_newest_first)
{
    start();
    std::vector<std::wstring> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(temp_path("r" + std::to_string(i) + ".quor-zefra"));
        write_plant(paths.back());
    }
    window_->set_document(nullptr);
    cfg::get_config()->recent_files.clear();
    for (const auto& path : paths)
        ASSERT_TRUE(window_->open_file(path));
    auto* recent = frame_->menu_bar->menu(L"File")->submenu(L"Recent");
    EXPECT_EQ(recent->labels(), (std::vector<std::wstring>{L"r5.quor-zefra", L"r4.quor-zefra", L"r3.quor-zefra",
                                                            L"r2.quor-zefra", L"r1.quor-zefra"}));
    // Opening the third moves it to the top; picking an entry opens that file.
    ASSERT_TRUE(window_->open_file(paths[3]));
    EXPECT_EQ(recent->labels().front(), L"r3.quor-zefra");
    EXPECT_EQ(recent->labels().size(), 5u);
    ASSERT_TRUE(frame_->command(recent->id_of(L"r1.quor-zefra")));
    EXPECT_EQ(window_->get_document()->file_, paths[1]);
    EXPECT_EQ(recent->labels().front(), L"r1.quor-zefra");

    // The Open dialog starts in the folder of the newest file.
    EXPECT_EQ(gui::open_start_folder(), from_utf8(root_) + L"/");
    dialogs_->answers.push_back(L"");
    pick(L"File", L"Open\tCtrl+O");
    ASSERT_EQ(dialogs_->calls.size(), 1u);
    EXPECT_TRUE(dialogs_->calls[0].open);
    const std::wstring& shown = dialogs_->calls[0].filter;
    const std::wstring filter = gui::make_open_filter();
    ASSERT_GE(shown.size(), filter.size());
    EXPECT_EQ(shown.substr(shown.size() - filter.size()), filter);
}

TEST_F(document_commands, open_filter_lists_the_plant_types_then_the_report_then_generic_xml)
{
    const std::wstring filter = gui::make_open_filter();
    const auto& types = doc::document_types();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(filter.rfind(std::wstring(types.front().title) + L" files (*", 0), 0u);
    const doc::document_type_desc_t& type = gui::get_report_document_type();
    EXPECT_EQ(std::wstring(type.icon), L"icon_3rep");
    const auto report = filter.find(std::wstring(type.title) + L" files (*" + type.extension + L")");
    EXPECT_EQ(report, filter.find(L"Quor Zefra programming report files (*.quor-zefra-report)"));
    ASSERT_NE(report, std::wstring::npos);
    EXPECT_GT(report, filter.find(types.back().title));
    EXPECT_EQ(filter.substr(filter.size() - 5), L"*.xml");
    EXPECT_EQ(filter.find(L".txt"), std::wstring::npos);
}

TEST_F(document_commands, save_with_a_cancelled_dialog_changes_nothing)
{
    start();
    window_->new_document(0, false);
    dialogs_->answers.push_back(L"");
    pick(L"File", L"Save\tCtrl+S");
    pick(L"File", L"Save as");
    EXPECT_EQ(dialogs_->calls.size(), 2u);
    EXPECT_FALSE(dialogs_->calls[0].open);
    EXPECT_TRUE(window_->get_document()->file_.empty());
    EXPECT_TRUE(cfg::get_config()->recent_files.empty());
    env_->pump();
    EXPECT_TRUE(frame_->status_bar->texts[1].empty());

    // Save and Save as without a plant do nothing.
    window_->set_document(nullptr);
    pick(L"File", L"Save\tCtrl+S");
    pick(L"File", L"Save as");
    EXPECT_EQ(dialogs_->calls.size(), 2u);
}

TEST_F(document_commands, calls_posted_while_a_file_opens_run_afterwards_in_order)
{
    start();
    const std::wstring path = temp_path("deferred.quor-zefra");
    write_plant(path);
    window_->set_document(nullptr);

    std::vector<std::wstring> seen;
    doc::progress_hook_t hook;
    hook.run = [&](const std::wstring&, const doc::progress_job_t& job, const doc::progress_function_t&) {
        // The progress dialog's event loop turns while the file is read.
        gui::post_to_main_window([&] { seen.push_back(window_->get_document() ? L"document" : L"none"); });
        gui::post_to_main_window([&] { seen.push_back(L"second"); });
        env_->pump();
        job();
    };
    auto previous = doc::set_progress_hook(hook);
    ASSERT_TRUE(window_->open_file(path));
    doc::set_progress_hook(previous);
    EXPECT_TRUE(seen.empty());
    env_->pump_until([&] { return seen.size() == 2; });
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"document", L"second"}));
}

TEST_F(document_commands, a_dropped_file_opens_after_the_save_question)
{
    start();
    const std::wstring path = temp_path("dropped.quor-zefra");
    write_plant(path);
    window_->new_document(0, false);
    modify();
    env_->answer_next(mb_result_no_e);
    gui::post_open_file(path);
    env_->pump_until([&] { return window_->get_document() && window_->get_document()->file_ == path; });
    EXPECT_EQ(window_->get_document()->file_, path);
    EXPECT_EQ(message_texts().size(), 1u);
}

// Open and Recent never wait on what a path names: a FIFO without a writer and a link to
// /dev/zero are refused with the reason, and the current plant stays.
TEST_F(document_commands, a_fifo_or_device_named_as_the_plant_is_refused_at_once)
{
    start();
    window_->new_document(0, false);
    auto current = window_->get_document();
    const std::wstring fifo = temp_path("fifo.quor-zefra");
    const std::wstring zero = temp_path("zero.quor-zefra");
    ASSERT_EQ(::mkfifo(to_utf8(fifo).c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", to_utf8(zero));
    for (const std::wstring& path : {fifo, zero, fifo}) {
        env_->clear_messages();
        if (path == zero) {
            dialogs_->answers.push_back(path);
            ASSERT_TRUE(pick(L"File", L"Open\tCtrl+O"));
        } else {
            window_->open_recent(path);
        }
        EXPECT_EQ(window_->get_document(), current);
        ASSERT_EQ(message_texts().size(), 1u);
        EXPECT_EQ(message_texts()[0],
                  L"Cannot load file " + path + L".\ncannot open " + path + L": not a regular file");
    }
    dialogs_->answers.push_back(fifo);
    ASSERT_TRUE(pick(L"File", L"Open\tCtrl+O"));
    EXPECT_EQ(window_->get_document(), current);
}

TEST_F(document_commands, the_file_named_on_the_command_line_opens_at_start)
{
    {
        start();
        write_plant(temp_path("start.quor-zefra"));
        window_->set_document(nullptr);
        window_.reset();
    }
    start(temp_path("start.quor-zefra"));
    ASSERT_TRUE(window_->get_document());
    EXPECT_EQ(window_->get_document()->file_, temp_path("start.quor-zefra"));
}

TEST_F(document_commands, reload_from_keeps_the_open_plant_unless_a_plant_was_read)
{
    const auto& types = doc::document_types();
    std::size_t tl08 = types.size();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].subtitle && std::wstring(types[i].subtitle) == L"TL08")
            tl08 = i;
    ASSERT_LT(tl08, types.size());
    const std::wstring reload_label = translate(types[tl08].subtitle);
    auto& read_backup = doc::family_services().read_plant_backup;
    const auto installed = read_backup;  // the shell's refusal, until programming exists
    ASSERT_TRUE(installed);

    enum class outcome_e { refused, cancelled, read };
    struct row_t {
        const char* name;
        outcome_e outcome;
    };
    const row_t rows[] = {{"reading is not available", outcome_e::refused},
                          {"the device dialog was cancelled", outcome_e::cancelled},
                          {"a plant was read", outcome_e::read}};
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.outcome == outcome_e::cancelled)
            read_backup = [](doc::document_t&) -> doc::document_t* { return nullptr; };
        else if (row.outcome == outcome_e::read)
            read_backup = [&](doc::document_t&) -> doc::document_t* { return types[tl08].factory(false); };
        else
            read_backup = installed;
        start();
        window_->new_document(0, false);
        const gui::document_ptr_t before = window_->get_document();
        const std::wstring caption = frame_->title();
        ASSERT_TRUE(before);
        ASSERT_FALSE(caption.empty());
        env_->clear_messages();

        ASSERT_TRUE(pick(L"Reload from", reload_label));
        env_->pump();
        switch (row.outcome) {
        case outcome_e::refused: {
            EXPECT_EQ(window_->get_document(), before);
            EXPECT_EQ(frame_->title(), caption);
            const auto texts = message_texts();
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find(gui::reload_unavailable_text()), std::wstring::npos) << to_utf8(texts[0]);
            break;
        }
        case outcome_e::cancelled:
            // A search that was cancelled or read no plant: the open plant stays, titled as before.
            EXPECT_EQ(window_->get_document(), before);
            EXPECT_EQ(frame_->title(), caption);
            EXPECT_TRUE(message_texts().empty());
            break;
        case outcome_e::read:
            ASSERT_TRUE(window_->get_document());
            EXPECT_NE(window_->get_document(), before);
            EXPECT_EQ(window_->get_document()->get_system_title(), std::wstring(types[tl08].title));
            EXPECT_TRUE(message_texts().empty());
            break;
        }
        window_.reset();
    }
    // A reader a later layer installed first is kept.
    bool called = false;
    read_backup = [&](doc::document_t&) -> doc::document_t* {
        called = true;
        return nullptr;
    };
    gui::install_document_services();
    doc::document_t* none = types[tl08].factory(true);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(called);
    read_backup = installed;
}

} // namespace

TEST_F(document_commands, the_documents_status_texts_go_to_the_first_status_field)
{
    start();
    window_->new_document(0, false);
    gui::post_status_message(L"Connected", 0);
    env_->pump();
    ASSERT_TRUE(doc::view_services().status_message);
    // What a document writes when its active view changes: the field is cleared.
    doc::view_services().status_message(L" ");
    env_->pump();
    EXPECT_EQ(frame_->status_bar->texts[0], L" ");
}

// What the creation wizards keep from one run to the next starts again with every plant the
// window makes or opens; a failed open and a cancelled reading keep it.
TEST_F(document_commands, a_new_or_opened_plant_restarts_the_wizards_proposals)
{
    static std::wstring proposal = L"Block Tarn";
    static int count = 1;
    static const bool kept = doc::keep_per_plant(proposal) && doc::keep_per_plant(count);
    ASSERT_TRUE(kept);
    start();
    const std::wstring path = temp_path("proposals.quor-zefra");
    write_plant(path);
    const std::wstring damaged = temp_path("damaged.quor-zefra");
    std::ofstream(to_utf8(damaged)) << "<not a plant";

    const struct {
        const char* what;
        std::function<void()> act;
        bool restarts;
    } rows[] = {
        {"File > New", [&] { window_->new_document(0, false); }, true},
        {"File > Open", [&] { ASSERT_TRUE(window_->open_file(path)); }, true},
        {"a file that does not open", [&] { EXPECT_FALSE(window_->open_file(damaged)); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        proposal = L"Block Tarn 4";
        count = 7;
        row.act();
        EXPECT_EQ(proposal, row.restarts ? L"Block Tarn" : L"Block Tarn 4");
        EXPECT_EQ(count, row.restarts ? 1 : 7);
        env_->clear_messages();
    }
}
