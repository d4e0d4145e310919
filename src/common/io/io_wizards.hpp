#pragma once
// The creation wizards of the I/O device types whose dialogs need more than the description
// pages (the types install them through doc::set_io_build_wizard):
//
//   "module-ojw16e"             the jw16e page (up to 4); each new module is linked to the
//                               nearest badge reader above its parent (Ossel blocks skipped)
//   "module-tsn08"              a TSN08 module from its own description, then up to four
//                               jw16e modules on it (a member proposal apart from the jw16e
//                               page's), in relay_device_build_wizard_t: below an IP panel
//                               the module and its jw16e modules take 0xE00000
//   "relayevent"                the event code from a "Type:" list ("Latch " only below a
//                               Pavro or modular Tarn panel)
//   "gsm_relayevent"            the same page offering "Input event" only
// The keypad-code and badge inputs ("codeinput", "rfid-input") and the Gresk3 module
// ("plimgresk3") use description-and-count pages of up to 5 devices, each with its own
// proposal; the Gresk3 one inside relay_device_build_wizard_t, as is the TSN08 page: a module
// made directly below an IP entrance panel (address category 13) takes the first address of
// that category. Every other I/O type uses the plain wizard (no dialog).
//
// Each page keeps its proposal for the whole process: what the user confirmed and the
// numbers of the devices made carry over to the next run of the same wizard, across
// documents.
#include <string>

#include "core/build_wizard_fwd.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/combo_handlers.hpp"
#include "io/io_types.hpp"
#include "modular/module_wizards.hpp"

namespace gui {

// The jw16e page: description and "How many?" (1 to 4).
inline constexpr int jw16e_page_max = 4;
using dialog_jw16e_page_t = dialog_description_value_t<doc::typeinfo::module_jw16e, jw16e_page_max>;

// The jw16e page (sharing its proposal) that links each new jw16e module to a badge reader:
// from the parent's parent upward, skipping "block_ossel" nodes, the first node that can
// hang on a badge-reader pad (category 24) is attached to the module's own such pad. A
// parent without a parent in the tree gives no link.
class dialog_jw16e_wizard_t : public dialog_jw16e_page_t {
public:
    void after_link(doc::document_t& document, void* parent, void* vertex) override;
};

// The TSN08 page: the TSN08 row with the group description, the jw16e heading, then the
// member description and "How many?" (1 to 4). Its jw16e modules take the member proposal,
// apart from the jw16e page's; the TSN08 module takes the group proposal.
using dialog_tsn08_page_t = dialog_description_chained_t<doc::typeinfo::module_tsn08, dialog_jw16e_wizard_t>;

using dialog_tsn08_wizard_t = doc::relay_device_build_wizard_t<dialog_tsn08_page_t>;

// The relay-event wizards: a "Type:" list of event kinds; the chosen kind's code is the
// value the event is created with and its label the event's name. Each wizard class keeps
// its own choice for the whole process, starting at 32 ("Plate door open").
class dialog_relay_event_wizard_base_t : public dialog_description_base_t {
public:
    explicit dialog_relay_event_wizard_base_t(doc::device_type_info_t* type);

    // The "Type:" row alone.
    void create_controls(widget_factory_t& factory) override;
    // The record's value becomes the chosen kind's code (0 when none is chosen: nothing is
    // created), its name the list's text.
    void store_description() override;

    combo_slot_t& type_list() { return type_; }

protected:
    // The rows offered (null-terminated {label, code} table).
    virtual const plant::combo_entry_t* rows() const = 0;

private:
    combo_slot_t type_;
};

class dialog_relay_event_wizard_t : public dialog_relay_event_wizard_base_t {
public:
    dialog_relay_event_wizard_t();
    doc::node_init_t& node_init() override;

protected:
    // With "Latch " when the drop target's parent (get_text2) is a Pavro or modular Tarn
    // panel.
    const plant::combo_entry_t* rows() const override;
};

class dialog_gsm_relay_event_wizard_t : public dialog_relay_event_wizard_base_t {
public:
    dialog_gsm_relay_event_wizard_t();
    doc::node_init_t& node_init() override;

protected:
    const plant::combo_entry_t* rows() const override;
};

// The wizard of the I/O device type `key` whose dialog lives here (the caller owns it), or
// null for the other types.
doc::build_wizard_t* make_io_type_wizard(const std::wstring& key);

// Installs the wizards of "relayevent", "gsm_relayevent", "module-ojw16e" and "module-tsn08"
// in their types (doc::set_io_build_wizard). The input and Gresk3 types make theirs
// (the aliases above) themselves.
void install_io_wizards();

} // namespace gui
