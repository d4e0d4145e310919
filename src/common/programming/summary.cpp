#include "programming/summary.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace net::details {

namespace {

constexpr std::size_t max_listed_lines = 4;

std::size_t lines_after_header(const std::wstring& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n'));
}

} // namespace

std::wstring failure_result(const std::wstring& failures, const std::wstring& warnings)
{
    return warnings.empty() ? failures : failures + L"\n" + warnings;
}

std::wstring failure_header() {
    return translate(L"Programming failed on:");
}

std::wstring warning_header() {
    return translate(L"Warning:");
}

void append_summary_line(std::wstring& text, const std::wstring& header, const std::wstring& line) {
    if (text.empty())
        text = header;
    const std::size_t lines = lines_after_header(text);
    if (lines < max_listed_lines + 1) {
        text += L"\n  " + line;
        return;
    }
    // The fifth listed line stands for the devices beyond the fourth.
    const std::size_t last = text.rfind(L'\n');
    const std::wstring other = translate(L"other %1 devices");
    const std::wstring marker_head = other.substr(0, other.find(L"%1"));
    int count = 2;
    const std::wstring last_line = text.substr(last + 1);
    if (last_line.size() > 1 && last_line[0] == L'\t' &&
        last_line.compare(1, marker_head.size(), marker_head) == 0) {
        try {
            count = std::stoi(last_line.substr(1 + marker_head.size())) + 1;
        } catch (const std::exception&) {
            count = 2;
        }
    }
    text.erase(last + 1);
    text += L"\t" + (format_t(other) % count).str();
}

} // namespace net::details
