#pragma once
// Notices gathered while a paste runs: a step that would show a message box per pasted node
// (the replacement of a taken SIP account) adds its line to the gathering instead, and the
// paste shows one summary box once its change is committed. Outside a paste the steps show
// their boxes as before.
//
//     doc::paste_notices_t notices(document);   // before the paste's change runs
//     ... paste, allocate ...
//     paste_notice_lines_t lines = notices.take();   // before the change ends
//     document.end_transaction(...);
//     doc::show_paste_summary(lines);
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace doc {

class document_t;

// The lines gathered during the change of the open paste: the first paste_summary_max_lines
// of them, in order, and how many there were.
struct paste_notice_lines_t {
    std::vector<std::wstring> first;
    std::size_t count = 0;
};

// Lines shown in full in a summary (and kept by the gathering); the rest are counted.
inline constexpr std::size_t paste_summary_max_lines = 5;

// While one lives, add_paste_notice gathers into it (the lines live in the document's cache
// for the running change: a change that ends without take() drops them).
class paste_notices_t {
public:
    explicit paste_notices_t(document_t& document);
    ~paste_notices_t();
    paste_notices_t(const paste_notices_t&) = delete;
    paste_notices_t& operator=(const paste_notices_t&) = delete;

    // The lines gathered so far; the gathering goes on empty.
    paste_notice_lines_t take();

private:
    document_t& document_;
};

// Adds the line to the open paste's gathering and answers true; false when no paste gathers
// (the caller shows its own box then).
bool add_paste_notice(document_t& document, const std::wstring& line);

// The summary text: one line alone as it is; more as "%1 SIP accounts were replaced." with
// the first lines below it and "... and %1 more" for the rest. Empty for no lines.
std::wstring paste_summary_text(const paste_notice_lines_t& lines);

// Shows paste_summary_text in one message box (style 0, as the lines' own boxes); nothing
// for no lines.
void show_paste_summary(const paste_notice_lines_t& lines);

} // namespace doc
