#include "programming/refusals.hpp"

#include "base/text.hpp"

namespace net {

namespace {

// The names of the items the bus devices are sent, for the refusal text; null for an id
// without a name of its own.
const wchar_t* item_name(std::uint16_t id)
{
    switch (id) {
    case 2: return L"description";
    case 6: return L"door-open time";
    case 7: return L"ring time";
    case 8: return L"call time";
    case 15: return L"porter address";
    case 16: return L"button call data";
    case 28: return L"access-control user";
    case 35: return L"dusk input";
    case 36: return L"call-list item";
    case 42: return L"text language";
    case 43: return L"audio language";
    case 47: return L"bus address";
    case 48: return L"door alarm delay";
    case 49: return L"door and OSD flags";
    case 51: return L"clock settings";
    case 52: return L"tones";
    case 66: return L"tradesman window";
    case 67: return L"buttons data";
    case 74: return L"module language";
    case 75: return L"Fastel message line";
    case 76: return L"door-open notification";
    case 89: return L"keypad key list";
    default: return nullptr;
    }
}

} // namespace

std::wstring refused_item_text(std::uint16_t id)
{
    std::wstring text = std::to_wstring(id);
    if (const wchar_t* name = item_name(id))
        text += L" (" + std::wstring(translate(name)) + L")";
    return text;
}

std::wstring refused_items_text(const std::vector<std::uint16_t>& ids)
{
    if (ids.empty())
        return std::wstring();
    std::wstring list;
    for (const std::uint16_t id : ids)
        list += (list.empty() ? L"" : L", ") + refused_item_text(id);
    return format_t(translate(ids.size() == 1 ? L"value %1 refused by the device" : L"values %1 refused by the device")) %
           list;
}

std::wstring unreported_refusals_text(const refusals_t& refusals)
{
    return refused_items_text(refusals.unreported());
}

} // namespace net
