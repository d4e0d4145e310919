#include "panels/text_lines.hpp"

#include "base/text.hpp"
#include "core/commands.hpp"

namespace doc {

std::vector<std::wstring> split_text_lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    if (text.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void check_text_lines(const std::wstring& text)
{
    const std::vector<std::wstring> lines = split_text_lines(text);
    for (const std::wstring& line : lines)
        if (line.size() > panel_text_max_line_length)
            throw document_keep_editing_t(
                format_t(translate(L"Line [%1] is too long for device.\nIt has %2 chars while maximum is %3")) % line %
                static_cast<long long>(line.size()) % static_cast<long long>(panel_text_max_line_length));
    if (lines.size() > panel_text_max_lines)
        throw document_keep_editing_t(format_t(translate(L"Too many lines (%1) for the device\n. Maximum is %2")) %
                                      static_cast<long long>(lines.size()) %
                                      static_cast<long long>(panel_text_max_lines));
}

} // namespace doc
