// Plant files: golden files of every plant family, the open road with its questions and
// messages, progress, safe saving, damaged and truncated files, and the stream form.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/export_key.hpp"
#include "core/safe_file.hpp"
#include "doc_fixture.hpp"
#include "file_test_util.hpp"
#include "plant_generator.hpp"

namespace {

const std::string invalid = "The content is either invalid or made with a more recent version of the application";

struct family_t {
    const char* name;
    doc::document_t* (*create)(bool);
    const char* extension;  // of the XML golden file
    const char* class_name;
};

const family_t families[] = {
    {"gsm", doc::document_gsm_t::create, ".quor-zefra", "document_gsm_t"},
    {"plim", doc::document_plim_t::create, ".quor-zefra", "document_plim_t"},
    {"plim_mb", doc::document_plim_mb_t::create, ".quor-zefra", "document_plim_mb_t"},
    {"tarn", doc::document_tarn_t::create, ".quor-tarn", "document_tarn_t"},
    {"sp_tarn", doc::document_single_plate_tarn_t::create, ".quor-tarn", "document_sp_tarn_t"},
};

// A new document of the family as the main window makes it.
std::unique_ptr<doc::document_t> new_document(const family_t& family)
{
    std::unique_ptr<doc::document_t> document(family.create(false));
    document->set_new_document(true);
    return document;
}

std::string golden_path(const std::string& file)
{
    return std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + file;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::string replace_first(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The text with the element that begins with `start` (up to its first "</px>") replaced.
std::string replace_pointer_element(std::string text, const std::string& start, const std::string& to)
{
    const auto at = text.find(start);
    const auto end = text.find("</px>", at);
    EXPECT_NE(end, std::string::npos) << start;
    if (end != std::string::npos)
        text.replace(at, end + 5 - at, to);
    return text;
}

// The text of the load-error box for the path.
std::wstring load_error(const std::wstring& path, const std::string& reason)
{
    return L"Cannot load file " + path + L".\n" + from_utf8(reason);
}

// ---- golden files --------------------------------------------------------------------------------

class golden_file_test : public ::testing::TestWithParam<family_t> {};

TEST_P(golden_file_test, default_plant_files_match_byte_for_byte_and_read_back)
{
    // The golden files are what the program writes (tools/plant_demo checks its own output
    // against them too, and "plant_demo --golden" rewrites them); this binary registers the
    // archive classes as the program does, so it writes the same bytes.
    const family_t& family = GetParam();
    test::temp_folder_t folder;
    for (const std::string& extension : {std::string(family.extension), std::string(".txt")}) {
        const std::string name = family.name + extension;
        SCOPED_TRACE(name);
        auto document = new_document(family);
        document->file_ = from_utf8("/plants/" + name);
        const auto expected_plant = test::take_snapshot(document->plant_, test::file_round_trip());

        doc::save_document_file(*document, folder.wpath(name));
        const std::string bytes = test::read_bytes(folder.path(name));
        const std::string golden = test::read_bytes(golden_path(name));
        ASSERT_FALSE(golden.empty()) << "no golden file; plant_demo --golden tests/data/plants writes them";
        EXPECT_EQ(bytes, golden);

        // What the golden file pins.
        EXPECT_EQ(count(golden, "7.1.0"), 1u);
        if (extension == ".txt") {
            EXPECT_EQ(golden.rfind("22 serialization::archive 11 ", 0), 0u);
            EXPECT_EQ(count(golden, family.class_name), 1u);
        } else {
            EXPECT_NE(golden.find("<boost_serialization signature=\"serialization::archive\" version=\"11\">"),
                      std::string::npos);
            EXPECT_NE(golden.find("<doc-gw class_id="), std::string::npos);
            EXPECT_LT(golden.find("<software_version"), golden.find("<document_t"));
            // Each exported class is named once, at its first use.
            for (const char* key : plant::export_key_table()) {
                const std::string attribute = std::string("class_name=\"") + key + "\"";
                EXPECT_LE(count(golden, attribute), 1u) << key;
                if (count(golden, attribute) == 1) {
                    EXPECT_TRUE(plant::is_export_key_registered(key)) << key;
                }
            }
            EXPECT_EQ(count(golden, std::string("class_name=\"") + family.class_name + "\""), 1u);
            // Tracked (with object ids) are only the classes written through pointers: the
            // document, the vertex data base and the exported node and pad classes.
            auto first_tag = [&](const char* start) {
                const std::size_t at = golden.find(start);
                return at == std::string::npos ? std::string() : golden.substr(at, golden.find('>', at) - at);
            };
            for (const char* untracked : {"<node_named_t class_id=", "<node_t class_id=", "<plant_ class_id=",
                                          "<graph_ class_id=", "<data_ class_id="})
                EXPECT_NE(first_tag(untracked).find("tracking_level=\"0\" version=\"" ), std::string::npos)
                    << first_tag(untracked);
            for (const char* tracked : {"<doc-gw class_id=", "<vertex_data_t class_id=", "<px class_id=\"11\""})
                EXPECT_NE(first_tag(tracked).find("tracking_level=\"1\""), std::string::npos) << first_tag(tracked);
        }

        // Read back with the program's reader, before and through the open road.
        const std::wstring path = from_utf8(golden_path(name));
        auto read = doc::make_serialization_helper(path)->load(path);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(typeid(*read), typeid(*document));
        EXPECT_EQ(read->software_version_, std::vector<std::wstring>{L"7.1.0"});
        EXPECT_EQ(read->file_, document->file_);
        EXPECT_TRUE(test::same_plant(expected_plant, test::take_snapshot(read->plant_, test::file_round_trip()),
                                     test::file_round_trip()));

        test::message_recorder_t boxes;
        auto opened = doc::open_document_file(path);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(opened->file_, path);
        EXPECT_FALSE(opened->has_open_transaction());
    }
}

// A file in which the node records' bases are tracked as well (object ids for node_named_t
// parts, as a writer with more pointer registrations numbers them) reads the same plant: the
// reader follows the tracking the file declares.
TEST(golden_file, a_file_tracking_more_classes_reads_the_same_plant)
{
    const std::wstring tracked = from_utf8(golden_path("gsm_named_tracked.quor-zefra"));
    ASSERT_NE(test::read_bytes(golden_path("gsm_named_tracked.quor-zefra")).find("<node_named_t class_id=\"12\" tracking_level=\"1\""),
              std::string::npos);
    const std::wstring plain = from_utf8(golden_path("gsm.quor-zefra"));
    auto from_tracked = doc::make_serialization_helper(tracked)->load(tracked);
    auto from_plain = doc::make_serialization_helper(plain)->load(plain);
    ASSERT_NE(from_tracked, nullptr);
    ASSERT_NE(from_plain, nullptr);
    EXPECT_TRUE(test::same_plant(from_plain->plant_, from_tracked->plant_, test::file_round_trip()));
    EXPECT_EQ(from_tracked->software_version_, from_plain->software_version_);
}

// Every truncation of a golden file is refused with the load-error message; nothing crashes
// or leaks.
TEST_P(golden_file_test, truncated_files_are_refused)
{
    const family_t& family = GetParam();
    test::temp_folder_t folder;
    for (const std::string& extension : {std::string(family.extension), std::string(".txt")}) {
        const std::string golden = test::read_bytes(golden_path(family.name + extension));
        ASSERT_FALSE(golden.empty());
        const std::string name = std::string("cut") + extension;
        const std::wstring path = folder.wpath(name);
        std::vector<std::size_t> lengths;
        for (std::size_t n = 0; n < 40 && n < golden.size(); ++n)
            lengths.push_back(n);
        // Only the final line end can go without loss. A text archive has no closing mark: a
        // cut inside its last number (the id counter, which the reader keeps above every id
        // anyway) leaves a whole plant, so the cuts stop before that number.
        std::size_t end = golden.find_last_not_of(" \n") + 1;
        if (extension == ".txt") {
            end = golden.find_last_not_of(" \n");
            end = golden.find_last_of(" \n", end) + 1;
        }
        for (std::size_t n = 40; n < end; n += std::max<std::size_t>(1, golden.size() / 97))
            lengths.push_back(n);
        lengths.push_back(end - 1);
        for (std::size_t length : lengths) {
            test::write_bytes(folder.path(name), golden.substr(0, length));
            test::message_recorder_t boxes;
            auto document = doc::open_document_file(path);
            EXPECT_EQ(document, nullptr) << name << " cut at " << length;
            ASSERT_EQ(boxes.texts.size(), 1u) << name << " cut at " << length;
            EXPECT_EQ(boxes.texts[0].rfind(L"Cannot load file " + path + L".\n", 0), 0u) << to_utf8(boxes.texts[0]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(families, golden_file_test, ::testing::ValuesIn(families),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- damaged files --------------------------------------------------------------------------------

TEST(document_file, hand_damaged_files_end_in_the_load_error_message)
{
    const std::string golden = test::read_bytes(golden_path("gsm.quor-zefra"));
    ASSERT_FALSE(golden.empty());
    // The record of the second vertex, to give it the first vertex's id.
    const auto second_id = golden.find("<id_>", golden.find("<id_>1</id_>") + 5);
    ASSERT_NE(second_id, std::string::npos);
    std::string duplicate = golden;
    duplicate.replace(second_id, golden.find("</id_>", second_id) + 6 - second_id, "<id_>1</id_>");

    const struct {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"pad category 78", replace_first(golden, "<category_>1</category_>", "<category_>78</category_>"),
         "Data corrupted."},
        {"edge end outside the vertices", replace_first(golden, "<u>0</u>", "<u>4000</u>"), invalid},
        {"negative edge end", replace_first(golden, "<v>1</v>", "<v>-3</v>"), invalid},
        {"duplicate vertex id", duplicate, invalid},
        {"unknown export key", replace_first(golden, "class_name=\"pad_t\"", "class_name=\"pad_zz_t\""), invalid},
        {"newer document class version",
         replace_first(golden, "class_name=\"document_gsm_t\" tracking_level=\"1\" version=\"2\"",
                       "class_name=\"document_gsm_t\" tracking_level=\"1\" version=\"3\""),
         invalid},
        {"newer archive library version", replace_first(golden, "version=\"11\">", "version=\"99\">"), invalid},
        // A damaged byte must not turn a number into another number or drop characters.
        {"invalid UTF-8 byte in a number", replace_first(golden, "<degree_>1</degree_>", "<degree_>1\xFF" "8</degree_>"),
         invalid},
        {"lead byte without its continuation in a number",
         replace_first(golden, "<next_>10</next_>", "<next_>1\xC3" "0</next_>"), invalid},
        {"stray continuation byte in a text", replace_first(golden, "<item>7.1.0</item>", "<item>7.\x80" "1.0</item>"),
         invalid},
        {"overlong form of an ASCII character", replace_first(golden, "<item>7.1.0</item>", "<item>7\xC0\xAE" "1.0</item>"),
         invalid},
        {"encoded surrogate", replace_first(golden, "<item>7.1.0</item>", "<item>7.1.0\xED\xA0\x80</item>"), invalid},
        {"negative unsigned degree", replace_first(golden, "<degree_>1</degree_>", "<degree_>-1</degree_>"), invalid},
        {"negative id counter", replace_first(golden, "<next_>10</next_>", "<next_>-5</next_>"), invalid},
        {"negative vertex id", replace_first(golden, "<id_>1</id_>", "<id_>-7</id_>"), invalid},
        {"unsigned value beyond 32 bits", replace_first(golden, "<degree_>1</degree_>", "<degree_>4294967297</degree_>"),
         invalid},
        {"start tag of another item", replace_first(golden, "<degree_>1</degree_>", "<degreX_>1</degree_>"), invalid},
        {"unknown entity in a text", replace_first(golden, "<item>7.1.0</item>", "<item>7.1.0&bogus;</item>"), invalid},
        {"unknown attribute", replace_first(golden, "<doc-gw class_id=", "<doc-gw colour=\"1\" class_id="), invalid},
        // XML 1.0 has no form for control characters other than tab and line ends.
        {"raw NUL in a name",
         replace_first(golden, "<name_>GSM block Plant</name_>", std::string("<name_>GSM\0block</name_>", 24)), invalid},
        {"raw control character in a type key",
         replace_first(golden, "<type_name_>devroot</type_name_>", "<type_name_>dev\x01root</type_name_>"), invalid},
        {"escape character in a version text", replace_first(golden, "<item>7.1.0</item>", "<item>7.1\x1B.0</item>"),
         invalid},
        {"reference to a control character", replace_first(golden, "<name_>GSM block Plant</name_>", "<name_>GSM&#1;</name_>"),
         invalid},
        {"reference to a control character in hex",
         replace_first(golden, "<name_>GSM block Plant</name_>", "<name_>GSM&#x1f;</name_>"), invalid},
        {"not an archive", std::string("hello"), invalid},
        {"empty file", std::string(), invalid},
    };
    test::temp_folder_t folder;
    const std::wstring path = folder.wpath("damaged.quor-zefra");
    for (const auto& c : cases) {
        test::write_bytes(folder.path("damaged.quor-zefra"), c.bytes);
        test::message_recorder_t boxes;
        EXPECT_EQ(doc::open_document_file(path), nullptr) << c.what;
        ASSERT_EQ(boxes.texts.size(), 1u) << c.what;
        EXPECT_EQ(boxes.texts[0], load_error(path, c.reason)) << c.what;
    }
}

// Class ids, object ids and lengths that the archive library would use unchecked (out-of-range
// table indexes, wrong object types, huge allocations): each file ends in the load-error
// message, in both archive kinds and in the stream form. The ASan build shows what would
// have crashed or leaked.
TEST(document_file, hostile_archive_numbers_end_in_the_load_error_message)
{
    const std::string xml = test::read_bytes(golden_path("gsm.quor-zefra"));
    const std::string text = test::read_bytes(golden_path("gsm.txt"));
    ASSERT_FALSE(xml.empty());
    ASSERT_FALSE(text.empty());
    // In the golden XML file (numbered as the program writes it): classes 0..18 are known when
    // the second pad is read, 18 being pad_t (made through pointers) and 5 the graph (only ever
    // an object); objects _3 (the first pad_t, made through a pointer), _4 (its base part) and
    // _0 (the document).
    const std::string root = "<px class_id=\"11\" class_name=\"node_root_t\"";
    const std::string second_pad = "<px class_id_reference=\"18\" object_id=\"_5\">";
    // In the golden text file (533 bytes): the root node's class id and name, the stored path.
    const std::string text_root = " 11 11 node_root_t ";
    const std::string text_path = " 15 /plants/gsm.txt ";

    const struct {
        const char* what;
        std::string bytes;
        const char* extension;
    } cases[] = {
        {"negative class id", replace_first(xml, root, "<px class_id=\"-5\" class_name=\"node_root_t\""), ".quor-zefra"},
        {"class id far above", replace_first(xml, root, "<px class_id=\"999\" class_name=\"node_root_t\""), ".quor-zefra"},
        {"class id one above the next", replace_first(xml, root, "<px class_id=\"12\" class_name=\"node_root_t\""),
         ".quor-zefra"},
        {"new class id for a class already registered",
         replace_first(xml, second_pad,
                       "<px class_id=\"19\" class_name=\"pad_t\" tracking_level=\"1\" version=\"0\" object_id=\"_5\">"),
         ".quor-zefra"},
        {"reference to an object-only class",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"5\" object_id_reference=\"_3\"></px>"), ".quor-zefra"},
        {"reference to a class of another type",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"0\" object_id_reference=\"_0\"></px>"), ".quor-zefra"},
        {"pointer to an object read as a base part",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"18\" object_id_reference=\"_4\"></px>"), ".quor-zefra"},
        {"pointer to an object of another class",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"18\" object_id_reference=\"_0\"></px>"), ".quor-zefra"},
        // The root node (_1, class 11) is a vertex's data too, read through a pointer of the
        // same static type: only its class tells it from a pad.
        {"pointer to an already read node of another vertex class",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"18\" object_id_reference=\"_1\"></px>"), ".quor-zefra"},
        {"pointer of the node's own class to the node already read",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"11\" object_id_reference=\"_1\"></px>"), ".quor-zefra"},
        {"two vertices holding one pad",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"18\" object_id_reference=\"_3\"></px>"), ".quor-zefra"},
        {"class name beyond ASCII",
         replace_first(xml, root, "<px class_id=\"11\" class_name=\"node_root_\xC3\xBC\xC3\xBC\xC3\xBC\""), ".quor-zefra"},
        {"huge collection count", replace_first(xml, "<count>1</count>", "<count>4000000000</count>"), ".quor-zefra"},
        {"end tag longer than the item's name",
         replace_first(xml, "</file_>", "</file_and_a_name_much_longer_than_the_expected_one>"), ".quor-zefra"},
        {"end tag shorter than the item's name", replace_first(xml, "</file_>", "</file>"), ".quor-zefra"},
        {"end tag of another item", replace_first(xml, "</file_>", "</next_>"), ".quor-zefra"},
        {"end tag of the same length", replace_first(xml, "</file_>", "</filex>"), ".quor-zefra"},
        {"text: negative id counter", text.substr(0, text.find_last_not_of(" \n") - 1) + "-5\n", ".txt"},
        {"text: invalid UTF-8 byte in a number", text.substr(0, text.find_last_not_of(" \n") - 1) + "1\xFF" "0\n",
         ".txt"},
        {"text: negative class id", replace_first(text, text_root, " -7 11 node_root_t "), ".txt"},
        {"text: class id far above", replace_first(text, text_root, " 999 11 node_root_t "), ".txt"},
        {"text: huge class name length", replace_first(text, text_root, " 11 18446744073709551615 node_root_t "), ".txt"},
        {"text: huge string length", replace_first(text, text_path, " 99999999999 /plants/gsm.txt "), ".txt"},
        {"text: string longer than the rest", replace_first(text, text_path, " 500 /plants/gsm.txt "), ".txt"},
        {"text: huge collection count", replace_first(text, " 5 7.1.0 ", " 4000000000 7.1.0 "), ".txt"},
    };
    test::temp_folder_t folder;
    for (const auto& c : cases) {
        const std::string name = std::string("hostile") + c.extension;
        const std::wstring path = folder.wpath(name);
        test::write_bytes(folder.path(name), c.bytes);
        test::message_recorder_t boxes;
        EXPECT_EQ(doc::open_document_file(path), nullptr) << c.what;
        ASSERT_EQ(boxes.texts.size(), 1u) << c.what;
        EXPECT_EQ(boxes.texts[0], load_error(path, invalid)) << c.what;
        if (std::string(c.extension) == ".txt" && to_utf8(from_utf8(c.bytes)) == c.bytes) {
            // The backup stream form (UTF-16) reads the same text archive.
            try {
                doc::load_document_from_bytes(to_utf16le(from_utf8(c.bytes)));
                ADD_FAILURE() << c.what << ": the stream form was read";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), invalid) << c.what;
            }
        }
    }
}

// A pointer that refers back to an object read before as another class is refused where it
// points, before the archive hands out the object as the pointer's class; the checks of the
// loaded plant would only see what that object was made into. The reason is in the trace.
TEST(document_file, a_pointer_back_to_an_object_of_another_class_is_refused_at_the_pointer)
{
    const std::string xml = test::read_bytes(golden_path("gsm.quor-zefra"));
    ASSERT_FALSE(xml.empty());
    // The golden file's objects: _0 the document, _1 the root node (class 11), _3 a pad_t
    // (class 18) with its base part _4, _11 a pad_address_t (class 19).
    const std::string second_pad = "<px class_id_reference=\"18\" object_id=\"_5\">";
    const std::string last_pad = "<px class_id_reference=\"18\" object_id=\"_20\">";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a pad_t pointer to the document",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"18\" object_id_reference=\"_0\"></px>")},
        {"a pad_t pointer to the root node",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"18\" object_id_reference=\"_1\"></px>")},
        {"a pad_t pointer to a pad's base part",
         replace_pointer_element(xml, second_pad, "<px class_id_reference=\"18\" object_id_reference=\"_4\"></px>")},
        {"a pad_t pointer to a pad_address_t",
         replace_pointer_element(xml, last_pad, "<px class_id_reference=\"18\" object_id_reference=\"_11\"></px>")},
        {"a pad_address_t pointer to a pad_t",
         replace_pointer_element(xml, last_pad, "<px class_id_reference=\"19\" object_id_reference=\"_3\"></px>")},
    };
    test::temp_folder_t folder;
    const std::string trace = folder.path("trace.txt");
    const bool was_tracing = is_trace_enabled();
    set_debug_file(trace);
    set_trace_enabled(true);
    for (const auto& c : cases) {
        std::filesystem::remove(trace);
        test::write_bytes(folder.path("hostile.quor-zefra"), c.bytes);
        test::message_recorder_t boxes;
        EXPECT_EQ(doc::open_document_file(folder.wpath("hostile.quor-zefra")), nullptr) << c.what;
        EXPECT_NE(test::read_bytes(trace).find("Plant file refused: input stream error-a pointer to an object of "
                                               "another class"),
                  std::string::npos)
            << c.what << ": " << test::read_bytes(trace);
    }
    set_trace_enabled(was_tracing);
    set_debug_file("");
}

// Whatever a plant path names, the open never waits and never reads without end: a FIFO
// without a writer, a device behind a link and a folder are refused with the reason.
TEST(document_file, only_regular_files_are_read_as_plants)
{
    test::temp_folder_t folder;
    ASSERT_EQ(::mkfifo(folder.path("fifo.quor-zefra").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(folder.path("fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.path("zero.quor-zefra").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.path("zero.txt").c_str()), 0);
    std::filesystem::create_directory(folder.path("folder.quor-zefra"));
    for (const char* name : {"fifo.quor-zefra", "fifo.txt", "zero.quor-zefra", "zero.txt", "folder.quor-zefra"}) {
        const std::wstring path = folder.wpath(name);
        test::message_recorder_t boxes;
        EXPECT_EQ(doc::open_document_file(path), nullptr) << name;
        ASSERT_EQ(boxes.texts.size(), 1u) << name;
        EXPECT_EQ(boxes.texts[0], load_error(path, "cannot open " + folder.path(name) + ": not a regular file")) << name;
    }
    // A link to a plant file is read as the file.
    test::write_bytes(folder.path("gsm.quor-zefra"), test::read_bytes(golden_path("gsm.quor-zefra")));
    ASSERT_EQ(::symlink(folder.path("gsm.quor-zefra").c_str(), folder.path("link.quor-zefra").c_str()), 0);
    EXPECT_NE(doc::open_document_file(folder.wpath("link.quor-zefra")), nullptr);
}

// Names and codes hold no control characters in an XML plant file (XML 1.0 has no form for
// them); a text plant file carries them, and saving such a plant as XML is refused with the
// text named, leaving the file untouched.
TEST(document_file, control_characters_stay_out_of_plant_files)
{
    test::temp_folder_t folder;
    std::unique_ptr<doc::document_t> document = new_document(families[0]);
    auto* root = dynamic_cast<plant::node_named_t*>(&document->plant_.data(plant::find_root_node(document->plant_)));
    ASSERT_NE(root, nullptr);
    const std::wstring name(L"a\0b\x1F c\td\ne\r", 11);
    root->name_ = name;

    // The text archive's reader refuses them as the XML one does, so its writer refuses them
    // too (naming the first one) and the previous file stays.
    test::write_bytes(folder.path("plant.txt"), "previous");
    try {
        doc::save_document_file(*document, folder.wpath("plant.txt"));
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "A text holds a control character that a plant file cannot hold: \"\\x00\"");
    }
    EXPECT_EQ(test::read_bytes(folder.path("plant.txt")), "previous");

    test::write_bytes(folder.path("plant.quor-zefra"), "previous");
    try {
        doc::save_document_file(*document, folder.wpath("plant.quor-zefra"));
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "A text holds a control character that a plant file cannot hold: "
                                         "\"a\\x00b\\x1F c\td\ne\r\"");
    }
    EXPECT_EQ(test::read_bytes(folder.path("plant.quor-zefra")), "previous");

    // Tab and line ends are XML characters: a plant with them is written and read back.
    root->name_ = L"c\td\ne";
    doc::save_document_file(*document, folder.wpath("plant.quor-zefra"));
    test::message_recorder_t boxes(mb_result_yes_e);
    std::unique_ptr<doc::document_t> loaded = doc::open_document_file(folder.wpath("plant.quor-zefra"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->plant_.data(plant::find_root_node(loaded->plant_)).get_name(), L"c\td\ne");
    // And so in the text archive.
    doc::save_document_file(*document, folder.wpath("plant.txt"));
    loaded = doc::open_document_file(folder.wpath("plant.txt"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->plant_.data(plant::find_root_node(loaded->plant_)).get_name(), L"c\td\ne");
}

// What no view shows is named after a load: nodes not joined to the root through any edge,
// and (when the program has its fall-back type "unknown") nodes whose type key it does not
// know. Nodes joined through other links than the containment tree have their place.
TEST(document_file, the_load_notice_names_what_no_view_shows)
{
    test::test_type_t root_type{L"devroot", 0}, panel_type{L"panel", 0};
    auto& registry = doc::device_type_registry();
    const std::size_t registered = registry.size();
    for (const wchar_t* key : {L"devroot", L"panel", L"unknown"})
        registry.push_back({key, nullptr});
    test::test_document_t document;
    test::doc_builder_t b(document);
    const plant::vertex_handle_t root = b.node(L"Plant", &root_type);
    const plant::vertex_handle_t tree = b.pad(root, plant::plimplant_e);
    const plant::vertex_handle_t panel = b.node(L"Panel", &panel_type);
    b.attach(panel, tree);
    // A user on the panel's call group: no part of the containment tree, but joined.
    const plant::vertex_handle_t group = b.pad(panel, plant::category_t(3));
    b.attach(b.node(L"User", &panel_type), group, 1);
    EXPECT_EQ(doc::loaded_plant_notice(document.plant_), L"");

    // A camera and its selector, joined to each other only, and a node of a later version.
    const plant::vertex_handle_t selector = b.node(L"Selector", &panel_type);
    b.attach(b.node(L"Camera", &panel_type), b.pad(selector, plant::plimcamera_in_e));
    const plant::vertex_handle_t later = b.node(L"Later", &panel_type);
    b.attach(later, tree);
    // A record kept as a node without a type key is no device of an unknown type.
    b.attach(b.node(L"Relay record", nullptr), group, 1);
    dynamic_cast<plant::node_named_t&>(document.plant_.data(later)).type_name_ = L"panel_of_2030";
    const std::wstring unplaced = L"These devices of the plant are not connected to its root, so no view shows them:\n"
                                  L"  Selector\n  Camera\n";
    const std::wstring kept = L"They are kept, and saved as they are.";
    EXPECT_EQ(doc::loaded_plant_notice(document.plant_),
              unplaced + L"These devices are of types this version does not know:\n  Later (\"panel_of_2030\")\n" + kept);
    registry.resize(registered);
}

// The notice lists ten names, then how many more: nine, ten and eleven unplaced nodes.
TEST(document_file, the_load_notice_lists_ten_names_then_how_many_more)
{
    test::test_type_t root_type{L"devroot", 0}, panel_type{L"panel", 0};
    auto& registry = doc::device_type_registry();
    const std::size_t registered = registry.size();
    for (const wchar_t* key : {L"devroot", L"panel"})
        registry.push_back({key, nullptr});
    for (const int count : {9, 10, 11}) {
        SCOPED_TRACE(count);
        test::test_document_t document;
        test::doc_builder_t b(document);
        b.pad(b.node(L"Plant", &root_type), plant::plimplant_e);
        std::wstring expected = L"These devices of the plant are not connected to its root, so no view shows them:";
        for (int i = 0; i < count; ++i) {
            const std::wstring name = L"Loose " + std::to_wstring(i);
            b.node(name, &panel_type);
            if (i < 10)
                expected += L"\n  " + name;
        }
        if (count > 10)
            expected += L"\n  and " + std::to_wstring(count - 10) + L" more";
        EXPECT_EQ(doc::loaded_plant_notice(document.plant_), expected + L"\nThey are kept, and saved as they are.");
    }
    registry.resize(registered);
}

TEST(document_file, missing_file_gives_its_own_message)
{
    test::temp_folder_t folder;
    test::message_recorder_t boxes;
    EXPECT_EQ(doc::open_document_file(folder.wpath("gone.quor-zefra")), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], load_error(folder.wpath("gone.quor-zefra"), "File no longer exists."));
}

// ---- version questions ------------------------------------------------------------------------------

TEST(document_file, version_questions_name_the_saving_version_and_no_drops_the_document)
{
    const std::string golden = test::read_bytes(golden_path("gsm.quor-zefra"));
    const std::string other = replace_first(golden, "<item>7.1.0</item>", "<item>6.2.0</item>");
    const auto history = golden.find("<count>1</count>", golden.find("<software_version"));
    std::string empty = golden;
    empty.replace(history, golden.find("</item>", history) + 7 - history, "<count>0</count>\n\t\t<item_version>0</item_version>");
    // A history ending in "dev" (a development build) opens without a question; other texts
    // that only resemble it are versions like any other.
    const struct {
        std::string bytes;
        std::wstring question;  // empty: no question
    } cases[] = {
        {other, L"Warning: the project you are opening has been saved with the Lumo/Zefra version 6.2.0."},
        {empty, L"Warning: the project you are opening has been saved with the Lumo / Zefra version prior to 5.0 ."},
        {replace_first(golden, "<item>7.1.0</item>", "<item>dev</item>"), L""},
        {replace_first(golden, "<item>7.1.0</item>", "<item>devel</item>"),
         L"Warning: the project you are opening has been saved with the Lumo/Zefra version devel."},
        {replace_first(golden, "<item>7.1.0</item>", "<item>7.1.0-dev</item>"),
         L"Warning: the project you are opening has been saved with the Lumo/Zefra version 7.1.0-dev."},
    };
    test::temp_folder_t folder;
    const std::wstring path = folder.wpath("old.quor-zefra");
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.question));
        test::write_bytes(folder.path("old.quor-zefra"), c.bytes);
        if (c.question.empty()) {
            test::message_recorder_t boxes(mb_result_no_e);
            auto document = doc::open_document_file(path);
            ASSERT_NE(document, nullptr);
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(document->get_saved_version(), L"dev");
            continue;
        }
        {
            test::message_recorder_t boxes(mb_result_no_e);
            EXPECT_EQ(doc::open_document_file(path), nullptr);
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], c.question + L"\nDo you want to continue?");
            EXPECT_TRUE(boxes.styles[0] & mb_yes_no_default_no_e);
        }
        test::message_recorder_t boxes(mb_result_yes_e);
        auto document = doc::open_document_file(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(document->file_, path);
    }
}

// ---- archive kinds, progress, saving --------------------------------------------------------------

TEST(document_file, only_an_exact_txt_extension_gives_the_text_archive)
{
    test::temp_folder_t folder;
    auto document = new_document(families[0]);
    for (const auto& [name, text] : {std::pair<const char*, bool>{"p.TXT", false}, {"p.txt.bak", false},
                                     {"p.v2.txt", true}, {"p.quor-zefra", false}}) {
        ASSERT_TRUE(doc::save_document_as(*document, folder.wpath(name))) << name;
        const std::string bytes = test::read_bytes(folder.path(name));
        EXPECT_EQ(bytes.rfind(text ? "22 serialization::archive 11 " : "<?xml", 0), 0u) << name;
        test::message_recorder_t boxes;
        EXPECT_NE(doc::open_document_file(folder.wpath(name)), nullptr) << name;
    }
}

TEST(document_file, save_progress_counts_down_from_edges_plus_sixteen_per_vertex)
{
    auto document = new_document(families[0]);
    plant::plant_t& plant = document->plant_;
    plant.clear();
    auto root = plant.add_vertex(boost::make_shared<plant::node_root_t>(L"root", nullptr, L""));
    std::vector<plant::vertex_handle_t> pads;
    for (int i = 0; i < 9; ++i) {
        pads.push_back(plant.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplate_e, 4)));
        plant.add_edge(root, pads.back(), 0, plant::own_pad_color_e);
    }
    for (int i = 0; i < 3; ++i)
        plant.add_edge(pads[static_cast<std::size_t>(i)], root, i, plant::side_link_color_e);
    ASSERT_EQ(plant.num_vertices(), 10u);
    ASSERT_EQ(plant.num_edges(), 12u);
    EXPECT_EQ(doc::save_progress_t(10, 12).remaining(), 172);

    test::temp_folder_t folder;
    {
        test::progress_recorder_t progress;
        ASSERT_TRUE(doc::save_document_as(*document, folder.wpath("ten.quor-zefra")));
        EXPECT_EQ(progress.titles, std::vector<std::wstring>{L"Saving plant..."});
        ASSERT_EQ(progress.values.size(), 22u);
        EXPECT_EQ(progress.values.front(), 156);
        EXPECT_EQ(progress.values.back(), 0);
    }
    test::progress_recorder_t progress;
    test::message_recorder_t boxes;
    ASSERT_NE(doc::open_document_file(folder.wpath("ten.quor-zefra")), nullptr);
    EXPECT_EQ(progress.titles.front(), L"Loading plant...");
    EXPECT_EQ(std::count(progress.steps.begin(), progress.steps.end(), 0), 10);
    EXPECT_EQ(std::count(progress.steps.begin(), progress.steps.end(), 1), 12);
    EXPECT_TRUE(std::is_sorted(progress.values.rbegin(), progress.values.rend()));
}

TEST(document_file, load_progress_asks_the_position_once_in_33_reports)
{
    int asked = 0;
    doc::load_progress_t progress(1000, [&] {
        ++asked;
        return std::uint64_t(10 * asked);
    });
    long long last = 0;
    for (int i = 0; i < 99; ++i)
        last = progress(i % 2);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(last, 1000 - 10 * asked);
}

TEST(document_file, cancelled_save_and_load_keep_the_previous_file)
{
    test::temp_folder_t folder;
    auto document = new_document(families[0]);
    const std::wstring path = folder.wpath("kept.quor-zefra");
    test::write_bytes(folder.path("kept.quor-zefra"), "previous contents");
    document->file_ = L"/before/plant.quor-zefra";
    {
        test::progress_recorder_t cancel(5);
        test::message_recorder_t boxes;
        EXPECT_FALSE(doc::save_document_as(*document, path));
        ASSERT_EQ(boxes.texts.size(), 1u);
        // The file and the reason are named.
        EXPECT_EQ(boxes.texts[0], L"Cannot save file " + path + L".\nOperation canceled");
    }
    EXPECT_EQ(test::read_bytes(folder.path("kept.quor-zefra")), "previous contents");
    EXPECT_EQ(document->file_, L"/before/plant.quor-zefra");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.folder()), std::filesystem::directory_iterator()),
              1);

    ASSERT_TRUE(doc::save_document_as(*document, path));
    EXPECT_EQ(document->file_, path);
    EXPECT_TRUE(document->is_saved());
    test::progress_recorder_t cancel(3);
    test::message_recorder_t boxes;
    EXPECT_EQ(doc::open_document_file(path), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], load_error(path, "Operation canceled"));
}

TEST(document_file, save_into_a_read_only_folder_fails_and_keeps_the_old_file)
{
    test::temp_folder_t folder;
    std::filesystem::permissions(folder.folder(), std::filesystem::perms::all);
    const std::string sub = folder.path("locked");
    std::filesystem::create_directory(sub);
    test::write_bytes(sub + "/plant.quor-zefra", "old plant");
    std::filesystem::permissions(sub + "/plant.quor-zefra", std::filesystem::perms(0644));
    std::filesystem::permissions(sub, std::filesystem::perms(0555));
    const std::wstring path = from_utf8(sub + "/plant.quor-zefra");
    auto document = new_document(families[0]);

    auto attempt = [&] {
        test::message_recorder_t boxes;
        const bool saved = doc::save_document_as(*document, path);
        return !saved && boxes.texts.size() == 1 && boxes.texts[0].rfind(L"Cannot save file " + path + L".\n", 0) == 0 &&
               document->file_.empty();
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(attempt());
    } else {
        // Permissions do not bind the superuser: the save runs in a child as "nobody".
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && attempt() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(test::read_bytes(sub + "/plant.quor-zefra"), "old plant");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), std::filesystem::directory_iterator()), 1);
}

// The files in a folder, hidden ones included.
std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The text of the save-error box for the path.
std::wstring save_error(const std::wstring& path, const std::string& reason)
{
    return L"Cannot save file " + path + L".\n" + from_utf8(reason);
}

TEST(document_file, a_killed_save_leaves_nothing_after_the_next_open_or_save)
{
    test::temp_folder_t folder;
    const std::wstring path = folder.wpath("plant.quor-zefra");
    auto document = new_document(families[0]);
    ASSERT_TRUE(doc::save_document_as(*document, path));
    const std::string saved = test::read_bytes(folder.path("plant.quor-zefra"));
    document->plant_.clear();
    test::generate_plant(document->plant_, 3000, 5);
    const auto kill_a_save = [&] {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The process ends in the middle of the records, as under a kill.
            int steps = 0;
            doc::set_progress_hook({[](const std::wstring&, const doc::progress_job_t& job,
                                       const doc::progress_function_t&) { job(); },
                                    [&steps](int) {
                                        if (++steps == 2000)
                                            ::raise(SIGKILL);
                                    },
                                    {}});
            doc::save_document_as(*document, path);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    };
    for (int kill = 0; kill < 2; ++kill)
        kill_a_save();
    // The plant and the second kill's temporary (the second save removed the first's).
    ASSERT_EQ(files_in(folder.folder()).size(), 2u);
    EXPECT_EQ(test::read_bytes(folder.path("plant.quor-zefra")), saved);

    {
        // Opening the plant removes the stale temporary, but not the one a live writer holds.
        auto live = std::make_unique<stdext::file_replacement_t>(folder.path("plant.quor-zefra"));
        kill_a_save();
        ASSERT_EQ(files_in(folder.folder()).size(), 3u);
        test::message_recorder_t boxes;
        auto opened = doc::open_document_file(path);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(files_in(folder.folder()),
                  (std::vector<std::string>{std::filesystem::path(live->temporary()).filename().string(),
                                            "plant.quor-zefra"}));
    }
    EXPECT_EQ(files_in(folder.folder()), std::vector<std::string>{"plant.quor-zefra"});

    kill_a_save();
    ASSERT_EQ(files_in(folder.folder()).size(), 2u);
    test::message_recorder_t boxes;
    ASSERT_TRUE(doc::save_document_as(*document, path));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(files_in(folder.folder()), std::vector<std::string>{"plant.quor-zefra"});
    EXPECT_NE(doc::make_serialization_helper(path)->load(path), nullptr);
}

TEST(document_file, read_only_files_are_kept_and_links_write_their_target)
{
    test::temp_folder_t folder;
    std::filesystem::create_directory(folder.path("plants"));
    test::write_bytes(folder.path("plants/locked.quor-zefra"), "locked plant");
    std::filesystem::permissions(folder.path("plants/locked.quor-zefra"), std::filesystem::perms(0444));
    test::write_bytes(folder.path("plants/linked.quor-zefra"), "old plant");
    std::filesystem::create_symlink("plants/linked.quor-zefra", folder.path("link.quor-zefra"));
    auto document = new_document(families[0]);

    {
        test::message_recorder_t boxes;
        const std::wstring locked = folder.wpath("plants/locked.quor-zefra");
        EXPECT_FALSE(doc::save_document_as(*document, locked));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], save_error(locked, "cannot write " + to_utf8(locked) + ": Permission denied"));
        EXPECT_EQ(test::read_bytes(folder.path("plants/locked.quor-zefra")), "locked plant");
        EXPECT_EQ(std::filesystem::status(folder.path("plants/locked.quor-zefra")).permissions(),
                  std::filesystem::perms(0444));
    }

    const std::wstring link = folder.wpath("link.quor-zefra");
    ASSERT_TRUE(doc::save_document_as(*document, link));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path("link.quor-zefra")));
    EXPECT_NE(doc::make_serialization_helper(link)->load(link), nullptr);
    EXPECT_EQ(files_in(folder.path("plants")), (std::vector<std::string>{"linked.quor-zefra", "locked.quor-zefra"}));
    // The document keeps the path the user chose.
    EXPECT_EQ(document->file_, link);
}

// A small file system of its own (needs the right to mount; skipped otherwise).
class small_disk_t {
public:
    small_disk_t()
    {
        if (::mount("lz-test", folder_.folder().c_str(), "tmpfs", 0, "size=64k") == 0)
            mounted_ = true;
    }
    ~small_disk_t()
    {
        if (mounted_)
            ::umount2(folder_.folder().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const test::temp_folder_t& folder() const { return folder_; }

private:
    test::temp_folder_t folder_;
    bool mounted_ = false;
};

TEST(document_file, a_full_disk_is_named_and_keeps_the_old_file)
{
    small_disk_t disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    const std::wstring path = disk.folder().wpath("plant.quor-zefra");
    auto document = new_document(families[0]);
    ASSERT_TRUE(doc::save_document_as(*document, path));
    const std::string saved = test::read_bytes(disk.folder().path("plant.quor-zefra"));
    document->plant_.clear();
    test::generate_plant(document->plant_, 3000, 5);

    test::message_recorder_t boxes;
    EXPECT_FALSE(doc::save_document_as(*document, path));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], save_error(path, "cannot write " + to_utf8(path) + ": No space left on device"));
    EXPECT_EQ(test::read_bytes(disk.folder().path("plant.quor-zefra")), saved);
    EXPECT_EQ(files_in(disk.folder().folder()), std::vector<std::string>{"plant.quor-zefra"});
}

TEST(document_file, save_document_file_reports_failure)
{
    auto document = new_document(families[0]);
    EXPECT_THROW(doc::save_document_file(*document, L"/nonexistent-folder-lz/x/plant.quor-zefra"), std::runtime_error);
}

TEST(document_file, save_without_path_asks_and_cancel_does_nothing)
{
    auto document = new_document(families[0]);
    std::vector<std::wstring> filters;
    {
        lz::scoped_hook choose(doc::document_file_services().choose_file,
                               [&](int mode, const std::wstring& filter, const std::wstring&) {
                                   EXPECT_EQ(mode, 0);
                                   filters.push_back(filter);
                                   return std::wstring();
                               });
        EXPECT_FALSE(document->save());
    }
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0], document->get_file_filter());
    EXPECT_TRUE(document->file_.empty());
}

// ---- large plants and the stream form -------------------------------------------------------------

TEST(document_file, a_large_plant_document_round_trips_in_both_kinds)
{
    auto document = new_document(families[0]);
    document->plant_.clear();
    test::generate_plant(document->plant_, 5000, 11);
    const auto before = test::take_snapshot(document->plant_, test::file_round_trip());
    test::temp_folder_t folder;
    for (const char* name : {"big.quor-zefra", "big.txt"}) {
        ASSERT_TRUE(doc::save_document_as(*document, folder.wpath(name)));
        auto read = doc::make_serialization_helper(folder.wpath(name))->load(folder.wpath(name));
        EXPECT_TRUE(test::same_plant(before, test::take_snapshot(read->plant_, test::file_round_trip()),
                                     test::file_round_trip()))
            << name;
        EXPECT_EQ(read->software_version_, std::vector<std::wstring>{L"7.1.0"});
    }
}

// Names with characters of every UTF-8 length, each a character longer than the one before,
// so that their sequences fall on every offset of the reader's blocks: all read back as written.
TEST(document_file, names_of_every_utf8_length_round_trip_across_the_read_blocks)
{
    auto document = new_document(families[0]);
    document->plant_.clear();
    test::generate_plant(document->plant_, 2000, 5);
    const std::wstring characters = L"a\u00e9\u20ac\U0001F600\u00fc\uFFFD\U0010FFFD";
    std::vector<std::pair<std::uint32_t, std::wstring>> names;
    std::size_t length = 1;
    plant::for_each_vertex(document->plant_, [&](plant::vertex_handle_t vertex) {
        auto* node = dynamic_cast<plant::node_named_t*>(&document->plant_.data(vertex));
        if (!node)
            return;
        std::wstring name;
        for (std::size_t i = 0; i < length; ++i)
            name += characters[(i + length) % characters.size()];
        length = length % 40 + 1;
        node->set_name(name);
        names.emplace_back(document->plant_.get_vertex_id(vertex), node->get_name());
    });
    ASSERT_GT(names.size(), 100u);
    test::temp_folder_t folder;
    for (const char* name : {"names.quor-zefra", "names.txt"}) {
        ASSERT_TRUE(doc::save_document_as(*document, folder.wpath(name)));
        // The file holds the characters as UTF-8 sequences of two, three and four bytes.
        const std::string bytes = test::read_bytes(folder.path(name));
        for (const char* sequence : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"})
            EXPECT_NE(bytes.find(sequence), std::string::npos) << name;
        auto read = doc::make_serialization_helper(folder.wpath(name))->load(folder.wpath(name));
        ASSERT_NE(read, nullptr) << name;
        for (const auto& [id, expected] : names) {
            const plant::vertex_handle_t vertex = read->plant_.find_vertex(id);
            ASSERT_NE(vertex, nullptr) << name;
            EXPECT_EQ(dynamic_cast<plant::node_named_t&>(read->plant_.data(vertex)).get_name(), expected) << name;
        }
    }
}

TEST(document_file, stream_form_is_utf16le_text_archive_and_drops_the_stored_path)
{
    test::temp_folder_t folder;
    for (const family_t& family : families) {
        auto document = new_document(family);
        // The same document through a file and the open road (after-load step included).
        ASSERT_TRUE(doc::save_document_as(*document, folder.wpath("expected.quor-zefra")));
        std::unique_ptr<doc::document_t> expected;
        {
            test::message_recorder_t boxes;
            expected = doc::open_document_file(folder.wpath("expected.quor-zefra"));
        }
        ASSERT_NE(expected, nullptr);
        document->file_ = L"/device/chosen/path.quor-zefra";
        const std::string bytes = doc::save_document_to_bytes(*document);
        EXPECT_EQ(bytes.rfind(to_utf16le(L"22 serialization::archive 11 "), 0), 0u) << family.name;
        test::message_recorder_t boxes;
        auto copy = doc::load_document_from_bytes(bytes);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(typeid(*copy), typeid(*document));
        EXPECT_TRUE(copy->file_.empty());
        EXPECT_TRUE(test::same_plant(test::take_snapshot(expected->plant_, test::file_round_trip()),
                                     test::take_snapshot(copy->plant_, test::file_round_trip()), test::file_round_trip()))
            << family.name;
        EXPECT_EQ(copy->software_version_, expected->software_version_);
        EXPECT_THROW(doc::load_document_from_bytes(bytes.substr(0, bytes.size() / 2 & ~std::size_t(1))),
                     std::runtime_error);
    }
}

} // namespace
