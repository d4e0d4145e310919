// The built-in parts of new panels: each builder's pads and modules compared pad by pad,
// kept through a save and reload, named in the language of creation; a module type that is
// not registered ends the creation with a document error naming it and leaves nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "core/document_file.hpp"
#include "core/document_tarn.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "support/param_name.hpp"
#include "wizards_fixture.hpp"

namespace {

using namespace wizards_test;

// One built-in pad: its category, capacity and number, and the module on it (type key,
// name, keyboard model or -1, capacity of its event pad or 0).
struct builtin_row_t {
    int category;
    std::uint32_t capacity;
    std::uint32_t number;
    std::wstring module_key;
    std::wstring module_name;
    std::int32_t model;
    std::uint32_t event_capacity;

    bool operator==(const builtin_row_t&) const = default;
};

std::ostream& operator<<(std::ostream& out, const builtin_row_t& row)
{
    return out << "{" << row.category << ", " << row.capacity << ", #" << row.number << ", "
               << to_utf8(row.module_key) << ", " << to_utf8(row.module_name) << ", model " << row.model
               << ", events " << row.event_capacity << "}";
}

// The panel's own pads but those the test type gives every panel (16, 21, 24), in
// edge order.
std::vector<builtin_row_t> builtin_rows(const plant::plant_t& plant, plant::vertex_handle_t panel)
{
    std::vector<builtin_row_t> rows;
    for (plant::child_iterator_t<plant::pad_t> it(plant, panel); !it.at_end(); ++it) {
        plant::pad_t& pad = *it.typed_target();
        const plant::category_t c = pad.category_;
        if (c == plant::user_group_e || c == plant::selfact_e || c == plant::badge_reader_e)
            continue;
        builtin_row_t row{c, pad.degree_, 0, L"", L"", -1, 0};
        if (auto* numbered = dynamic_cast<plant::pad_numbered_t*>(&pad))
            row.number = numbered->number_;
        for (plant::child_iterator_t<plant::node_named_t> module(plant, it.target()); !module.at_end(); ++module) {
            plant::node_named_t& node = *module.typed_target();
            row.module_key = node.type_name_;
            row.module_name = node.get_name();
            if (auto* keyboard = dynamic_cast<plant::node_keyboard_t*>(&node))
                row.model = keyboard->model_;
            if (plant::vertex_handle_t events = plant.find_pad(module.target(), plant::plimevent_e))
                row.event_capacity = static_cast<plant::pad_t&>(plant.data(events)).degree_;
            break;
        }
        rows.push_back(row);
    }
    return rows;
}

const std::vector<builtin_row_t> push_button_rows = {
    {plant::module_glm4_e, 1, 0, L"module-glm4", L"Push button module", 7, 0},
};
const std::vector<builtin_row_t> kelvane_rows = {
    {plant::module_buttons_e, 1, 0, L"keyboard", L"Layout", 11, 0},
    {plant::module_rf_e, 1, 0, L"", L"", -1, 0},
    {plant::numbered_e, 1, 1, L"relay", L"Relay Aux", -1, 50},
    {plant::module_kb_e, 1, 0, L"plate-mod-kb", L"KB", -1, 0},
    {plant::module_combo_e, 1, 0, L"", L"", -1, 0},
};
const std::vector<builtin_row_t> ip_rows = {
    {plant::module_buttons_e, 1, 0, L"keyboard", L"Module", 0, 0},
    {plant::module_rfid_e, 1, 0, L"", L"", -1, 0},
    {plant::module_gorra_e, 1, 0, L"", L"", -1, 0},
    {plant::module_combo_e, 1, 0, L"", L"", -1, 0},
    {plant::numbered_e, 1, 1, L"relay", L"Relay Aux", -1, 50},
};
const std::vector<builtin_row_t> modular_ip_rows = {
    {plant::module_buttons_e, 1, 0, L"keyboard", L"Built-in keys", 9, 0},
    {plant::module_ch_e, 12, 0, L"", L"", -1, 0},
    {plant::module_dy_e, 1, 0, L"", L"", -1, 0},
    {plant::module_kb_e, 1, 0, L"", L"", -1, 0},
    {plant::module_rf_e, 1, 0, L"", L"", -1, 0},
    {plant::module_bf_e, 1, 0, L"", L"", -1, 0},
    {plant::numbered_e, 1, 1, L"relay", L"Relay Aux", -1, 50},
    {plant::module_combo_e, 1, 0, L"", L"", -1, 0},
};

struct builtin_case_t {
    const wchar_t* key;
    const std::vector<builtin_row_t>* rows;
};

class builtin_parts_test : public ::testing::TestWithParam<builtin_case_t> {
protected:
    wizards_registry_t registry_;
    gui::headless::environment_t env_;
};

TEST_P(builtin_parts_test, a_new_panel_gets_its_parts_pad_by_pad_and_keeps_them_through_a_reload)
{
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    // A relay made earlier with another level does not change the built-in relay.
    doc::registered_device_type(L"relay").set_level(3);
    const std::size_t before = document->plant_.num_vertices();
    doc::node_init_t init;
    init.name = L"Panel";
    plant::vertex_handle_t panel = doc::registered_device_type(GetParam().key).create_node(*document, init);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(builtin_rows(document->plant_, panel), *GetParam().rows);
    document->end_transaction(*document, true, true);
    EXPECT_EQ(document->get_undo_list().size(), 1u);

    std::unique_ptr<doc::document_t> loaded = doc::load_document_from_bytes(doc::save_document_to_bytes(*document));
    ASSERT_TRUE(loaded);
    plant::vertex_handle_t reloaded = nullptr;
    plant::for_each_vertex(loaded->plant_, [&](plant::vertex_handle_t v) {
        if (loaded->plant_.data(v).get_name() == L"Panel")
            reloaded = v;
    });
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(builtin_rows(loaded->plant_, reloaded), *GetParam().rows);

    document->undo(*document);
    EXPECT_EQ(document->plant_.num_vertices(), before) << "one undo step takes the panel and its parts";
}

INSTANTIATE_TEST_SUITE_P(
    builders, builtin_parts_test,
    ::testing::Values(builtin_case_t{L"hxt-08", &push_button_rows}, builtin_case_t{L"hxt-01", &push_button_rows},
                      builtin_case_t{L"plate-kelvane", &kelvane_rows}, builtin_case_t{L"plate_ip_a", &ip_rows},
                      builtin_case_t{L"plate_ip_av", &ip_rows}, builtin_case_t{L"plate-modip-a", &modular_ip_rows},
                      builtin_case_t{L"plate-modip-av", &modular_ip_rows}),
    [](const auto& info) { return test::name_part(info.param.key); });

TEST(builtin_parts_errors_test, an_unregistered_module_type_is_named_and_the_creation_is_rolled_back)
{
    wizards_registry_t registry;
    gui::headless::environment_t env;
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    const std::size_t before = document->plant_.num_vertices();
    auto& entries = doc::device_type_registry();
    std::erase_if(entries, [](const doc::device_type_entry_t& entry) { return entry.key_ == L"plate-mod-kb"; });
    try {
        doc::transaction_t action(*document);
        doc::node_init_t init;
        init.name = L"Panel";
        doc::registered_device_type(L"plate-kelvane").create_node(*document, init);
        FAIL() << "the missing type must be reported";
    } catch (const doc::document_exception_t& e) {
        EXPECT_NE(e.message(*document).find(L"plate-mod-kb"), std::wstring::npos) << to_utf8(e.message(*document));
    }
    EXPECT_EQ(document->plant_.num_vertices(), before) << "no panel, pad or module stays behind";
    EXPECT_FALSE(document->has_open_transaction());
    EXPECT_TRUE(document->get_undo_list().empty());
}

// A message catalogue of one translation, compiled with msgfmt into a temporary folder.
bool builtin_parts_load_catalogue(const test::temp_folder_t& folder, const std::string& language,
                                  const std::string& translated)
{
    namespace fs = std::filesystem;
    const fs::path messages = fs::path(folder.folder()) / language / "LC_MESSAGES";
    fs::create_directories(messages);
    const fs::path po = fs::path(folder.folder()) / (language + ".po");
    {
        std::ofstream out(po, std::ios::binary);
        out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        if (!translated.empty())
            out << "msgid \"Push button module\"\nmsgstr \"" << translated << "\"\n";
    }
    const std::string command = "msgfmt -o '" + (messages / "default.mo").string() + "' '" + po.string() + "'";
    return std::system(command.c_str()) == 0 && load_message_catalogue(from_utf8(folder.folder()), from_utf8(language));
}

TEST(builtin_parts_language_test, modules_keep_the_names_of_the_language_of_creation)
{
    if (std::system("msgfmt --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "msgfmt (gettext) is not installed";
    wizards_registry_t registry;
    gui::headless::environment_t env;
    test::temp_folder_t folder;
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    doc::node_init_t init;
    init.name = L"Door";

    ASSERT_TRUE(builtin_parts_load_catalogue(folder, "it", "Modulo pulsanti \xC3\xA8"));
    plant::vertex_handle_t italian = doc::registered_device_type(L"hxt-08").create_node(*document, init);
    ASSERT_TRUE(builtin_parts_load_catalogue(folder, "de", "Tastenmodul"));
    plant::vertex_handle_t german = doc::registered_device_type(L"hxt-08").create_node(*document, init);
    // Back to untranslated texts for the other tests.
    ASSERT_TRUE(builtin_parts_load_catalogue(folder, "fr", ""));

    EXPECT_EQ(builtin_rows(document->plant_, italian)[0].module_name, L"Modulo pulsanti \u00e8");
    EXPECT_EQ(builtin_rows(document->plant_, german)[0].module_name, L"Tastenmodul");
}

} // namespace
