#pragma once
// The result texts of a programming run: a header line, then one line per failed (or warned)
// device, shortened once it grows long.
#include <string>

namespace net::details {

// Adds `line` to `text`:
//   - an empty text first gets its header (`header`: "Programming failed on:" or "Warning:");
//   - while the text has at most 4 lines after the header, the line is appended after a line
//     end and two blanks;
//   - after that the last line reads a tab and "other %1 devices": 2 devices at first, one
//     more for every further line.
void append_summary_line(std::wstring& text, const std::wstring& header, const std::wstring& line);

// The result of a run with failures: the failure text, then, on the next line, the warning
// text when there is one. A device that ended with a warning counts as programmed, so a
// warning left out here would not come back on the next run.
std::wstring failure_result(const std::wstring& failures, const std::wstring& warnings);

// The headers (translated).
std::wstring failure_header();
std::wstring warning_header();

} // namespace net::details
