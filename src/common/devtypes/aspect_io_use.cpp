#include "devtypes/aspect_io_use.hpp"

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/prog_value.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

namespace plant {

// ---- input and output use ------------------------------------------------------------------------

void exchange_choice(bool apply, gui::combo_slot_t& box, const gui::combo_handler_t& handler, std::int32_t& field)
{
    if (!box.widget)
        return;
    if (apply) {
        field = handler.get_value(box.widget);
    } else {
        box->clear();
        handler.fill(box.widget, field);
    }
}

void exchange_choice(bool apply, gui::combo_slot_t& box, const gui::combo_handler_t& handler, std::uint32_t& field)
{
    std::int32_t value = static_cast<std::int32_t>(field);
    exchange_choice(apply, box, handler, value);
    if (apply)
        field = static_cast<std::uint32_t>(value);
}

namespace {

void exchange(bool apply, gui::combo_slot_t& box, const combo_entry_t* list, std::int32_t& field)
{
    exchange_choice(apply, box, gui::combo_handler_t(list), field);
}

constexpr wchar_t kelvane_key[] = L"plate-kelvane";

// The value lists of the boxes. Value 2 is the use that needs a relay.
const combo_entry_t gsm_first_input[] = {
    {L"Call button 1 (default)", 0}, {L"Aux control", 1}, {L"Dusk open", 2}, {L"Dusk close", 3}, {nullptr, 0}};
const combo_entry_t gsm_second_input[] = {
    {L"Call button 2 (default)", 0}, {L"Plate active", 1}, {L"Dusk open", 2}, {L"Dusk close", 3}, {nullptr, 0}};
// Tarn lists; the first row of the first box is the Aux 2 terminal, the second the door status.
const combo_entry_t tarn_first_input[2][7] = {
    {{L"Aux2 (default)", 0}, {L"Call button 1", 1}, {L"Programmable output", 2}, {L"Dusk open", 3},
     {L"Dusk close", 4}, {L"Latch status", 5}, {nullptr, 0}},
    {{L"Door status (default)", 0}, {L"Call button 1", 1}, {L"Programmable output", 2}, {L"Dusk open", 3},
     {L"Dusk close", 4}, {L"Latch status", 5}, {nullptr, 0}}};
const combo_entry_t tarn_second_input[] = {{L"Plate active (default)", 0}, {L"Call button 2", 1},
                                           {L"Programmable output", 2},    {L"Dusk open", 3},
                                           {L"Dusk close", 4},             {nullptr, 0}};
const combo_entry_t pavro_first_input[] = {
    {L"Door status (default)", 0}, {L"Plate active", 1}, {L"Latch status", 5}, {nullptr, 0}};
// Kelvane lists.
const combo_entry_t kelvane_first_input[] = {
    {L"Door status (default)", 0}, {L"Call", 1}, {L"Programmable output", 2}, {nullptr, 0}};
const combo_entry_t kelvane_second_input[] = {
    {L"Plate active (default)", 0}, {L"Call", 1}, {L"Programmable output", 2}, {nullptr, 0}};
const combo_entry_t kelvane_open_door[] = {
    {L"Open door (default)", 0}, {L"Call", 1}, {L"Programmable output", 2}, {nullptr, 0}};
// The lists of the other panels (Zefra and IP).
const combo_entry_t short_first_input[2][4] = {
    {{L"Aux2 (default)", 0}, {L"Call button 1", 1}, {L"Programmable output", 2}, {nullptr, 0}},
    {{L"Door status (default)", 0}, {L"Call button 1", 1}, {L"Programmable output", 2}, {nullptr, 0}}};
const combo_entry_t short_second_input[] = {
    {L"Plate active (default)", 0}, {L"Call button 2", 1}, {L"Programmable output", 2}, {nullptr, 0}};

// One row of the relay table: its caption (the relay's name) and relay kind.
struct io_relay_row_t {
    const wchar_t* caption;
    int kind;
};
const io_relay_row_t io_relay_rows[] = {{L"Aux", 17}, {L"Door status", 18}, {L"Plate active", 19}, {L"Open door", 0}};

// What a relay kind is in the two layouts: the number of its numbered pad and the key of its
// relay type, or the key of its I/O module.
struct relay_kind_t {
    int kind;
    std::uint32_t pad_number;
    const wchar_t* relay_key;
    const wchar_t* module_key;
};
const relay_kind_t relay_kinds[] = {{17, 1, L"relay", L"plate_mod_ioa"},
                                    {18, 2, L"relay_doorstatus", L"plate-mod-io"},
                                    {19, 3, L"relay_plateactive", L"plate_mod_io2"},
                                    {0, 4, L"relay_opendoor", L"plate_mod_io3"}};

const relay_kind_t& find_relay_kind(int kind)
{
    for (const relay_kind_t& entry : relay_kinds)
        if (entry.kind == kind)
            return entry;
    LZ_ASSERT(false);
    return relay_kinds[0];
}

} // namespace

io_use_properties_t::io_use_properties_t(int in, int out, int level, int flag)
    : door_status_first_(in == 1), tarn_lists_(out == 1), level_(level), gsm_lists_(flag == 1)
{
}

void io_use_properties_t::bind(gui::combo_slot_t& slot, int row)
{
    if (!slot.widget)
        return;
    gui::combo_t* box = slot.widget;
    box->set_callback([this, box, row] { update_io_relays(box, row); });
}

void io_use_properties_t::add_picture_row(gui::container_t& container, const std::wstring& caption,
                                          const std::wstring& picture)
{
    container << gui::push_context << gui::width(158) << caption << gui::width(24)
              << container.factory().make_bitmap(vfs::get_program_file_path(picture), false) << gui::pop_context;
}

void io_use_properties_t::add_first_row(gui::container_t& container, doc::document_t& document)
{
    if (door_status_first_) {
        if (is_gsm_plant(document))
            container << translate(L"Input I1");
        else
            add_picture_row(container, translate(L"Door status"), L"Graphics/door_status.png");
        container << door_status_combo_ << gui::newline;
        bind(door_status_combo_, 2);
    } else {
        add_picture_row(container, translate(L"Aux 2"), L"Graphics/aux2.png");
        container << door_status_combo_ << gui::newline;
        bind(door_status_combo_, 1);
    }
}

void io_use_properties_t::add_input_controls(gui::container_t& container, doc::document_t& document)
{
    const bool gsm = is_gsm_plant(document);
    // The pictures of the terminals are placed only outside GSM plants (a GSM page has no
    // picture rows), so they are made only there.
    if (!gsm) {
        if (!open_door_bitmap_.widget)
            open_door_bitmap_.widget =
                container.factory().make_bitmap(vfs::get_program_file_path(L"Graphics/open_door.png"), false);
        if (!plate_active_bitmap_.widget)
            plate_active_bitmap_.widget =
                container.factory().make_bitmap(vfs::get_program_file_path(L"Graphics/plate_active.png"), false);
    }
    add_first_row(container, document);
    if (gsm) {
        container << translate(L"Input I2") << plate_active_combo_ << gui::newline;
    } else {
        standby_checkbox_.caption = translate(L"Pulsation in Stand-by");
        open_door_label_.caption = translate(L"Open door");
        plate_active_label_.caption = translate(L"Plate active");
        container << gui::push_context << gui::width(158) << plate_active_label_ << gui::width(24)
                  << static_cast<gui::object_t*>(plate_active_bitmap_.widget) << gui::pop_context
                  << plate_active_combo_ << gui::newline;
        container << gui::push_context << gui::width(158) << open_door_label_ << gui::width(24)
                  << static_cast<gui::object_t*>(open_door_bitmap_.widget) << gui::pop_context << open_door_combo_
                  << gui::newline;
        container << standby_checkbox_ << gui::newline;
    }
    bind(plate_active_combo_, 3);
    if (!gsm)
        bind(open_door_combo_, 4);
}

void io_use_properties_t::transfer_fields(bool apply, io_use_fields_t& aspect, node_physical_t& node,
                                          doc::document_t& document, vertex_handle_t vertex)
{
    document_ = &document;
    vertex_ = vertex;

    // The GSM panel: its two lists, whatever the type key.
    if (gsm_lists_) {
        exchange(apply, door_status_combo_, gsm_first_input, aspect.door_status_);
        exchange(apply, plate_active_combo_, gsm_second_input, aspect.plate_active_);
        show_slot(open_door_bitmap_, false);
        show_slot(plate_active_bitmap_, false);
        return;
    }

    const std::wstring key = node.get_type_name();
    const bool kelvane = key == kelvane_key;
    const bool pavro = !kelvane && doc::type_has(key, doc::capability_e::pavro_panel);
    if (!kelvane) {
        show_slot(plate_active_label_, !pavro);
        show_slot(plate_active_bitmap_, !pavro);
        show_slot(plate_active_combo_, !pavro);
    }
    show_slot(open_door_label_, kelvane);
    show_slot(open_door_bitmap_, kelvane);
    show_slot(open_door_combo_, kelvane);
    show_slot(standby_checkbox_, kelvane);

    const int first_row = door_status_first_ ? 1 : 0;
    if (tarn_lists_) {
        if (pavro) {
            exchange(apply, door_status_combo_, pavro_first_input, aspect.door_status_);
        } else {
            exchange(apply, door_status_combo_, tarn_first_input[first_row], aspect.door_status_);
            exchange(apply, plate_active_combo_, tarn_second_input, aspect.plate_active_);
        }
        return;
    }
    if (kelvane) {
        exchange(apply, door_status_combo_, kelvane_first_input, aspect.door_status_);
        exchange(apply, plate_active_combo_, kelvane_second_input, aspect.plate_active_);
        exchange(apply, open_door_combo_, kelvane_open_door, aspect.open_door_);
        if (standby_checkbox_.widget) {
            if (apply)
                aspect.standby_ = standby_checkbox_->is_checked();
            else
                standby_checkbox_->set_checked(aspect.standby_);
        }
        return;
    }
    exchange(apply, door_status_combo_, short_first_input[first_row], aspect.door_status_);
    if (!pavro)
        exchange(apply, plate_active_combo_, short_second_input, aspect.plate_active_);
}

void io_use_properties_t::update_io_relays(gui::combo_t* box, int row)
{
    int value = 0;
    if (box && !gui::get_chosen_value(*box, value))
        value = 0;
    {
        debug_line_t line;
        line.put_string(L"ID = ");
        line.put_int(row, 10);
        line.put_string(L", value = ");
        line.put_int(value, 10);
    }
    LZ_ASSERT(document_ != 0);
    if (row < 1 || row > static_cast<int>(std::size(io_relay_rows)) || !vertex_)
        return;
    doc::document_t& document = *document_;
    plant_t& plant = document.plant_;
    if (!plant.contains(vertex_))
        return;
    const io_relay_row_t& entry = io_relay_rows[row - 1];
    const relay_kind_t& kind = find_relay_kind(entry.kind);
    // The Aux 2 terminal of the audio-only panel is output 18 of its I/O modules.
    const std::uint32_t module_number =
        entry.kind == 17 && !door_status_first_ ? 18u : static_cast<std::uint32_t>(entry.kind);
    const bool needs_relay = value == 2;

    bool changed = false;
    if (vertex_handle_t modules = plant.find_pad(vertex_, relay_gresk2_e)) {
        // Layout A: I/O modules on the panel's own category-57 pad.
        vertex_handle_t module = nullptr;
        for (typed_neighbour_iterator_t<node_relay2_t> it(plant, modules, attach_color_e); it; ++it) {
            if (doc::type_has(it->get_type_name(), doc::capability_e::panel_io_output) && it->number_ == module_number) {
                module = it.vertex();
                break;
            }
        }
        if (module && needs_relay)
            return;
        if (module) {
            doc::remove_subtree(document, module);
            changed = true;
        } else if (needs_relay) {
            doc::device_type_info_t& type = doc::registered_device_type(kind.module_key);
            doc::node_init_t init;
            init.name = type.get_display_name();
            init.value = static_cast<int>(module_number);
            if (vertex_handle_t created = type.create_node(document, init))
                document.add_edge(modules, created, 0, attach_color_e, nullptr);
            changed = true;
        }
    } else {
        // Layout B: a numbered pad of the panel's own with a relay on it.
        vertex_handle_t pad = nullptr;
        for (typed_neighbour_iterator_t<pad_numbered_t> it(plant, vertex_, own_pad_color_e); it; ++it) {
            if (it->category() == numbered_e && it->number_ == kind.pad_number) {
                pad = it.vertex();
                break;
            }
        }
        if (pad && needs_relay)
            return;
        if (pad) {
            // The relay on the pad goes with it.
            std::vector<vertex_handle_t> relays;
            for (typed_neighbour_iterator_t<node_named_t> it(plant, pad, attach_color_e); it; ++it)
                relays.push_back(it.vertex());
            for (vertex_handle_t relay : relays)
                doc::remove_subtree(document, relay);
            doc::remove_subtree(document, pad);
            changed = true;
        } else if (needs_relay) {
            doc::device_type_info_t& type = doc::registered_device_type(kind.relay_key);
            vertex_handle_t new_pad =
                document.add_vertex(boost::make_shared<pad_numbered_t>(numbered_e, 1, kind.pad_number));
            document.add_edge(vertex_, new_pad, 0, own_pad_color_e, nullptr);
            type.set_level(level_);
            doc::node_init_t init;
            if (is_gsm_plant(document) && row == 2)
                init.name = translate(L"Dusk open");
            else if (is_gsm_plant(document) && row == 3)
                init.name = translate(L"Dusk close");
            else
                init.name = translate(entry.caption);
            init.value = entry.kind;
            if (vertex_handle_t relay = type.create_node(document, init))
                document.add_edge(new_pad, relay, 0, attach_color_e, nullptr);
            changed = true;
        }
    }
    if (!changed)
        return;
    document.touch_vertex(vertex_);
    // The call may come after the plant has gone (another was opened meanwhile): it then
    // does nothing.
    doc::document_t* target = &document;
    gui::post_to_main_window([target, alive = document.lifetime()] {
        if (!alive.expired())
            target->end_transaction(*target, true, true);
    });
}

} // namespace plant
