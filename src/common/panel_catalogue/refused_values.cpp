#include "panel_catalogue/refused_values.hpp"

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

} // namespace

std::uint16_t refused_item_id(const net::prog_value_t& reply)
{
    if (reply.length() < 2)
        return 0;
    return static_cast<std::uint16_t>(reply.data()[0] | (reply.data()[1] << 8));
}

void check_refused_plim_values(const node_plate_plim_t& panel, net::refusals_t& refusals)
{
    std::wstring error;
    std::wstring warning;
    for (const net::refusals_t::entry_t& refusal : refusals.entries()) {
        if (refusal.code != net::reply_code::unrecognized)
            continue;
        if (refusal.item == refused_fastel_language_id || refusal.item == refused_fastel_message_id) {
            if (warning.empty())
                warning = translate(L"Warning: FASTEL message and language setting are not supported.");
        } else if (refusal.item == refused_door_open_notification_id) {
            // With the notification on, the device keeps the setting the plant wants.
            if (panel.notify_ == 0 && error.empty())
                error = translate(door_open_refused_text);
        }
        // Any other item: the programming engine names it.
    }
    for (const std::uint16_t id : {refused_fastel_language_id, refused_fastel_message_id, refused_door_open_notification_id})
        refusals.mark_reported(net::reply_code::unrecognized, id);
    if (!error.empty())
        doc::throw_document_exception(error);
    if (!warning.empty())
        throw net::programming_warning_t(warning);
}

void check_refused_vrel_values(const node_plate_vrel_t& panel, net::refusals_t& refusals)
{
    std::wstring text;
    for (const net::refusals_t::entry_t& refusal : refusals.entries()) {
        switch (refusal.item) {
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
            break; // the programming engine names it
        }
    }
    for (const std::uint16_t code : {net::reply_code::unrecognized, net::reply_code::error})
        for (const std::uint16_t id : {refused_text_language_id, refused_audio_language_id,
                                       refused_door_open_notification_id, refused_fastel_language_id,
                                       refused_fastel_message_id})
            refusals.mark_reported(code, id);
    if (!text.empty())
        doc::throw_document_exception(text);
}

} // namespace plant
