#pragma once
// The phone book: the plant's users that have a call code, written to a text or HTML file
// for printing or for the building's directory (the main window's "Phone book").
//
// The users are collected by walking the devices tree from the root; each gets the names
// of its ancestors as its location, starting at the first ancestor (the root included)
// that has two or more children. The entries are sorted by name, code and location in
// ordinal UTF-16 order and written with the saver the file's extension picks (".txt" or
// ".html", exact and case-sensitive; anything else gets the text layout).
//
// Every text is written as UTF-8 (characters outside the basic plane as one 4-byte
// sequence). The HTML cells escape '"', '&', '<' and '>'; the text layout writes texts
// as they are, commas included. The file is replaced safely: it is written beside the
// target and renamed over it once complete, so a file that cannot be written is reported
// (naming it) and no half-written file is left.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/plant.hpp"

namespace gui {

struct phone_book_entry_t {
    std::wstring name;
    std::wstring code;
    std::wstring location;
};

// Name, then code, then location, each in ordinal UTF-16 order.
bool operator<(const phone_book_entry_t& a, const phone_book_entry_t& b);

class phone_book_saver_t {
public:
    virtual ~phone_book_saver_t() = default;
    virtual void write_header(std::ostream& out) {}
    virtual void write_footer(std::ostream& out) {}
    virtual void write_entry(std::ostream& out, const phone_book_entry_t& entry) {}
};

// One line per entry: name,code,location.
class phone_book_saver_txt_t : public phone_book_saver_t {
public:
    void write_entry(std::ostream& out, const phone_book_entry_t& entry) override;
};

// A table page with a header row.
class phone_book_saver_html_t : public phone_book_saver_t {
public:
    void write_header(std::ostream& out) override;
    void write_footer(std::ostream& out) override;
    void write_entry(std::ostream& out, const phone_book_entry_t& entry) override;
    // The three escaped cells, wrapped in the cell tag, in a "tr" element and a line end.
    void write_row(std::ostream& out, const phone_book_entry_t& entry, const std::string& cell_tag);

    // "<name>text</name>".
    static std::string tag(const std::string& text, const std::string& name);
    // UTF-8 of the text with '"', '&', '<' and '>' replaced by character references.
    static std::string escape(const std::wstring& text);
};

struct phone_book_format_t {
    const wchar_t* description;  // untranslated; null ends the table
    const wchar_t* extension;
    std::unique_ptr<phone_book_saver_t> (*make_saver)();
};

// "Text" ".txt", "Html" ".html", then the null row.
const phone_book_format_t* phone_book_formats();
// The format whose extension equals the path's text from its last "." (the text format
// when none does or the path has no ".").
const phone_book_format_t& phone_book_format_for(const std::wstring& path);

// Appends the users under `vertex` (the vertex included) with a call code, pre-order;
// `location` is the location path handed down to the vertex.
void collect_phone_book_entries(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                                const std::wstring& location, std::vector<phone_book_entry_t>& entries);
// The sorted entries of the whole plant (from its root node; none without one).
std::vector<phone_book_entry_t> make_phone_book_entries(const plant::plant_t& plant);
// The file content: header, the sorted entries, footer.
std::string render_phone_book(const plant::plant_t& plant, phone_book_saver_t& saver);
// Writes the phone book to the path with the saver its extension picks. Throws
// std::runtime_error naming the file and the reason when it cannot be written; the
// previous file, if any, is then left as it was.
void write_phone_book(const plant::plant_t& plant, const std::wstring& path);
// The whole command: asks for the file ("Phone_book", the formats as filter), writes it
// and shows a message when it cannot. A cancelled dialog writes nothing.
void export_phone_book(const plant::plant_t& plant);

// Installs the main window's "Phone book" command.
void install_phone_book_export();

} // namespace gui
