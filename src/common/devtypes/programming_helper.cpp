#include "devtypes/programming_helper.hpp"

#include "base/text.hpp"
#include "devtypes/prog_value.hpp"
#include "link/reply_codes.hpp"

#include <algorithm>

namespace net {

void refusals_t::note(const prog_value_t& reply)
{
    if ((reply.id() == reply_code::unrecognized || reply.id() == reply_code::error) && reply.length() >= 2)
        note(reply.id(), static_cast<std::uint16_t>(reply.data()[0] | reply.data()[1] << 8));
}

void refusals_t::mark_reported(std::uint16_t code, std::uint16_t item)
{
    for (entry_t& entry : entries_)
        if (entry.code == code && entry.item == item)
            entry.reported = true;
}

std::vector<std::uint16_t> refusals_t::unreported() const
{
    std::vector<std::uint16_t> items;
    for (const entry_t& entry : entries_)
        if (!entry.reported && std::find(items.begin(), items.end(), entry.item) == items.end())
            items.push_back(entry.item);
    return items;
}

std::wstring programming_helper_t::left_out_text(const std::wstring& what)
{
    return (format_t(translate(L"%1 not programmed: not available in this version")) % what).str();
}

} // namespace net
