#include "io/io_wizards.hpp"

#include <array>
#include <memory>

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "modular/modular_io_types.hpp"
#include "panels/connect.hpp"

namespace gui {

namespace {

// The event kinds of the relay-event wizards, in list order. "Aux 16" has code 48: the aux
// codes jump from 15 to 48.
constexpr plant::combo_entry_t relay_event_rows_with_latch[] = {
    {L"Plate door open", 32},
    {L"Anonymous door open", 33},
    {L"Input event", 34},
    {L"Aux 1", 1},   {L"Aux 2", 2},   {L"Aux 3", 3},   {L"Aux 4", 4},   {L"Aux 5", 5},   {L"Aux 6", 6},
    {L"Aux 7", 7},   {L"Aux 8", 8},   {L"Aux 9", 9},   {L"Aux 10", 10}, {L"Aux 11", 11}, {L"Aux 12", 12},
    {L"Aux 13", 13}, {L"Aux 14", 14}, {L"Aux 15", 15}, {L"Aux 16", 48}, {L"Aux 17", 49}, {L"Aux 18", 50},
    {L"Aux 19", 51}, {L"Aux 20", 52}, {L"Aux 21", 53}, {L"Aux 22", 54}, {L"Aux 23", 55}, {L"Aux 24", 56},
    {L"Aux 25", 57}, {L"Aux 26", 58}, {L"Aux 27", 59}, {L"Aux 28", 60}, {L"Aux 29", 61}, {L"Aux 30", 62},
    {L"Aux 31", 63}, {L"Aux 32", 64}, {L"Aux 33", 65}, {L"Aux 34", 66}, {L"Aux 35", 67}, {L"Aux 36", 68},
    {L"Aux 37", 69}, {L"Aux 38", 70}, {L"Aux 39", 71}, {L"Aux 40", 72}, {L"Aux 41", 73}, {L"Aux 42", 74},
    {L"Aux 43", 75}, {L"Aux 44", 76}, {L"Aux 45", 77}, {L"Aux 46", 78}, {L"Aux 47", 79}, {L"Aux 48", 80},
    {L"Aux 49", 81},
    {L"Latch ", 96},
    {nullptr, 0},
};
constexpr std::size_t relay_event_row_count = sizeof(relay_event_rows_with_latch) / sizeof(relay_event_rows_with_latch[0]);

// The same rows without "Latch ".
const plant::combo_entry_t* relay_event_rows_without_latch()
{
    static const auto rows = [] {
        std::array<plant::combo_entry_t, relay_event_row_count - 1> out{};
        for (std::size_t i = 0; i + 2 < relay_event_row_count; ++i)
            out[i] = relay_event_rows_with_latch[i];
        out.back() = {nullptr, 0};
        return out;
    }();
    return rows.data();
}

constexpr plant::combo_entry_t gsm_relay_event_rows[] = {{L"Input event", 34}, {nullptr, 0}};

// The first choice of both relay-event wizards: a plate door opening.
constexpr int first_relay_event_code = 32;

// The record of the relay-event wizard class Wizard, seeded with the type's display name
// and the first choice.
template <class Wizard>
doc::node_init_t& relay_event_record(const doc::device_type_info_t* type)
{
    doc::node_init_t first;
    if (type)
        first.name = type->get_display_name();
    first.value = first_relay_event_code;
    return persistent_creation_record<Wizard>(std::move(first));
}

template <class Wizard>
doc::build_wizard_t* make_wizard()
{
    return new Wizard();
}

struct io_wizard_entry_t {
    const wchar_t* key;
    doc::build_wizard_t* (*make)();
};

const io_wizard_entry_t io_wizard_table[] = {
    {doc::typeinfo::module_jw16e, &make_wizard<dialog_jw16e_wizard_t>},
    {doc::typeinfo::module_tsn08, &make_wizard<dialog_tsn08_wizard_t>},
    {doc::typeinfo::relayevent, &make_wizard<dialog_relay_event_wizard_t>},
    {doc::typeinfo::gsm_relayevent, &make_wizard<dialog_gsm_relay_event_wizard_t>},
};

} // namespace

// ---- jw16e wizard --------------------------------------------------------------------------

void dialog_jw16e_wizard_t::after_link(doc::document_t& document, void* parent, void* vertex)
{
    plant::plant_t& plant = document.plant_;
    if (!vertex || !plant.contains(vertex) || doc::vertex_type_key(&plant.data(vertex)) != doc::typeinfo::module_jw16e)
        return;
    const plant::vertex_handle_t grandparent = plant::find_parent_node(plant, parent, plant::tree_categories());
    if (!grandparent)
        return;
    plant::connect_to_ancestor(document, grandparent, vertex, plant::category_mask_t(plant::badge_reader_e));
}

// ---- relay-event wizards -------------------------------------------------------------------

dialog_relay_event_wizard_base_t::dialog_relay_event_wizard_base_t(doc::device_type_info_t* type)
    : dialog_description_base_t(type)
{
}

void dialog_relay_event_wizard_base_t::create_controls(widget_factory_t&)
{
    container_ << translate(L"Type:") << type_ << newline;
    type_->clear();
    combo_handler_t(rows()).fill(type_.widget, node_init().value);
}

void dialog_relay_event_wizard_base_t::store_description()
{
    doc::node_init_t& record = node_init();
    if (!type_.widget)
        return;
    int code = 0;
    record.value = get_chosen_value(*type_.widget, code) ? code : 0;
    record.name = type_->get_text();
}

dialog_relay_event_wizard_t::dialog_relay_event_wizard_t()
    : dialog_relay_event_wizard_base_t(registered_type(doc::typeinfo::relayevent))
{
}

doc::node_init_t& dialog_relay_event_wizard_t::node_init()
{
    return relay_event_record<dialog_relay_event_wizard_t>(device_type_);
}

const plant::combo_entry_t* dialog_relay_event_wizard_t::rows() const
{
    // "Latch " events below a panel whose relay latches.
    return doc::type_has(get_text2(), doc::capability_e::latch_panel) ? relay_event_rows_with_latch : relay_event_rows_without_latch();
}

dialog_gsm_relay_event_wizard_t::dialog_gsm_relay_event_wizard_t()
    : dialog_relay_event_wizard_base_t(registered_type(doc::typeinfo::gsm_relayevent))
{
}

doc::node_init_t& dialog_gsm_relay_event_wizard_t::node_init()
{
    return relay_event_record<dialog_gsm_relay_event_wizard_t>(device_type_);
}

const plant::combo_entry_t* dialog_gsm_relay_event_wizard_t::rows() const { return gsm_relay_event_rows; }

// ---- the wizard of each type -----------------------------------------------------------------

doc::build_wizard_t* make_io_type_wizard(const std::wstring& key)
{
    for (const io_wizard_entry_t& entry : io_wizard_table)
        if (key == entry.key)
            return entry.make();
    return nullptr;
}

void install_io_wizards()
{
    for (const io_wizard_entry_t& entry : io_wizard_table)
        doc::set_io_build_wizard(entry.key, entry.make);
}

} // namespace gui
