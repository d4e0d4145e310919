#pragma once
// Save -> reload -> save of a plant in tests of stored records.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "support/record_xml.hpp"

namespace test {

struct record_round_trip_t {
    std::string first;   // the bytes saved from the document read back
    std::string second;  // the bytes saved from the document read back from those
    std::unique_ptr<doc::document_t> loaded;
    std::unique_ptr<doc::document_t> again;  // file forms only
};

// Saves the document to `path` (empty: the backup stream), reads it back and saves that,
// then (file forms) reads and saves once more. A document read from a file records the
// file's path, which its saves write: the bytes compared are those of two documents read
// from the same place. A failed read leaves the later members empty.
inline record_round_trip_t record_round_trip(doc::document_t& document, const std::string& path)
{
    record_round_trip_t trip;
    if (path.empty()) {
        trip.first = doc::save_document_to_bytes(document);
        trip.loaded = doc::load_document_from_bytes(trip.first);
        if (trip.loaded)
            trip.second = doc::save_document_to_bytes(*trip.loaded);
        return trip;
    }
    doc::save_document_file(document, from_utf8(path));
    trip.loaded = doc::open_document_file(from_utf8(path));
    if (!trip.loaded)
        return trip;
    doc::save_document_file(*trip.loaded, from_utf8(path));
    trip.first = read_bytes(path);
    trip.again = doc::open_document_file(from_utf8(path));
    if (!trip.again)
        return trip;
    doc::save_document_file(*trip.again, from_utf8(path));
    trip.second = read_bytes(path);
    return trip;
}

// The golden-file check of a plant family: saves the document as `file` in the temporary
// folder and compares the bytes with the golden file of that name under tests/data/plants
// (LZ_REWRITE_GOLDEN=1 stores what the program writes now as the reference first); then opens
// a copy of the golden bytes, saves and reads it twice more (the bytes of both saves equal),
// calling `same_nodes` with the original plant and each plant read back. Messages of `env`
// are the caller's to check.
template <class Env>
void expect_golden_plant_file(Env& env, const temp_folder_t& temp, doc::document_t& document, const std::string& file,
                              const std::function<void(const plant::plant_t&, const plant::plant_t&)>& same_nodes)
{
    const std::string golden_path = std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + file;
    const std::string written = temp.path(file);
    doc::save_document_file(document, from_utf8(written));
    if (const char* rewrite = std::getenv("LZ_REWRITE_GOLDEN"); rewrite && std::string(rewrite) == "1")
        write_bytes(golden_path, read_bytes(written));
    const std::string golden = read_bytes(golden_path);
    ASSERT_FALSE(golden.empty()) << "no stored file; the written one is " << written;
    EXPECT_EQ(read_bytes(written), golden) << "the written one is " << written;

    const std::string stored = temp.path("stored_" + file);
    write_bytes(stored, golden);
    std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(stored));
    ASSERT_TRUE(loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
    same_nodes(document.plant_, loaded->plant_);
    const record_round_trip_t trip = record_round_trip(*loaded, temp.path("again_" + file));
    ASSERT_TRUE(trip.again);
    EXPECT_EQ(trip.first, trip.second);
    same_nodes(document.plant_, trip.again->plant_);
}

// Writes the saved plant `xml` changed by `edit` to `path` and opens that file. A record
// that must not load (`loads` false) gives no document and one more message of `env` (the
// headless environment) holding the load-error text; a record that must load gives the
// document (null, with the message, when it did not).
template <class Env>
std::unique_ptr<doc::document_t> open_edited_record(Env& env, const std::string& path, const std::string& xml,
                                                    const record_edit_t& edit, bool loads)
{
    write_bytes(path, record_edited(xml, edit));
    const std::size_t messages = env.messages().size();
    std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
    if (!loads) {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(env.messages().size(), messages + 1);
        if (env.messages().size() > messages) {
            EXPECT_NE(env.messages().back().text.find(from_utf8(doc::invalid_content_text())), std::wstring::npos);
        }
        return nullptr;
    }
    EXPECT_TRUE(loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
    return loaded;
}

} // namespace test
