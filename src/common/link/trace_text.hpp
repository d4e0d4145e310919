#pragma once
// The trace text log: the form in which traces are saved ("diagnostic.txt", the ".log" files
// of a diagnostic bundle, the trace window's Save) and read back (bundles).
//
// UTF-8 text, one record a line, the fields separated by one tab:
//
//     time  direction  address  selector  bytes  note  decoded
//
// - time: UTC, "2026-12-14T14:39:49.123Z" (milliseconds);
// - direction: "sent", "received" or "note";
// - address: 8 hexadecimal digits (00000000 when unknown);
// - selector: decimal, or "-" for none;
// - bytes: two capital hexadecimal digits a byte, separated by blanks; "**" for a secret byte;
// - note: the record's note;
// - decoded: the decoded form as the trace window shows it (written for people; a reader
//   ignores it).
// In note and decoded a backslash, tab, line feed and carriage return are written as "\\",
// "\t", "\n" and "\r". The first line is the header "#trace-log 1" followed by the column
// names; lines beginning with "#" are comments. A reader skips lines it cannot read.
#include "link/trace_decode.hpp"
#include "link/trace_log.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

extern const char* const trace_text_header;

std::string format_trace_line(const trace_record_t& record, const trace_decode_options_t& options = {});
// The header line and one line per record, each ended by a line feed.
std::string format_trace_text(const std::vector<trace_record_t>& records, const trace_decode_options_t& options = {});

// A record from one line (without its line end); none for a comment or a line it cannot read.
// Secret bytes ("**") read back as zero bytes marked secret. The sequence stays 0.
std::optional<trace_record_t> parse_trace_line(std::string_view line);
// Every record of a text; `skipped` (when given) receives the number of lines that were
// neither comments nor empty and could not be read.
std::vector<trace_record_t> parse_trace_text(std::string_view text, std::size_t* skipped = nullptr);

// Writes the records to a file through a safe replacement (the previous file stays intact on
// failure). Throws std::runtime_error with the reason.
void save_trace_file(const std::wstring& path, const std::vector<trace_record_t>& records,
                     const trace_decode_options_t& options = {});

} // namespace net
