#include "aspects/aspect_lift_notify_page.hpp"

#include <array>
#include <string>

#include "base/text.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/combo_handlers.hpp"

namespace plant {

namespace {

// "No event" = 0, "Aux 1" to "Aux 15" = 1 to 15, "Aux 16" to "Aux 49" = 48 to 81: the aux
// numbers from 16 on are sent 32 higher.
constexpr int lift_aux_count = 49;
constexpr int lift_aux_high_first = 16;
constexpr int lift_aux_high_offset = 32;

const combo_entry_t notify_list[] = {{L"Disabled (default)", 0}, {L"Enabled", 1}, {nullptr, 0}};

} // namespace

const combo_entry_t* aux_event_entries()
{
    struct list_t {
        std::array<std::wstring, lift_aux_count> texts;
        std::array<combo_entry_t, lift_aux_count + 2> entries;
        list_t()
        {
            entries[0] = {L"No event", 0};
            for (int number = 1; number <= lift_aux_count; ++number) {
                texts[number - 1] = L"Aux " + std::to_wstring(number);
                const int value = number < lift_aux_high_first ? number : number + lift_aux_high_offset;
                entries[number] = {texts[number - 1].c_str(), value};
            }
            entries[lift_aux_count + 1] = {nullptr, 0};
        }
    };
    static const list_t list;
    return list.entries.data();
}

// ---- lift control ---------------------------------------------------------------------------------

void aspect_liftctrl_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    container << translate(L"Door open twin Aux") << aux_combo_ << gui::newline;
}

void aspect_liftctrl_t::properties_t::transfer_fields(bool apply, aspect_liftctrl_t& aspect, node_physical_t&)
{
    exchange_choice(apply, aux_combo_, gui::combo_handler_t(aux_event_entries()), aspect.aux_);
}

// ---- door-open notification -------------------------------------------------------------------------

void aspect_dooropen_notify_t::properties_t::add_controls(gui::container_t& container, doc::document_t&)
{
    container << translate(L"Notify door open input") << notify_combo_ << gui::newline;
}

void aspect_dooropen_notify_t::properties_t::transfer_fields(bool apply, aspect_dooropen_notify_t& aspect,
                                                             node_physical_t&)
{
    exchange_choice(apply, notify_combo_, gui::combo_handler_t(notify_list), aspect.notify_);
}

} // namespace plant
