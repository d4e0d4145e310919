#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "devtypes/template_page.hpp"
#include "pages_fixture.hpp"
#include "shell/folders.hpp"
#include "support/restore.hpp"

using namespace pages_test;
using gui::headless::environment_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;

namespace {

namespace fs = std::filesystem;
using entries_t = std::vector<std::pair<std::string, std::string>>;

// Writes a zip archive with the entries in this order (names ending in "/" are folders).
void write_zip(const fs::path& path, const entries_t& entries)
{
    zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        if (!content.empty())
            zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

class fake_dialogs_t : public vfs::file_dialogs_t {
public:
    bool show_file_dialog(bool open, const std::wstring&, const std::wstring&, const std::wstring&,
                          const std::wstring& filter, std::wstring& chosen) override
    {
        ++calls;
        last_filter = filter;
        if (answer.empty())
            return false;
        chosen = answer;
        return open;
    }
    bool show_folder_dialog(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }

    std::wstring answer;
    std::wstring last_filter;
    int calls = 0;
};

const entries_t project_entries = {
    {"assets/", ""},
    {"Lobby/", ""},
    {"Lobby/img/", ""},
    {"Hall/", ""},
    {"Lobby/labels.json", "{\"lobby\":1}"},
    {"Hall/labels.json", "{\"hall\":2}"},
    {"Hall/old-labels.json", "{\"old\":3}"},
    {"Hall/readme.txt", "not a label file"},
};

struct template_test : ::testing::Test {
    test::restore_t<plant::node_services_t> saved_services{plant::node_services()};
    test::restore_t<plant::template_services_t> saved_template_services{plant::template_services()};
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs;

    void SetUp() override
    {
        static std::atomic<int> counter{0};
        folder = fs::temp_directory_path() /
                 ("lz-template-page-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
        project = folder / "project.zip";
        write_zip(project, project_entries);
        doc::install_page_services();
        dialogs = std::make_shared<fake_dialogs_t>();
        previous_dialogs = vfs::set_file_dialogs(dialogs);
        auto data = boost::make_shared<plant::node_named_t>(L"Hall panel", type_of<plain_type_t>());
        data->file_template_ = from_utf8(project.string());
        // The label texts the project holds, as an earlier apply stored them.
        data->label_file_as_json_ = {{"Lobby", "{\"lobby\":1}"}, {"Hall", "{\"hall\":2}"}};
        node = fx.plant().add_vertex(data);
    }
    void TearDown() override
    {
        page.reset();
        vfs::set_file_dialogs(previous_dialogs);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    plant::node_named_t& named() { return dynamic_cast<plant::node_named_t&>(fx.plant().data(node)); }
    plant::node_named_template_t& part() { return dynamic_cast<plant::node_named_template_t&>(*page); }

    window_t& open()
    {
        page.reset(named().create_template_dialog(frame));
        EXPECT_TRUE(page);
        page->show(fx.document, node);
        return *frame.children().back();
    }

    environment_t env;
    window_t frame{window_kind_e::frame_e};
    plant_fixture_t fx;
    fs::path folder;
    fs::path project;
    std::shared_ptr<fake_dialogs_t> dialogs;
    std::unique_ptr<doc::template_page_t> page;
    plant::vertex_handle_t node = nullptr;
};

} // namespace

TEST_F(template_test, offers_the_top_level_folders_and_reads_one_label_file_each)
{
    window_t& panel = open();
    EXPECT_EQ(panel.label_at(0).text(), L"Plain unit template setup");
    EXPECT_EQ(panel.edit_after(L"Name").text(), L"Hall panel");
    EXPECT_FALSE(panel.edit_after(L"Name").enabled());
    EXPECT_TRUE(panel.button(L"Select").enabled());
    EXPECT_EQ(panel.label(from_utf8(project.string())).tooltip_, from_utf8(project.string()));

    auto& combo = panel.combo_after(L"Template selected");
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"Lobby", L"Hall"}));
    EXPECT_EQ(combo.get_selected_index(), -1);
    const plant::combo_entry_t* table = part().template_table();
    EXPECT_EQ(table[1].value, 1);
    EXPECT_EQ(table[2].text, nullptr);
    EXPECT_EQ(part().label_texts(),
              (std::map<std::string, std::string>{{"Lobby", "{\"lobby\":1}"}, {"Hall", "{\"hall\":2}"}}));
}

TEST_F(template_test, folders_beyond_nine_nested_folders_and_file_only_archives_give_no_templates)
{
    named().label_file_as_json_.clear();
    entries_t many;
    for (char c = 'A'; c <= 'K'; ++c)
        many.push_back({std::string(1, c) + "/", ""});
    write_zip(project, many);
    EXPECT_EQ(open().combo_after(L"Template selected").entry_texts().size(), 9u);

    write_zip(project, {{"Lobby/labels.json", "{}"}, {"Hall/screen.xml", "<x/>"}});
    window_t& panel = open();
    EXPECT_TRUE(panel.combo_after(L"Template selected").entry_texts().empty());
    EXPECT_EQ(part().label_texts().size(), 1u) << "label files are read without folder entries too";

    fs::remove(project);
    EXPECT_TRUE(open().combo_after(L"Template selected").entry_texts().empty());
}

TEST_F(template_test, a_slave_unit_cannot_choose_a_project)
{
    named().type_name_ = L"kestro_7_ip_slave";
    EXPECT_FALSE(open().button(L"Select").enabled());
}

TEST_F(template_test, choosing_a_template_edits_the_page_until_it_is_applied)
{
    window_t& panel = open();
    panel.combo_after(L"Template selected").pick(L"Hall");
    EXPECT_EQ(named().template_, -1) << "the node itself is not touched";
    EXPECT_TRUE(named().template_name.empty());
    EXPECT_TRUE(fx.document.is_saved());

    page->apply();
    EXPECT_EQ(named().template_, 1);
    EXPECT_EQ(named().template_name, L"Hall");
    EXPECT_EQ(named().label_file_as_json_.size(), 2u);
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
    EXPECT_FALSE(fx.document.is_saved());

    // Shown again: the chosen template is selected, and leaving it untouched records nothing.
    EXPECT_EQ(open().combo_after(L"Template selected").get_text(), L"Hall");
    page->apply();
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);

    fx.document.undo(fx.document);
    EXPECT_EQ(named().template_, -1);
    EXPECT_TRUE(named().template_name.empty());
}

TEST_F(template_test, a_cancelled_project_dialog_keeps_the_project)
{
    window_t& panel = open();
    panel.button(L"Select").click();
    EXPECT_EQ(dialogs->calls, 1);
    EXPECT_NE(dialogs->last_filter.find(L"*.zip"), std::wstring::npos);
    EXPECT_EQ(part().project_path(), from_utf8(project.string()));
    EXPECT_EQ(panel.combo_after(L"Template selected").entry_texts().size(), 2u);
    page->apply();
    EXPECT_EQ(named().file_template_, from_utf8(project.string()));
    EXPECT_TRUE(fx.document.get_undo_list().empty());
}

TEST_F(template_test, another_project_replaces_templates_and_label_texts)
{
    const fs::path second = folder / "second.zip";
    write_zip(second, {{"Gate/", ""}, {"Gate/labels.json", "{\"gate\":0}"}});
    dialogs->answer = from_utf8(second.string());

    window_t& panel = open();
    panel.button(L"Select").click();
    auto& combo = panel.combo_after(L"Template selected");
    EXPECT_EQ(combo.entry_texts(), std::vector<std::wstring>{L"Gate"});
    EXPECT_EQ(part().label_texts(), (std::map<std::string, std::string>{{"Gate", "{\"gate\":0}"}}));
    combo.pick(L"Gate");
    page->apply();
    EXPECT_EQ(named().file_template_, dialogs->answer);
    EXPECT_EQ(named().template_name, L"Gate");
    EXPECT_EQ(named().template_, 0);
}

TEST_F(template_test, a_node_with_a_template_needs_one_chosen_in_the_new_project)
{
    named().template_ = 0;
    named().template_name = L"Lobby";
    const fs::path second = folder / "second.zip";
    write_zip(second, {{"Gate/", ""}});
    dialogs->answer = from_utf8(second.string());

    window_t& panel = open();
    EXPECT_EQ(panel.combo_after(L"Template selected").get_text(), L"Lobby");
    panel.button(L"Select").click();
    EXPECT_THROW(page->apply(), doc::document_exception_simple_t);
    EXPECT_EQ(named().file_template_, from_utf8(project.string()));
    EXPECT_FALSE(fx.document.has_open_transaction());
    EXPECT_TRUE(fx.document.get_undo_list().empty());
}

TEST_F(template_test, the_edit_button_opens_the_label_setup_of_a_template_with_labels)
{
    std::vector<std::string> shown;
    plant::template_services().label_setup = [&](const std::string& text, doc::document_t&, plant::node_named_t&,
                                                 plant::label_association_t& association) {
        shown.push_back(text);
        association["front"] = 42;
    };
    window_t& panel = open();
    panel.button(L"Edit").click();
    EXPECT_TRUE(shown.empty()) << "no template chosen";
    panel.combo_after(L"Template selected").pick(L"Lobby");
    panel.button(L"Edit").click();
    EXPECT_EQ(shown, std::vector<std::string>{"{\"lobby\":1}"});
    // The set-up edits the page's copy; the apply commits it with the template, one update.
    EXPECT_TRUE(named().label_node_association_.empty());
    page->apply();
    EXPECT_EQ(named().label_node_association_, (plant::label_association_t{{"front", 42}}));
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
    fx.document.undo(fx.document);
    EXPECT_TRUE(named().label_node_association_.empty());
}
