#include "programming/refusals.hpp"

#include "base/text.hpp"

namespace net {

namespace {

// Every item number the program sends to a device, with what the item holds: one table for
// every family and road (the bus, TCP, the call server's pool), so a refusal names the item
// wherever it came from. Where families give a number items of their own, the description
// names each kind. The 0x4000 bit on a number opens (or clears) that item's list: such a number
// not listed here is named by the list of its item.
struct item_name_t {
    std::uint16_t id;
    const wchar_t* name;
};

constexpr item_name_t item_names[] = {
    {2, L"description"},
    {6, L"door-open time"},
    {7, L"ring time"},
    {8, L"call time"},
    {9, L"input number"},
    {11, L"door unlock"},
    {12, L"panel table"},
    {13, L"auxiliary output 1"},
    {14, L"auxiliary output 2"},
    {15, L"porter address"},
    {16, L"button call data"},
    {17, L"self-activation group"},
    {19, L"image size"},
    {23, L"end of transfer"},
    {24, L"relay selection"},
    {25, L"relay event"},
    {26, L"relay time"},
    {27, L"parent link"},
    {28, L"access-control user"},
    {29, L"badge-reader group"},
    {30, L"plant password"},
    {31, L"plant password check"},
    {33, L"TL08 inputs"},
    {34, L"device entry"},
    {35, L"dusk input"},
    {36, L"call-list item"},
    {37, L"resource data"},
    {41, L"block devices"},
    {42, L"text language"},
    {43, L"audio language"},
    {44, L"resource start"},
    {46, L"memory write"},
    {47, L"bus address"},
    {48, L"door alarm delay"},
    {49, L"door and OSD flags"},
    {50, L"clock"},
    {51, L"clock settings"},
    {52, L"tones"},
    {53, L"user removal"},
    {54, L"user kept"},
    {56, L"content kinds"},
    {57, L"relay number"},
    {58, L"relay and input info"},
    {59, L"device info"},
    {60, L"event rule"},
    {61, L"call programming"},
    {62, L"custom SIP name"},
    {63, L"auxiliary broadcast"},
    {64, L"auxiliary notification"},
    {65, L"code prefix"},
    {66, L"tradesman window"},
    {67, L"buttons data"},
    {68, L"streamed data"},
    {69, L"code size"},
    {70, L"extended panel record"},
    {71, L"OSD language"},
    {72, L"keyboard bind"},
    {73, L"auxiliary entry or lift control"},
    {74, L"module language"},
    {75, L"Fastel message line"},
    {76, L"door-open notification"},
    {77, L"packed value"},
    {78, L"display text line"},
    {79, L"display settings"},
    {80, L"LED colour or display settings"},
    {81, L"input/output use"},
    {85, L"phone user"},
    {86, L"code user"},
    {87, L"volumes"},
    {89, L"keypad key list"},
    {90, L"MIFARE settings"},
    {0x4010, L"button cells"},
    {0x4011, L"self-activation table"},
    {0x4019, L"clear of the relay events"},
    {0x401C, L"badge table"},
    {0x4021, L"extended TL08 inputs"},
    {0x4022, L"opening of the standard programming"},
    {0x4024, L"start of the standard programming or of the call list"},
    {0x4025, L"skin start"},
    {0x4029, L"extended device list"},
    {0x402E, L"erase or OSD window"},
    {0x403A, L"clear of the relay info"},
    {0x403B, L"clear of the device info"},
    {0x4046, L"probe"},
};

constexpr std::uint16_t list_bit = 0x4000;

const wchar_t* listed_name(std::uint16_t id)
{
    for (const item_name_t& item : item_names)
        if (item.id == id)
            return item.name;
    return nullptr;
}

// The item's description, translated; empty for a number the program does not send.
std::wstring item_name(std::uint16_t id)
{
    if (const wchar_t* name = listed_name(id))
        return translate(name);
    if ((id & list_bit) != 0)
        if (const wchar_t* name = listed_name(static_cast<std::uint16_t>(id & ~list_bit)))
            return format_t(translate(L"list of %1")) % std::wstring(translate(name));
    return std::wstring();
}

} // namespace

std::wstring refused_item_text(std::uint16_t id)
{
    std::wstring text = std::to_wstring(id);
    if (const std::wstring name = item_name(id); !name.empty())
        text += L" (" + name + L")";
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
