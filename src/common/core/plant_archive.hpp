#pragma once
// The archive envelope of plant files and plant streams: which archive kind a path gets,
// the archive header (library version 11), the bytes on disk (UTF-8, and UTF-16LE for the
// backup stream form), and the structural check that follows every load.
//
// The heavy Boost archive templates are in core/plant_archive_io.hpp; include that only
// where an archive is opened.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <ios>
#include <locale>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plant {

class plant_t;
class vertex_data_t;

enum class archive_kind_e { xml_e, text_e };

// The archive library version written in the header of every plant archive: readers of
// that version open our files.
inline constexpr unsigned archive_library_version = 11;

// Refused before anything is allocated for them.
inline constexpr std::uint32_t max_archive_vertices = 4'000'000;
inline constexpr std::uint32_t max_archive_edges = 16'000'000;

// The text archive when everything from the last "." of the path is exactly ".txt"
// (case-sensitive); the XML archive for every other path.
archive_kind_e archive_kind_for_path(const std::wstring& path);

// The file's bytes as an 8-bit path for the standard streams (UTF-8).
std::string native_path(const std::wstring& path);

// No plant file comes near this size; a larger one is refused before it is read.
inline constexpr std::uint64_t max_plant_file_bytes = std::uint64_t(1) << 30;

// A stream on the file for reading an archive of that kind: the text archive is UTF-8, or
// UTF-16LE when the second byte of the file is zero. Only a regular file (also behind a
// link) of at most max_plant_file_bytes is opened, and the open never waits (a FIFO). Null
// when the file is refused, with the reason in `error` (when given).
std::unique_ptr<std::wistream> open_archive_input(const std::wstring& path, archive_kind_e kind,
                                                  std::string* error = nullptr);
// A stream writing the file (replacing it) for an archive of that kind (UTF-8 on disk).
// Null when the file cannot be created.
std::unique_ptr<std::wostream> open_archive_output(const std::wstring& path, archive_kind_e kind);

// `base` with character classes that pass the narrow strings of a plant (the labels files'
// UTF-8 texts) through a wide text archive byte for byte: the archive widens and narrows
// each char through the stream's locale, and the classic one has no character for a byte
// above 0x7F, so the stream failed. Here byte n is the character n and back. The file
// streams of plant archives carry it; pass_narrow_bytes gives it to any other stream.
std::locale with_byte_characters(const std::locale& base);
// Gives `stream` those character classes unless it has them (a text archive's stream, before
// the archive is made on it).
void pass_narrow_bytes(std::basic_ios<wchar_t>& stream);

// The 82 export keys of the plant file format, in alphabetical order (core/export_key.hpp
// tells how a class registers under its key).
std::span<const char* const> export_key_table();
// A class is registered under the key in this program (its code is linked and its key
// implemented).
bool is_export_key_registered(const char* key);
// Makes sure the core's own registrations are linked; called by prepare_archives.
void register_core_export_keys();

// Called before an archive is opened: makes sure the core's export keys are registered,
// and sends the plant records' progress steps (node_services().archive_progress, when no
// one else took it) to doc::report_progress.
void prepare_archives();

// The structural check after a load (the plant's indexes current, as a load leaves them):
// every vertex holds data of its own, ids are non-zero and unique,
// next_ lies above every id, pad categories lie in range ("Data corrupted."), the counts
// are within the limits above, the links fit together (check_loaded_links). Throws
// archive_content_error_t.
void check_loaded_plant(const plant_t& plant);
// The part of that check that throws archive_damage_error_t naming the fault: every link
// is of colour 0, 1 or 2 and joins two vertices of which at least one is a pad, an ownership
// link (colour 2) joins a node to a pad, and no pad has two ownership links.
void check_loaded_links(const plant_t& plant);

// The nodes and pads an archive makes while one read runs on this thread (noted through
// core/archive_traits.hpp). When a read fails inside a node's record, Boost has handed
// that node to no one; destroy_unowned destroys it.
class loaded_objects_t {
public:
    loaded_objects_t();
    ~loaded_objects_t();
    loaded_objects_t(const loaded_objects_t&) = delete;
    loaded_objects_t& operator=(const loaded_objects_t&) = delete;

    // After a failed read into `plant` (null: none was made): destroys the first object made
    // during the read that the plant does not hold (the one being read; objects made after
    // it belong to it).
    void destroy_unowned(const plant_t* plant);

private:
    friend void note_loaded_vertex_data(vertex_data_t* data);
    friend void forget_loaded_vertex_data(const vertex_data_t* data);
    std::vector<vertex_data_t*> made_;
    loaded_objects_t* previous_;
};

// Tells the reader that an object the archive made has been destroyed by its reader (a
// stray node no vertex owns), so that a later failure of the same read leaves it alone.
void forget_loaded_vertex_data(const vertex_data_t* data);

// A plant archive (header, one item holding the plant, trailer), for tools, tests and
// benchmarks that have a plant without a document. The item is named "plant_".
void save_plant(std::wostream& out, archive_kind_e kind, const plant_t& plant);
// Reads such an archive into the plant (emptied first) and runs the structural check.
// Throws on any failure; the plant is then empty.
void load_plant(std::wistream& in, archive_kind_e kind, plant_t& plant);

} // namespace plant
