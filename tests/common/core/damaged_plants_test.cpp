// Damaged plants beside the fuzz corpus (tests/data/plants): small variants of the reference
// plants, made here, each either refused with the load-error message naming the file and the
// fault, or read as stored (a re-save gives the damaged file's own bytes). The same damage
// in the stream form of backups is refused with the same reason.
#include <cctype>
#include <functional>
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

// The root's type decides what the load's upgrade rebuilds below it (and what every view and
// the programming find there): a root of any other type than the root type of the plant's kind
// (another root's key, a device's key, a key this version does not know) is refused naming the
// key found and the key expected, and the file is left as it is; a root without a key is read as
// the root of its plant's kind, and the plant opens as the intact one does. The XML and text
// forms of the family plants, and the stream form of backups, alike.
TEST(damaged_plants, a_root_is_of_its_plants_root_type_or_refused)
{
    auto& registry = doc::device_type_registry();
    const std::size_t registered = registry.size();
    for (const wchar_t* key : {L"devroot", L"unknown", L"template", L"block_plim", L"text-note"})
        registry.push_back({key, nullptr});
    struct form_t {
        const char* file;
        std::string intact;                         // the root's key as stored
        std::string (*damaged)(const std::string&); // the same piece with another key
    };
    const auto xml = [](const std::string& k) { return "<type_name_>" + k + "<"; };
    const auto text = [](const std::string& k) { return " " + std::to_string(k.size()) + " " + k + " "; };
    const form_t forms[] = {
        {"gsm.quor-zefra", xml("devroot"), xml},
        {"gsm.txt", text("devroot"), text},
        {"plim.quor-zefra", xml("devroot"), xml},
        {"plim_mb.txt", text("devroot"), text},
        {"tarn.quor-tarn", xml("devroot"), xml},
        {"sp_tarn.txt", text("devroot"), text},
    };
    // The key put in the root's place; empty reason: opens as the intact plant.
    struct key_t {
        std::string key;
        std::string found; // how the refusal names it
    };
    const key_t keys[] = {
        {"", ""},
        {"template", "The root of the plant is of the type \"template\""},
        {"block_plim", "The root of the plant is of the type \"block_plim\""},
        {"text-note", "The root of the plant is of the type \"text-note\""},
        {"devroo{", "The root of the plant is of the type \"devroo{\", which this version does not know"},
    };
    test::temp_folder_t folder;
    for (const form_t& form : forms) {
        const std::string file = form.file;
        const std::string extension = file.substr(file.rfind('.'));
        const bool text_form = extension == ".txt";
        const std::wstring stored = from_utf8("/plants/" + file);
        // The intact plant as this program opens it, saved, and its kind's title.
        const opened_t intact = open_bytes(folder, "intact" + extension, reference(file), stored);
        ASSERT_TRUE(intact.loaded) << file;
        std::wstring kind;
        {
            test::message_recorder_t boxes(mb_result_yes_e);
            kind = doc::open_document_file(folder.wpath("intact" + extension))->get_system_title();
        }
        ASSERT_FALSE(kind.empty());
        for (const key_t& k : keys) {
            SCOPED_TRACE(file + " root key \"" + k.key + "\"");
            const std::string name = "root" + extension;
            const std::string damaged = replace_once(reference(file), form.intact, form.damaged(k.key));
            const opened_t opened = open_bytes(folder, name, damaged, stored);
            const std::string backup = text_form ? damaged_backup(file, form.intact, form.damaged(k.key)) : std::string();
            if (k.found.empty()) {
                ASSERT_TRUE(opened.loaded) << to_utf8(opened.message);
                EXPECT_EQ(opened.resaved, intact.resaved) << "the plant changed in the load";
                if (text_form) {
                    std::unique_ptr<doc::document_t> restored;
                    ASSERT_NO_THROW(restored = doc::load_document_from_bytes(backup));
                    restored->file_ = stored;
                    doc::save_document_file(*restored, folder.wpath("restored" + extension));
                    EXPECT_EQ(test::read_bytes(folder.path("restored" + extension)), intact.resaved);
                }
                continue;
            }
            const std::string reason =
                k.found + to_utf8(L"; the root of a plant of the kind \"" + kind + L"\" is of the type \"devroot\".");
            EXPECT_FALSE(opened.loaded);
            EXPECT_EQ(opened.message, L"Cannot load file " + folder.wpath(name) + L".\n" + from_utf8(reason));
            EXPECT_EQ(test::read_bytes(folder.path(name)), damaged) << "the refused file was changed";
            if (text_form) {
                EXPECT_EQ(load_failure(backup), reason);
            }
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

// The signed fields of the edge records at their bounds, in the text and XML forms and the stream
// form of backups: the colour (the kind of link, 0 to 2) is refused one under and one over its
// range, with the load-error message naming the link and the colour; the extra value (an offset
// a link adds to an address, which the editing commands make negative when they swap two
// self-activation places) is kept as stored over the whole range of its field, and a number
// beyond either field is refused.
TEST(damaged_plants, edge_records_hold_their_signed_fields_at_their_bounds)
{
    struct row_t {
        const char* what;
        std::string text;      // the fifth edge record of gsm.txt: "0 5 <extra> <colour>"
        std::string xml;       // its extra and colour items in gsm.quor-zefra
        std::string refusal;   // empty: loads
        bool as_stored = true; // a save of the loaded plant gives the file's bytes
    };
    const std::string unknown = "Data corrupted. Link 4 of the plant is of the unknown kind ";
    const auto xml = [](const std::string& extra, const std::string& color) {
        return "<extra>" + extra + "</extra>\n\t\t\t\t\t\t\t<color>" + color + "</color>";
    };
    const row_t rows[] = {
        {"colour one under the lowest", " 0 5 0 -1 ", xml("0", "-1"), unknown + "-1."},
        // The root then hangs on the pad instead of owning it: the load's upgrade gives the root
        // its pad of that category again (the hanging pad and its link are kept).
        {"colour the lowest", " 0 5 0 0 ", xml("0", "0"), "", false},
        {"colour the highest", " 0 5 0 2 ", xml("0", "2"), ""},
        {"colour one over the highest", " 0 5 0 3 ", xml("0", "3"), unknown + "3."},
        {"colour the lowest of its field", " 0 5 0 -2147483648 ", xml("0", "-2147483648"), unknown + "-2147483648."},
        {"colour beyond its field", " 0 5 0 -2147483649 ", xml("0", "-2147483649"), invalid},
        {"extra -1", " 0 5 -1 2 ", xml("-1", "2"), ""},
        {"extra the lowest of its field", " 0 5 -2147483648 2 ", xml("-2147483648", "2"), ""},
        {"extra the highest of its field", " 0 5 2147483647 2 ", xml("2147483647", "2"), ""},
        {"extra beyond its field", " 0 5 -2147483649 2 ", xml("-2147483649", "2"), invalid},
    };
    test::temp_folder_t folder;
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        for (const char* file : {"gsm.txt", "gsm.quor-zefra"}) {
            SCOPED_TRACE(file);
            const bool text = std::string(file) == "gsm.txt";
            const std::wstring stored = from_utf8(std::string("/plants/") + file);
            // The plant as this program keeps it (the load adds what the root lacks), which a
            // load and a save leave as it is.
            std::string damaged =
                open_bytes(folder, std::string("intact") + (text ? ".txt" : ".quor-zefra"), reference(file), stored)
                    .resaved;
            if (text) {
                damaged = replace_once(damaged, " 0 5 0 2 ", row.text);
            } else {
                // The items of the edge record after the edge end "<v>5</v>".
                const auto at = damaged.find(xml("0", "2"), damaged.find("<v>5</v>"));
                ASSERT_NE(at, std::string::npos);
                damaged.replace(at, xml("0", "2").size(), row.xml);
            }
            const std::string name = std::string("edge") + (text ? ".txt" : ".quor-zefra");
            const opened_t opened = open_bytes(folder, name, damaged, stored);
            if (row.refusal.empty()) {
                ASSERT_TRUE(opened.loaded) << to_utf8(opened.message);
                if (row.as_stored) {
                    EXPECT_EQ(opened.resaved, damaged);
                }
            } else {
                EXPECT_FALSE(opened.loaded);
                EXPECT_EQ(opened.message, L"Cannot load file " + folder.wpath(name) + L".\n" + from_utf8(row.refusal));
                EXPECT_EQ(test::read_bytes(folder.path(name)), damaged) << "the refused file was changed";
            }
            if (text) {
                EXPECT_EQ(load_failure(damaged_backup(file, " 0 5 0 2 ", row.text)),
                          row.refusal.empty() ? "loaded" : row.refusal);
            }
        }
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
