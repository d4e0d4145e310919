#include "panels/refused_values.hpp"

#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "devtypes/programming_helper.hpp"
#include "panels/panel_languages.hpp"
#include "panels/panel_nodes.hpp"

namespace plant {

namespace {

// Refused item ids the checks look at.
constexpr std::uint16_t refused_text_language_id = 42;
constexpr std::uint16_t refused_audio_language_id = 43;
constexpr std::uint16_t refused_fastel_language_id = 74;
constexpr std::uint16_t refused_fastel_message_id = 75;
constexpr std::uint16_t refused_door_open_notification_id = 76;

const wchar_t* const door_open_refused_text = L"Door open notification disabling is not supported.";

// The ids a panel refused that no check names: each one is a value the panel does not hold,
// so the panel is not programmed as the plant says. Listed once each, in the order refused.
class other_refusals_t {
public:
    void add(std::uint16_t id)
    {
        if (std::find(ids_.begin(), ids_.end(), id) == ids_.end())
            ids_.push_back(id);
    }
    // "value 6 refused by the device", "values 6, 9 refused by the device"; empty for none.
    std::wstring text() const
    {
        if (ids_.empty())
            return std::wstring();
        std::wstring list;
        for (const std::uint16_t id : ids_)
            list += (list.empty() ? L"" : L", ") + std::to_wstring(id);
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
        if (reply.id() != refused_item_reply_id)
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
        if (reply.id() != refused_item_error_reply_id && reply.id() != refused_item_reply_id)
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
