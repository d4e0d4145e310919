#include "panel_catalogue/refused_values.hpp"

#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/reply_codes.hpp"
#include "panels/panel_languages.hpp"
#include "panel_catalogue/panel_nodes.hpp"

namespace plant {

namespace {

// Refused item ids the checks look at.
constexpr std::uint16_t refused_text_language_id = 42;
constexpr std::uint16_t refused_audio_language_id = 43;
constexpr std::uint16_t refused_fastel_language_id = 74;
constexpr std::uint16_t refused_fastel_message_id = 75;
constexpr std::uint16_t refused_door_open_notification_id = 76;

const wchar_t* const door_open_refused_text = L"Door open notification disabling is not supported.";

// The names of the items a Plim-family panel is sent, for the refusal text; null for an id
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

// "6 (door-open time)", or the bare number for an item without a name.
std::wstring item_text(std::uint16_t id)
{
    std::wstring text = std::to_wstring(id);
    if (const wchar_t* name = item_name(id))
        text += L" (" + std::wstring(translate(name)) + L")";
    return text;
}

// The ids a panel refused that no check names: each one is a value the panel does not hold,
// so the panel is not programmed as the plant says. Listed once each, in the order refused.
class other_refusals_t {
public:
    void add(std::uint16_t id)
    {
        if (std::find(ids_.begin(), ids_.end(), id) == ids_.end())
            ids_.push_back(id);
    }
    // "value 6 (door-open time) refused by the device", "values 6 (door-open time), 9 refused
    // by the device"; empty for none.
    std::wstring text() const
    {
        if (ids_.empty())
            return std::wstring();
        std::wstring list;
        for (const std::uint16_t id : ids_)
            list += (list.empty() ? L"" : L", ") + item_text(id);
        return format_t(translate(ids_.size() == 1 ? L"value %1 refused by the device"
                                                   : L"values %1 refused by the device")) %
               list;
    }

private:
    std::vector<std::uint16_t> ids_;
};

// The error text with the other refusals after it.
std::wstring with_other_refusals(const std::wstring& error, const other_refusals_t& others)
{
    const std::wstring more = others.text();
    if (more.empty())
        return error;
    return error.empty() ? more : error + L" " + more;
}

} // namespace

std::uint16_t refused_item_id(const net::prog_value_t& reply)
{
    if (reply.length() < 2)
        return 0;
    return static_cast<std::uint16_t>(reply.data()[0] | (reply.data()[1] << 8));
}

void check_refused_plim_values(const node_plate_plim_t& panel, const std::vector<net::prog_value_t>& replies)
{
    std::wstring error;
    std::wstring warning;
    other_refusals_t others;
    for (const net::prog_value_t& reply : replies) {
        if (reply.id() != net::reply_code::unrecognized)
            continue;
        const std::uint16_t refused = refused_item_id(reply);
        if (refused == refused_fastel_language_id || refused == refused_fastel_message_id) {
            if (warning.empty())
                warning = translate(L"Warning: FASTEL message and language setting are not supported.");
        } else if (refused == refused_door_open_notification_id) {
            if (panel.notify_ == 0 && error.empty())
                error = translate(door_open_refused_text);
        } else {
            others.add(refused);
        }
    }
    error = with_other_refusals(error, others);
    if (!error.empty())
        doc::throw_document_exception(error);
    if (!warning.empty())
        throw net::programming_warning_t(warning);
}

void check_refused_vrel_values(const node_plate_vrel_t& panel, const std::vector<net::prog_value_t>& replies)
{
    std::wstring text;
    other_refusals_t others;
    for (const net::prog_value_t& reply : replies) {
        if (reply.id() != net::reply_code::error && reply.id() != net::reply_code::unrecognized)
            continue;
        switch (refused_item_id(reply)) {
        case refused_text_language_id:
            text += std::wstring(format_t(translate(L"Language %1 is not present on %2.")) %
                                 language_display_name(panel.text_lang_) % panel.get_name());
            break;
        case refused_audio_language_id:
            text += std::wstring(format_t(translate(L"%1 audio messages are not present on %2.")) %
                                 language_display_name(panel.vocal_lang_) % panel.get_name());
            break;
        case refused_door_open_notification_id:
            if (panel.notify_ == 0 && text.empty())
                text = translate(door_open_refused_text);
            break;
        case refused_fastel_language_id:
        case refused_fastel_message_id:
            break; // a Vrel panel has no Fastel items to take
        default:
            others.add(refused_item_id(reply));
            break;
        }
    }
    text = with_other_refusals(text, others);
    if (!text.empty())
        doc::throw_document_exception(text);
}

} // namespace plant
