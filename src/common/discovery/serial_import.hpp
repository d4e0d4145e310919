#pragma once
// The import of device serial numbers from a CSV file a spreadsheet exported: every row
// names a device by its product code and serial number, and becomes a detached node of the
// open document like a device found by a search.
//
// File format: one device per line (LF, CR LF or CR); fields separated by "," or ";",
// whichever the first data line uses first; a field in double quotes may hold the
// separator, "" inside it stands for one quote. Field 1 is the product code (decimal, or
// hexadecimal after "0x"), field 2 the serial number (blanks trimmed, ASCII letters
// upper-cased); further fields are ignored. Blank lines are skipped; a first line whose
// first field is not a number is a header. A file above 1 MiB or 10 000 lines is refused
// whole; a line above 4096 characters counts as a row without its two fields.
//
//   plant::serial_file_t file = plant::parse_serial_file(bytes, plant::encoding_cp1250_e);
//   plant::serial_import_report_t report = plant::import_serial_rows(document, file);
//   msg_box_t(mb_ok_e | mb_info_e) << report.text();
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/device_type.hpp"
#include "gui/container.hpp"
#include "gui/dialog.hpp"

namespace doc {
class document_t;
}

namespace plant {

// The encodings a file may use: the kinds of gui::make_text_encoding.
enum import_encoding_e : int {
    encoding_utf8_e = 0,  // a byte-order mark is skipped
    encoding_cp1250_e = 1,
    encoding_cp1251_e = 2,
    encoding_cp1252_e = 3,
    encoding_cp1253_e = 4,
};

inline constexpr std::size_t serial_file_max_bytes = 1024 * 1024;
inline constexpr std::size_t serial_file_max_lines = 10000;
inline constexpr std::size_t serial_line_max_chars = 4096;

// One data line of the file.
struct serial_row_t {
    enum kind_e {
        row_e,             // a product code and a serial number
        missing_fields_e,  // fewer than two fields (or one of them blank, or the line too long)
        not_a_code_e,      // field 1 is not a number
    };
    std::size_t line = 0;  // 1-based, counting every line of the file
    kind_e kind = row_e;
    std::wstring code_text;  // field 1, blanks trimmed
    int product_code = -1;
    std::wstring serial;  // field 2, blanks trimmed, ASCII letters upper-cased
};

struct serial_file_t {
    bool too_large = false;  // refused whole: no rows
    std::uint64_t bytes = 0; // the file's size
    std::size_t lines = 0;   // its lines (0 when refused by its size before it was split)
    std::vector<serial_row_t> rows;  // the data lines in file order (no header, no blank lines)
};

// Decodes and splits a file's bytes; never throws.
serial_file_t parse_serial_file(const std::string& bytes, int encoding);

struct serial_import_report_t {
    bool too_large = false;
    std::uint64_t bytes = 0; // those of the file refused as too large
    std::size_t lines = 0;
    std::size_t imported = 0;
    std::vector<vertex_handle_t> created;  // the new nodes, in file order
    std::vector<std::wstring> skipped;  // one message per skipped row, in file order

    // What the user is shown: "The file is too large to import: " and the cause, or "%1
    // devices imported" and a line per skipped row, at most 20 of them, then "... and %1 more".
    std::wstring text() const;
    // Why a file too large was refused: "it has %1 lines, at most %2 are imported" (or bytes).
    std::wstring too_large_cause() const;
};

inline constexpr std::size_t serial_report_max_lines = 20;

// Creates a detached node for every row that names a known type, a serial number the type
// accepts, not in the plant and not earlier in the file; all of them in one transaction
// (one undo step) unless the caller has one open.
serial_import_report_t import_serial_rows(doc::document_t& document, const serial_file_t& file);

// The import as the user runs it: the optional "cvs-import" message, the file dialog, the
// encoding, then the report in a message box.
void import_serial_numbers(doc::document_t& document);

} // namespace plant

namespace gui {

// Asks which encoding the file to import uses: a list of the plant::import_encoding_e
// kinds (UTF-8 first and chosen at the start), "Ok" ends with 1, "Cancel" with 0.
class dialog_import_encoding_t : public dialog_base_t {
public:
    explicit dialog_import_encoding_t(widget_factory_t* parent);
    void build(widget_factory_t& factory) override;
    // The chosen kind (read after the modal run).
    int encoding() const { return encoding_; }

private:
    int encoding_ = plant::encoding_utf8_e;
    label_slot_t prompt_;
    combo_slot_t encodings_;
    button_slot_t ok_;
    button_slot_t cancel_;
};

} // namespace gui
