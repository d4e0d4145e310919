#include "views/paste_notices.hpp"

#include <algorithm>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"

namespace doc {

namespace {

const wchar_t paste_notices_key[] = L"paste-notices";

using shared_lines_t = std::shared_ptr<paste_notice_lines_t>;

} // namespace

paste_notices_t::paste_notices_t(document_t& document) : document_(document)
{
    // Kept over the inner transactions of the paste; the destructor drops it.
    document_.store_cache_data(paste_notices_key, std::make_shared<paste_notice_lines_t>(), false);
}

paste_notices_t::~paste_notices_t() { document_.remove_cache_data(paste_notices_key); }

paste_notice_lines_t paste_notices_t::take()
{
    shared_lines_t lines;
    paste_notice_lines_t taken;
    if (document_.find_cache_data(paste_notices_key, lines) && lines)
        std::swap(taken, *lines);
    return taken;
}

bool add_paste_notice(document_t& document, const std::wstring& line)
{
    shared_lines_t lines;
    if (!document.find_cache_data(paste_notices_key, lines) || !lines)
        return false;
    if (lines->first.size() < paste_summary_max_lines)
        lines->first.push_back(line);
    ++lines->count;
    return true;
}

std::wstring paste_summary_text(const paste_notice_lines_t& lines)
{
    if (lines.count == 0 || lines.first.empty())
        return std::wstring();
    if (lines.count == 1)
        return lines.first.front();
    std::wstring text = format_t(translate(L"%1 SIP accounts were replaced.")) % lines.count;
    for (const std::wstring& line : lines.first)
        text += L"\n" + line;
    if (lines.count > lines.first.size())
        text += L"\n" + std::wstring(format_t(translate(L"... and %1 more")) % (lines.count - lines.first.size()));
    return text;
}

void show_paste_summary(const paste_notice_lines_t& lines)
{
    const std::wstring text = paste_summary_text(lines);
    if (text.empty())
        return;
    msg_box_t box(0);
    box << text;
}

} // namespace doc
