// The offered-type table of every plant kind, row by row, and the devices palette each kind's
// view builds from it (the rows whose type is registered, under their parents), against one
// golden text file. LZ_WRITE_GOLDEN=1 writes the file anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/plant_types.hpp"
#include "support/source_dir.hpp"
#include "views/devices_view.hpp"

using namespace ip_test;

namespace {

namespace fs = std::filesystem;

struct offered_types_golden : ip_fixture_t {};

// "  key level*": indented by the level, the asterisk for a collapsed row.
void write_table(std::ostringstream& out, const doc::device_type_ref_t* table)
{
    for (const doc::device_type_ref_t* row = table; row->key; ++row)
        out << std::string(2 * row->level, ' ') << to_utf8(row->key) << ' ' << row->level
            << (row->collapsed ? "*" : "") << '\n';
}

// The palette's items, indented by their depth in the tree.
void write_palette(std::ostringstream& out, doc::document_t& document)
{
    gui::headless::window_t frame(gui::headless::window_kind_e::frame_e);
    std::unique_ptr<gui::widget_factory_t> notebook(frame.make_notebook(nullptr));
    std::shared_ptr<doc::view_tree_t> view = doc::view_tree_t::create(document, notebook.get());
    auto& tree = dynamic_cast<gui::headless::fake_tree_t&>(*view->palette());
    std::function<void(gui::headless::fake_tree_item_t*, int)> walk = [&](gui::headless::fake_tree_item_t* item,
                                                                          int depth) {
        out << std::string(2 * depth, ' ') << to_utf8(item->text_) << '\n';
        for (const auto& child : item->children())
            walk(child.get(), depth + 1);
    };
    if (tree.root())
        walk(tree.root(), 0);
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(offered_types_golden, every_plant_kind_offers_the_rows_and_palette_of_the_golden_file)
{
    std::ostringstream out;
    ASSERT_EQ(doc::document_types().size(), 9u);
    for (const doc::document_type_t& kind : doc::document_types()) {
        std::unique_ptr<doc::document_t> document(kind.factory(false));
        ASSERT_NE(document, nullptr) << to_utf8(kind.title);
        out << "== " << to_utf8(kind.title) << " table\n";
        write_table(out, document->get_device_types());
        out << "== " << to_utf8(kind.title) << " palette\n";
        write_palette(out, *document);
    }
    const fs::path golden = fs::path(LZ_SOURCE_DIR) / "tests/data/ip/offered_types.txt";
    if (std::getenv("LZ_WRITE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << out.str();
        GTEST_SKIP() << "wrote " << golden;
    }
    EXPECT_EQ(out.str(), read_file(golden));
}

// Which plant types offer a type, read from the same tables: every row of every table is one
// offer of its key, and nothing else is.
TEST_F(offered_types_golden, a_type_answers_which_plant_types_offer_it_and_how)
{
    std::set<std::wstring> keys;
    std::size_t rows = 0;
    for (const doc::document_type_t& kind : doc::document_types()) {
        ASSERT_NE(kind.device_types, nullptr) << to_utf8(kind.title);
        std::unique_ptr<doc::document_t> document(kind.factory(false));
        EXPECT_EQ(kind.device_types(), document->get_device_types()) << to_utf8(kind.title);
        for (const doc::device_type_ref_t* row = kind.device_types(); row->key; ++row, ++rows) {
            keys.insert(row->key);
            const auto offers = doc::type_offers(row->key);
            EXPECT_TRUE(std::any_of(offers.begin(), offers.end(), [&](const doc::type_offer_t& offer) {
                return offer.plant_type == &kind && offer.level == row->level && offer.collapsed == row->collapsed;
            })) << to_utf8(kind.title)
                << ": " << to_utf8(row->key);
        }
    }
    std::size_t offers = 0;
    for (const std::wstring& key : keys)
        offers += doc::type_offers(key).size();
    EXPECT_EQ(offers, rows);

    auto titles = [](const std::wstring& key) {
        std::vector<std::string> out;
        for (const doc::type_offer_t& offer : doc::type_offers(key))
            out.push_back(to_utf8(offer.plant_type->title) + " " + std::to_string(offer.level) +
                          (offer.collapsed ? "*" : ""));
        return out;
    };
    // The Tarn block is a branch of four tables, shown at level 1.
    EXPECT_EQ(titles(L"block_tarn"), (std::vector<std::string>{"Zefra/LAN plant 1", "Zefra Multi server 1",
                                                               "Zefra/Multi block Plant 1", "Plant Tarn 1"}));
    // A type in two branches of one table (the modular accessories and the Plim block's RFID
    // module), and a row of a table's own (the serverless accessory panel's).
    EXPECT_EQ(titles(L"rfid-input"),
              (std::vector<std::string>{"Zefra/LAN plant 3*", "Zefra/LAN plant 3*", "Zefra/Kit plant 3*",
                                        "Zefra/Kit plant 3*", "Zefra Multi server 3*", "Zefra Multi server 3*",
                                        "Plate IP serverless 3*", "Plate IP serverless 3*",
                                        "Zefra/Single block Plant 3*", "Zefra/Single block Plant 3*",
                                        "Zefra/Multi block Plant 3*", "Zefra/Multi block Plant 3*",
                                        "Single plate Tarn plant 3*", "Plant Tarn 3*"}));
    // Allowed only: level 0.
    EXPECT_EQ(titles(L"nuvel"), (std::vector<std::string>{"Zefra/LAN plant 0", "Zefra/Kit plant 0",
                                                          "Zefra Multi server 0", "Zefra/Single block Plant 0",
                                                          "Zefra/Multi block Plant 0", "Single plate Tarn plant 0",
                                                          "Plant Tarn 0"}));
    EXPECT_TRUE(doc::type_offers(L"no-such-type").empty());
    EXPECT_TRUE(doc::type_offers(L"").empty());
}

} // namespace
