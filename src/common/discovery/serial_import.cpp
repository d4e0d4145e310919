#include "discovery/serial_import.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/input_file.hpp"
#include "core/transaction.hpp"
#include "discovery/found_devices.hpp"
#include "gui/decoders.hpp"
#include "shell/dialog_general.hpp"
#include "shell/folders.hpp"
#include "shell/process.hpp"

namespace plant {

namespace {

bool serial_is_blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u00A0'; }

std::wstring serial_trim(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && serial_is_blank(text[begin]))
        ++begin;
    while (end > begin && serial_is_blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool serial_line_is_blank(const std::wstring& line)
{
    return std::all_of(line.begin(), line.end(), serial_is_blank);
}

// The whole file as characters; a byte the code page leaves undefined reads as U+FFFD.
std::wstring serial_decode(const std::string& bytes, int encoding)
{
    std::istringstream stream(bytes);
    const std::unique_ptr<gui::text_encoding_t> decoder = gui::make_text_encoding(stream, encoding);
    std::wstring text;
    text.reserve(bytes.size());
    for (;;) {
        const int c = decoder->get();
        if (decoder->at_end())
            break;
        text.push_back(c <= 0 ? static_cast<wchar_t>(gui::replacement_character) : static_cast<wchar_t>(c));
    }
    return text;
}

// Lines ended by LF, CR LF or CR; a break at the very end starts no further line.
std::vector<std::wstring> serial_split_lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\n' && text[i] != L'\r')
            continue;
        lines.push_back(text.substr(begin, i - begin));
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            ++i;
        begin = i + 1;
    }
    if (begin < text.size())
        lines.push_back(text.substr(begin));
    return lines;
}

// The first "," or ";" outside double quotes; "," when the line has neither.
wchar_t serial_separator_of(const std::wstring& line)
{
    bool quoted = false;
    for (wchar_t c : line) {
        if (c == L'"')
            quoted = !quoted;
        else if (!quoted && (c == L',' || c == L';'))
            return c;
    }
    return L',';
}

// The fields of a line, blanks trimmed. A field whose first character after blanks is a
// double quote runs to the matching quote ("" inside stands for one quote and the separator
// is plain text there); what follows the closing quote up to the separator is kept as it is.
std::vector<std::wstring> serial_split_fields(const std::wstring& line, wchar_t separator)
{
    std::vector<std::wstring> fields;
    std::size_t i = 0;
    for (;;) {
        std::wstring field;
        while (i < line.size() && serial_is_blank(line[i]))
            ++i;
        if (i < line.size() && line[i] == L'"') {
            for (++i; i < line.size(); ++i) {
                if (line[i] != L'"') {
                    field.push_back(line[i]);
                } else if (i + 1 < line.size() && line[i + 1] == L'"') {
                    field.push_back(L'"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        while (i < line.size() && line[i] != separator)
            field.push_back(line[i++]);
        fields.push_back(serial_trim(field));
        if (i >= line.size())
            return fields;
        ++i;  // the separator
    }
}

// A product code: decimal digits, or hexadecimal digits after "0x" (or "0X"); -1 for any
// other text and for a value beyond the int range.
int serial_parse_code(const std::wstring& text)
{
    const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    const std::wstring digits = hex ? text.substr(2) : text;
    if (digits.empty())
        return -1;
    long long value = 0;
    for (wchar_t c : digits) {
        const int digit = hex ? hex_digit_value(c) : (is_decimal_digit(c) ? c - L'0' : -1);
        if (digit < 0)
            return -1;
        value = value * (hex ? 16 : 10) + digit;
        if (value > INT_MAX)
            return -1;
    }
    return static_cast<int>(value);
}

serial_row_t serial_make_row(std::size_t line_number, const std::wstring& line, wchar_t separator)
{
    serial_row_t row;
    row.line = line_number;
    if (line.size() > serial_line_max_chars) {
        row.kind = serial_row_t::missing_fields_e;
        return row;
    }
    const std::vector<std::wstring> fields = serial_split_fields(line, separator);
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) {
        row.kind = serial_row_t::missing_fields_e;
        return row;
    }
    row.code_text = fields[0];
    row.serial = stdext::to_upper_ascii(fields[1]);
    row.product_code = serial_parse_code(row.code_text);
    if (row.product_code < 0)
        row.kind = serial_row_t::not_a_code_e;
    return row;
}

// The translated message of a skipped row with its line number in place of "%1".
format_t serial_line_message(const wchar_t* pattern, const serial_row_t& row)
{
    format_t message(translate(pattern));
    message % row.line;
    return message;
}

// The identifiers the plant holds, per device-type key, in upper case.
std::set<std::pair<std::wstring, std::wstring>> serial_held_devices(const doc::document_t& document)
{
    std::set<std::pair<std::wstring, std::wstring>> held;
    for_each_found_device(document, [&](const std::wstring& key, const std::wstring& identifier) {
        held.emplace(key, stdext::to_upper_ascii(identifier));
    });
    return held;
}

// Which encoding the file uses; false when the user cancels.
bool serial_ask_encoding(int& encoding)
{
    gui::dialog_import_encoding_t dialog(gui::dialog_parent());
    if (dialog.show_modal() == 0)
        return false;
    encoding = dialog.encoding();
    return true;
}

} // namespace

serial_file_t parse_serial_file(const std::string& bytes, int encoding)
{
    serial_file_t file;
    file.bytes = bytes.size();
    if (bytes.size() > serial_file_max_bytes) {
        file.too_large = true;
        return file;
    }
    const std::vector<std::wstring> lines = serial_split_lines(serial_decode(bytes, encoding));
    file.lines = lines.size();
    if (lines.size() > serial_file_max_lines) {
        file.too_large = true;
        return file;
    }
    bool first = true;
    bool separator_known = false;
    wchar_t separator = L',';
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        if (serial_line_is_blank(line))
            continue;
        if (first) {
            first = false;
            if (line.size() <= serial_line_max_chars) {
                const std::vector<std::wstring> fields = serial_split_fields(line, serial_separator_of(line));
                if (serial_parse_code(fields[0]) < 0 && !fields[0].empty())
                    continue;  // a header
            }
        }
        if (!separator_known && line.size() <= serial_line_max_chars) {
            separator = serial_separator_of(line);
            separator_known = true;
        }
        file.rows.push_back(serial_make_row(i + 1, line, separator));
    }
    return file;
}

std::wstring serial_import_report_t::text() const
{
    if (too_large)
        return std::wstring(translate(L"The file is too large to import")) + L": " + too_large_cause() + L".";
    std::wstring text = format_t(translate(L"%1 devices imported")) % imported;
    const std::size_t shown = std::min(skipped.size(), serial_report_max_lines);
    for (std::size_t i = 0; i < shown; ++i)
        text += L"\n" + skipped[i];
    if (skipped.size() > shown)
        text += L"\n" + std::wstring(format_t(translate(L"... and %1 more")) % (skipped.size() - shown));
    return text;
}

std::wstring serial_import_report_t::too_large_cause() const
{
    if (lines > serial_file_max_lines)
        return format_t(translate(L"it has %1 lines, at most %2 are imported")) % lines % serial_file_max_lines;
    return format_t(translate(L"it has %1 bytes, at most %2 are imported")) % bytes % serial_file_max_bytes;
}

serial_import_report_t import_serial_rows(doc::document_t& document, const serial_file_t& file)
{
    serial_import_report_t report;
    if (file.too_large) {
        report.too_large = true;
        report.bytes = file.bytes;
        report.lines = file.lines;
        return report;
    }
    std::set<std::pair<std::wstring, std::wstring>> held = serial_held_devices(document);
    std::set<std::pair<std::wstring, std::wstring>> seen;
    doc::transaction_t transaction(document);
    for (const serial_row_t& row : file.rows) {
        if (row.kind == serial_row_t::missing_fields_e) {
            report.skipped.push_back(
                serial_line_message(L"Line %1: product code and serial number expected", row));
            continue;
        }
        if (row.kind == serial_row_t::not_a_code_e) {
            report.skipped.push_back(serial_line_message(L"Line %1: %2 is not a product code", row) % row.code_text);
            continue;
        }
        doc::device_type_info_t* type = doc::find_device_type_by_product_code(row.product_code);
        if (!type) {
            report.skipped.push_back(serial_line_message(L"Line %1: unknown product code %2", row) % row.code_text);
            continue;
        }
        if (!type->is_valid_identifier(row.serial, &document)) {
            report.skipped.push_back(serial_line_message(L"Line %1: %2 is not a valid identifier for %3", row) %
                                     row.serial % type->get_display_name());
            continue;
        }
        std::pair<std::wstring, std::wstring> device(type->get_type_key(), row.serial);
        if (!seen.insert(device).second) {
            report.skipped.push_back(serial_line_message(L"Line %1: %2 is repeated", row) % row.serial);
            continue;
        }
        if (held.count(device) != 0) {
            report.skipped.push_back(serial_line_message(L"Line %1: %2 is already in the plant", row) % row.serial);
            continue;
        }
        // A type that makes no node cannot hold the device: as good as no type.
        vertex_handle_t vertex = create_found_device(document, *type, row.serial);
        if (!vertex) {
            report.skipped.push_back(serial_line_message(L"Line %1: unknown product code %2", row) % row.code_text);
            continue;
        }
        report.created.push_back(vertex);
        ++report.imported;
    }
    transaction.commit();
    return report;
}

void import_serial_numbers(doc::document_t& document)
{
    gui::show_optional_message(L"cvs-import", std::wstring(translate(L"With this option you can import serial numbers")) +
                                                  L"\n" +
                                                  translate(L"exported as CSV (comma separated values) from a spreadsheet"));
    const std::wstring path = vfs::choose_file(true, vfs::make_file_filter(L"CSV", L".csv", true), std::wstring());
    if (path.empty())
        return;
    int encoding = encoding_utf8_e;
    if (!serial_ask_encoding(encoding))
        return;

    serial_file_t file;
    // Any size is taken here, so that a file too large is told as such (and never read).
    stdext::input_file_t input(to_utf8(path), std::numeric_limits<std::uint64_t>::max());
    std::string bytes;
    if (!input || (input.size() <= serial_file_max_bytes && !input.read_all(bytes))) {
        msg_box_t(mb_ok_e | mb_error_e) << translate(L"Cannot open file ") << path << L": " << from_utf8(input.error());
        return;
    }
    if (input.size() > serial_file_max_bytes) {
        file.too_large = true;  // refused before it is read
        file.bytes = input.size();
    } else
        file = parse_serial_file(bytes, encoding);

    serial_import_report_t report;
    try {
        report = import_serial_rows(document, file);
    } catch (const doc::document_exception_t& failure) {
        msg_box_t(mb_ok_e | mb_error_e) << failure.message(document);
        return;
    } catch (const std::exception& failure) {
        msg_box_t(mb_ok_e | mb_error_e) << from_utf8(failure.what());
        return;
    }
    if (report.too_large) {
        msg_box_t(mb_ok_e | mb_error_e) << translate(L"The file is too large to import") << L" - " << path << L": "
                                        << report.too_large_cause() << L".";
        return;
    }
    if (report.imported != 0)
        get_sounds().play_ding();
    msg_box_t(mb_ok_e | mb_info_e) << report.text();
}

} // namespace plant

namespace gui {

dialog_import_encoding_t::dialog_import_encoding_t(widget_factory_t* parent) : dialog_base_t(parent) {}

void dialog_import_encoding_t::build(widget_factory_t& factory)
{
    factory.set_title(translate(L"Import serial numbers"));
    container_t& c = container();
    prompt_.caption = translate(L"Encoding of the file:");
    ok_.caption = translate(L"Ok");
    cancel_.caption = translate(L"Cancel");
    c << push_context << size(288, 26) << prompt_ << pop_context << newline;
    c << push_context << size(288, 26) << encodings_ << pop_context << newline;
    static const wchar_t* const names[] = {
        L"UTF-8",
        L"Windows-1250 (Central European)",
        L"Windows-1251 (Cyrillic)",
        L"Windows-1252 (Western European)",
        L"Windows-1253 (Greek)",
    };
    for (int kind = plant::encoding_utf8_e; kind <= plant::encoding_cp1253_e; ++kind)
        encodings_->append(translate(names[kind]), kind);
    encodings_->select(encoding_);
    c << push_context << size(78, 28) << ok_ << gui::mode(2) << cancel_ << pop_context;
    ok_->set_callback([this] {
        encoding_ = encodings_->get_selected_index();
        if (encoding_ < plant::encoding_utf8_e || encoding_ > plant::encoding_cp1253_e)
            encoding_ = plant::encoding_utf8_e;
        end(1);
    });
    cancel_->set_callback([this] { end(0); });
}

} // namespace gui
