// Damaged plants beside the fuzz corpus (tests/data/plants): small variants of the reference
// plants, made here, each either refused with the load-error message naming the file and the
// fault, or read as stored (a re-save gives the damaged file's own bytes). The same damage
// in the stream form of backups is refused with the same reason.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document_gsm.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/plant_archive.hpp"
#include "doc_fixture.hpp"
#include "file_test_util.hpp"

namespace damaged_plants {

const std::string invalid = "The content is either invalid or made with a more recent version of the application";

std::string reference(const std::string& file)
{
    return test::read_bytes(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + file);
}

std::string replace_once(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "not unique: " << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// What the open road does with the bytes: the message box text when refused, or the bytes a
// re-save of the loaded plant gives (the document keeps the path stored in the file).
struct opened_t {
    bool loaded = false;
    std::wstring message;
    std::string resaved;
};

opened_t open_bytes(test::temp_folder_t& folder, const std::string& name, const std::string& bytes,
                    const std::wstring& stored_path)
{
    test::write_bytes(folder.path(name), bytes);
    test::message_recorder_t boxes(mb_result_yes_e);
    opened_t result;
    std::unique_ptr<doc::document_t> document = doc::open_document_file(folder.wpath(name));
    if (!document) {
        EXPECT_EQ(boxes.texts.size(), 1u) << name;
        if (!boxes.texts.empty())
            result.message = boxes.texts.back();
        return result;
    }
    result.loaded = true;
    document->file_ = stored_path;
    doc::save_document_file(*document, folder.wpath("resaved" + name.substr(name.rfind('.'))));
    result.resaved = test::read_bytes(folder.path("resaved" + name.substr(name.rfind('.'))));
    return result;
}

// The stream form of the reference plant, damaged as the file was.
std::string damaged_backup(const std::string& reference_file, const std::string& from, const std::string& to)
{
    test::temp_folder_t folder;
    const std::string name = "reference" + reference_file.substr(reference_file.rfind('.'));
    test::write_bytes(folder.path(name), reference(reference_file));
    test::message_recorder_t boxes(mb_result_yes_e);
    std::unique_ptr<doc::document_t> document = doc::open_document_file(folder.wpath(name));
    EXPECT_NE(document, nullptr);
    if (!document)
        return {};
    const std::wstring stream = from_utf16le(doc::save_document_to_bytes(*document));
    return to_utf16le(from_utf8(replace_once(to_utf8(stream), from, to)));
}

std::string load_failure(const std::string& backup)
{
    try {
        doc::load_document_from_bytes(backup);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "loaded";
}

struct damage_t {
    const char* what;
    const char* file;  // a reference plant
    std::string from;  // a unique piece of it
    std::string to;    // and its damaged form
    std::string reason;
    bool in_backups = true;  // the piece is in the stream form of the plant too
};

// In gsm.txt the root is at position 0 (id 1) and its eight pads follow (ids 2 to 9); the
// edge list is "0 1" (with the edge records' class information), then "0 2 0 2" ... "0 8 0 2":
// vertex positions, extra, colour.
const damage_t damages[] = {
    {"a pad owned twice", "gsm.txt", " 0 3 0 2 ", " 0 2 0 2 ", "Data corrupted. The pad with id 3 has 2 owners."},
    {"a link from a vertex to itself", "gsm.txt", " 0 4 0 2 ", " 4 4 0 2 ",
     "Data corrupted. Link 3 of the plant joins a vertex to itself."},
    {"a link of an unknown colour", "gsm.txt", " 0 5 0 2 ", " 0 5 0 3 ",
     "Data corrupted. Link 4 of the plant is of the unknown kind 3."},
    {"a pad owning a pad", "gsm.txt", " 0 6 0 2 ", " 1 6 0 2 ",
     "Data corrupted. Link 5 of the plant makes a pad the owner of a pad."},
    {"a pad owned twice in XML", "gsm.quor-zefra", "<v>3</v>", "<v>2</v>",
     "Data corrupted. The pad with id 3 has 2 owners."},
    // A digit turned into a leading zero, or a minus before a zero: another form of a number,
    // which a re-save would not give back.
    {"a leading zero", "gsm.txt", " 6 1000 ", " 6 0000 ", invalid},
    {"a leading zero in the id counter", "gsm.txt", " 0 8 0 2 10", " 0 8 0 2 00", invalid, false},
    {"minus zero", "gsm.txt", "devroot -1 ", "devroot -0 ", invalid},
    // The text archive refuses the control characters the XML archive refuses.
    {"NUL in a name", "gsm.txt", "15 GSM block Plant", std::string("15 GSM\0block Plant", 18), invalid},
    {"0x01 in a name", "gsm.txt", "15 GSM block Plant", "15 GSM\x01" "block Plant", invalid},
    {"0x1F in the root's type key", "gsm.txt", "7 devroot", "7 dev\x1Foot", invalid},
    {"0x01 in a name of another family", "plim.txt", "24 Zefra/Single block Plant",
     "24 Zefra/Single\x01" "block Plant", invalid},
};

TEST(damaged_plants, each_damage_is_refused_naming_the_file_and_the_fault)
{
    test::temp_folder_t folder;
    for (const damage_t& d : damages) {
        SCOPED_TRACE(d.what);
        const std::string file = d.file;
        const std::string name = "damaged" + file.substr(file.rfind('.'));
        const opened_t opened =
            open_bytes(folder, name, replace_once(reference(file), d.from, d.to), from_utf8("/plants/" + file));
        EXPECT_FALSE(opened.loaded);
        EXPECT_EQ(opened.message, L"Cannot load file " + folder.wpath(name) + L".\n" + from_utf8(d.reason));
    }
}

// Backups read back are the stream form (a text archive whatever the file was): the same
// damage gives the same refusal. The pieces only the file holds are left out.
TEST(damaged_plants, damaged_backups_are_refused_as_files_are)
{
    for (const damage_t& d : damages) {
        if (!d.in_backups || std::string(d.file).find(".txt") == std::string::npos)
            continue;
        SCOPED_TRACE(d.what);
        EXPECT_EQ(load_failure(damaged_backup(d.file, d.from, d.to)), d.reason);
    }
}

// A link between two devices without a pad (the editing commands never make one).
TEST(damaged_plants, a_link_between_two_devices_is_refused)
{
    std::unique_ptr<doc::document_t> document(doc::document_gsm_t::create(false));
    plant::plant_t& plant = document->plant_;
    const auto root = plant::find_root_node(plant);
    const auto node = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Panel", nullptr));
    plant.add_edge(root, node, 0, plant::attach_color_e);
    test::temp_folder_t folder;
    for (const char* name : {"two.txt", "two.quor-zefra"}) {
        doc::save_document_file(*document, folder.wpath(name));
        test::message_recorder_t boxes;
        EXPECT_EQ(doc::open_document_file(folder.wpath(name)), nullptr) << name;
        ASSERT_EQ(boxes.texts.size(), 1u) << name;
        EXPECT_EQ(boxes.texts[0], L"Cannot load file " + folder.wpath(name) +
                                      L".\nData corrupted. Link 8 of the plant joins two devices without a pad "
                                      L"between them.");
    }
}

// The positions of the digits of the edge list of a text archive whose plant has `edges`
// edges: the last 4 * edges + 4 numbers before the id counter (the first edge carries the
// class information of the edge records).
std::vector<std::size_t> edge_list_digits(const std::string& text, std::size_t edges)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n'))
            starts.push_back(i);
    std::vector<std::size_t> digits;
    const std::size_t numbers = 4 * edges + 4;
    if (starts.size() < numbers + 1)
        return digits;
    for (std::size_t n = starts.size() - 1 - numbers; n + 1 < starts.size(); ++n)
        for (std::size_t i = starts[n]; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            digits.push_back(i);
    return digits;
}

// Every digit of the edge lists of the family plants changed (to the next digit and to one
// five away): the plant is refused, or it re-saves to the damaged bytes (nothing is
// repaired or lost without a word).
TEST(damaged_plants, a_changed_digit_in_an_edge_list_is_refused_or_kept_as_stored)
{
    test::temp_folder_t folder;
    for (const char* file : {"gsm.txt", "plim.txt", "plim_mb.txt", "tarn.txt", "sp_tarn.txt"}) {
        SCOPED_TRACE(file);
        // The plant as this program keeps it (the load's upgrade adds what the family's root
        // lacks), which a load and save leave as it is.
        const std::wstring stored = from_utf8(std::string("/plants/") + file);
        const std::string bytes = open_bytes(folder, "reference.txt", reference(file), stored).resaved;
        const opened_t whole = open_bytes(folder, "whole.txt", bytes, stored);
        ASSERT_TRUE(whole.loaded);
        ASSERT_EQ(whole.resaved, bytes);
        std::size_t edges = 0;
        {
            test::message_recorder_t boxes(mb_result_yes_e);
            auto document = doc::open_document_file(folder.wpath("whole.txt"));
            ASSERT_NE(document, nullptr);
            edges = document->plant_.num_edges();
        }
        const std::vector<std::size_t> digits = edge_list_digits(bytes, edges);
        ASSERT_GE(digits.size(), 4 * edges);
        std::size_t refused = 0;
        for (const std::size_t at : digits) {
            // The next digit and one far from it.
            for (const int step : {1, 5}) {
                const char digit = static_cast<char>('0' + (bytes[at] - '0' + step) % 10);
                std::string damaged = bytes;
                damaged[at] = digit;
                const opened_t opened = open_bytes(folder, "digit.txt", damaged, stored);
                if (!opened.loaded) {
                    ++refused;
                    EXPECT_EQ(opened.message.rfind(L"Cannot load file " + folder.wpath("digit.txt") + L".\n", 0), 0u);
                } else {
                    EXPECT_EQ(opened.resaved, damaged) << "digit " << at << " made " << digit;
                }
            }
        }
        EXPECT_GT(refused, 0u);
    }
}

// A root whose type key this program does not know cannot be worked on (the load's upgrade and
// every view find the plant's parts through it): the file is refused naming the key, and left
// as it is; the stream form of backups alike. With the key intact the same plant opens.
TEST(damaged_plants, a_root_of_an_unknown_type_is_refused_naming_the_key)
{
    auto& registry = doc::device_type_registry();
    const std::size_t registered = registry.size();
    for (const wchar_t* key : {L"devroot", L"unknown"})
        registry.push_back({key, nullptr});
    struct row_t {
        const char* file;
        std::string from, to;
        bool refused;
    };
    const row_t rows[] = {
        {"gsm.quor-zefra", "<type_name_>devroot<", "<type_name_>devroo{<", true},
        {"gsm.txt", "7 devroot ", "7 devroo{ ", true},
        {"gsm.txt", "7 devroot ", "7 devroot ", false},
    };
    test::temp_folder_t folder;
    for (const row_t& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.to);
        const std::string file = row.file;
        const std::string name = "root" + file.substr(file.rfind('.'));
        const std::string damaged = replace_once(reference(file), row.from, row.to);
        const opened_t opened = open_bytes(folder, name, damaged, from_utf8("/plants/" + file));
        EXPECT_EQ(opened.loaded, !row.refused);
        if (!row.refused)
            continue;
        const std::string reason = "The root of the plant is of the type \"devroo{\", which this version does not know.";
        EXPECT_EQ(opened.message, L"Cannot load file " + folder.wpath(name) + L".\n" + from_utf8(reason));
        EXPECT_EQ(test::read_bytes(folder.path(name)), damaged) << "the refused file was changed";
        if (file.find(".txt") != std::string::npos) {
            EXPECT_EQ(load_failure(damaged_backup(file, row.from, row.to)), reason);
        }
    }
    registry.resize(registered);
}

// The structural checks of a loaded plant at their bounds, one step inside and one outside:
// edge ends (the reference holds ends 0 to 8 of its 9 vertices), pad categories, vertex ids and
// the id counter (a counter at the highest id is raised above it, never kept: the plant then
// opens as the intact one does, whose load adds the root's missing parts after the ids read).
TEST(damaged_plants, structural_checks_hold_at_their_bounds)
{
    const std::string last = std::to_string(int(plant::last_category_e));
    const std::string beyond = std::to_string(int(plant::last_category_e) + 1);
    const std::string corrupted = "Data corrupted.";
    struct row_t {
        const char* what;
        std::string from, to;
        std::string refusal; // empty: loads
    };
    const row_t rows[] = {
        {"edge end at -1", "<v>1</v>", "<v>-1</v>", invalid},
        {"edge end at the vertex count", "<v>8</v>", "<v>9</v>", invalid},
        {"pad category -1", "<category_>3</category_>", "<category_>-1</category_>", corrupted},
        {"pad category 0", "<category_>3</category_>", "<category_>0</category_>", ""},
        {"pad category last", "<category_>3</category_>", "<category_>" + last + "</category_>", ""},
        {"pad category one beyond the last", "<category_>3</category_>", "<category_>" + beyond + "</category_>",
         corrupted},
        {"vertex id 0", "<id_>1</id_>", "<id_>0</id_>", invalid},
        {"id counter one above the highest id", "<next_>10</next_>", "<next_>10</next_>", ""},
        {"id counter at the highest id", "<next_>10</next_>", "<next_>9</next_>", ""},
    };
    test::temp_folder_t folder;
    const std::wstring path = folder.wpath("bounds.quor-zefra");
    std::uint32_t intact_next_id = 0;
    {
        test::write_bytes(folder.path("bounds.quor-zefra"), reference("gsm.quor-zefra"));
        test::message_recorder_t boxes(mb_result_yes_e);
        const std::unique_ptr<doc::document_t> intact = doc::open_document_file(path);
        ASSERT_NE(intact, nullptr);
        intact_next_id = intact->plant_.get_next_id();
    }
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        test::write_bytes(folder.path("bounds.quor-zefra"), replace_once(reference("gsm.quor-zefra"), row.from, row.to));
        test::message_recorder_t boxes(mb_result_yes_e);
        const std::unique_ptr<doc::document_t> document = doc::open_document_file(path);
        if (!row.refusal.empty()) {
            EXPECT_EQ(document, nullptr);
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], L"Cannot load file " + path + L".\n" + from_utf8(row.refusal));
            continue;
        }
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->plant_.get_next_id(), intact_next_id);
    }
}

// The check after the load on its own (the pad record's reader refuses the same categories
// first, so the files above cannot tell this wall from that one).
TEST(damaged_plants, the_loaded_plant_check_holds_pad_categories_at_their_bounds)
{
    const int last = int(plant::last_category_e);
    for (const auto& [category, refused] : {std::pair{-1, true}, {0, false}, {last, false}, {last + 1, true}}) {
        SCOPED_TRACE(category);
        plant::plant_t plant;
        const auto root = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Plant", nullptr));
        plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(static_cast<plant::category_t>(category), 8));
        if (refused)
            EXPECT_THROW(plant::check_loaded_plant(plant), plant::archive_content_error_t);
        else
            EXPECT_NO_THROW(plant::check_loaded_plant(plant));
    }
}

} // namespace damaged_plants
