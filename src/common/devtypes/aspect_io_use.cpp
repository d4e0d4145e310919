#include "devtypes/aspect_io_use.hpp"

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/prog_value.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

namespace plant {

namespace {

bool is_gsm_plant(const doc::document_t& document)
{
    return document.get_system_title() == translate(L"GSM block Plant");
}

} // namespace
// ---- input and output use ------------------------------------------------------------------------

namespace {

const combo_entry_t gsm_first_input[] = {
    {L"Call button 1 (default)", 0}, {L"Aux control", 1}, {L"Dusk open", 2}, {L"Dusk close", 3}, {nullptr, 0}};
const combo_entry_t gsm_second_input[] = {
    {L"Call button 2 (default)", 0}, {L"Plate active", 1}, {L"Dusk open", 2}, {L"Dusk close", 3}, {nullptr, 0}};

// One row of the relay table: its caption (the relay's name) and relay kind.
struct io_relay_row_t {
    const wchar_t* caption;
    int kind;
};
const io_relay_row_t io_relay_rows[] = {
    {L"Door open", 0}, {L"Aux", 17}, {L"Door status", 18}, {L"Plate active", 19}, {L"Open door", 0}};

// The numbered pad and relay device type of a relay kind.
struct relay_kind_t {
    int kind;
    std::uint32_t pad_number;
    const wchar_t* relay_key;
};
const relay_kind_t relay_kinds[] = {
    {17, 1, L"relay"}, {18, 2, L"relay_doorstatus"}, {19, 3, L"relay_plateactive"}, {0, 4, L"relay_opendoor"}};

const relay_kind_t* find_relay_kind(int kind)
{
    for (const relay_kind_t& entry : relay_kinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

} // namespace

io_use_properties_t::io_use_properties_t(bool first_row_door_status, int level, bool gsm_lists)
    : first_row_door_status_(first_row_door_status), level_(level), gsm_lists_(gsm_lists)
{
}

void io_use_properties_t::bind(gui::combo_slot_t& slot, gui::container_t&, int row)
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
    if (first_row_door_status_) {
        if (is_gsm_plant(document))
            container << translate(L"Input I1");
        else
            add_picture_row(container, translate(L"Door status"), L"Graphics/door_status.png");
        container << first_box_ << gui::newline;
        bind(first_box_, container, 2);
    } else {
        add_picture_row(container, translate(L"Aux 2"), L"Graphics/aux2.png");
        container << first_box_ << gui::newline;
        bind(first_box_, container, 1);
    }
}

void io_use_properties_t::add_input_controls(gui::container_t& container, doc::document_t& document)
{
    const bool gsm = is_gsm_plant(document);
    // The pictures of the terminals are placed only outside GSM plants (a GSM page has no
    // picture rows), so they are made only there.
    if (!gsm) {
        if (!open_door_picture_.widget)
            open_door_picture_.widget =
                container.factory().make_bitmap(vfs::get_program_file_path(L"Graphics/open_door.png"), false);
        if (!plate_active_picture_.widget)
            plate_active_picture_.widget =
                container.factory().make_bitmap(vfs::get_program_file_path(L"Graphics/plate_active.png"), false);
    }
    add_first_row(container, document);
    if (gsm) {
        container << translate(L"Input I2") << second_box_ << gui::newline;
    } else {
        standby_box_.caption = translate(L"Pulsation in Stand-by");
        open_door_label_.caption = translate(L"Open door");
        plate_active_label_.caption = translate(L"Plate active");
        container << gui::push_context << gui::width(158) << plate_active_label_ << gui::width(24)
                  << static_cast<gui::object_t*>(plate_active_picture_.widget) << gui::pop_context << second_box_
                  << gui::newline;
        container << gui::push_context << gui::width(158) << open_door_label_ << gui::width(24)
                  << static_cast<gui::object_t*>(open_door_picture_.widget) << gui::pop_context << open_door_box_
                  << gui::newline;
        container << standby_box_ << gui::newline;
    }
    bind(second_box_, container, 3);
    if (!gsm)
        bind(open_door_box_, container, 4);
}

void io_use_properties_t::show_aspect(io_use_fields_t& aspect, node_physical_t&, doc::document_t& document,
                                      vertex_handle_t vertex)
{
    document_ = &document;
    node_ = vertex;
    if (!gsm_lists_)
        return;
    if (first_box_.widget) {
        first_box_->clear();
        gui::combo_handler_t(gsm_first_input).fill(first_box_.widget, aspect.door_status_);
    }
    if (second_box_.widget) {
        second_box_->clear();
        gui::combo_handler_t(gsm_second_input).fill(second_box_.widget, aspect.plate_active_);
    }
}

void io_use_properties_t::apply_aspect(io_use_fields_t& aspect, node_physical_t&, doc::document_t&, vertex_handle_t)
{
    if (!gsm_lists_)
        return;
    if (first_box_.widget)
        aspect.door_status_ = gui::combo_handler_t(gsm_first_input).get_value(first_box_.widget);
    if (second_box_.widget)
        aspect.plate_active_ = gui::combo_handler_t(gsm_second_input).get_value(second_box_.widget);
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
    if (row < 0 || row >= static_cast<int>(std::size(io_relay_rows)) || !node_)
        return;
    doc::document_t& document = *document_;
    plant_t& plant = document.plant_;
    if (!plant.contains(node_))
        return;
    const io_relay_row_t& entry = io_relay_rows[row];
    const relay_kind_t* kind = find_relay_kind(entry.kind);
    LZ_ASSERT(kind != 0);

    // The panel's relays hang on numbered pads of its own (the I/O-module layout belongs to
    // panels with a category-57 pad, which are built with their modules).
    vertex_handle_t pad = nullptr;
    for (typed_neighbour_iterator_t<pad_numbered_t> it(plant, node_, own_pad_color_e); it; ++it) {
        if (it->category() == numbered_e && it->number_ == kind->pad_number) {
            pad = it.vertex();
            break;
        }
    }
    bool changed = false;
    if (pad) {
        if (value == 2)
            return;
        doc::remove_subtree(document, pad);
        changed = true;
    } else if (value == 2) {
        doc::device_type_factory_t factory = nullptr;
        if (!doc::find_device_type(kind->relay_key, factory) || !factory)
            return;
        doc::device_type_info_t* type = factory();
        vertex_handle_t new_pad =
            document.add_vertex(boost::make_shared<pad_numbered_t>(numbered_e, 1, kind->pad_number));
        document.add_edge(node_, new_pad, 0, own_pad_color_e, nullptr);
        type->set_level(level_);
        doc::node_init_t init;
        if (is_gsm_plant(document) && row == 2)
            init.name = translate(L"Dusk open");
        else if (is_gsm_plant(document) && row == 3)
            init.name = translate(L"Dusk close");
        else
            init.name = translate(entry.caption);
        init.value = entry.kind;
        vertex_handle_t relay = type->create_node(document, init);
        if (relay)
            document.add_edge(new_pad, relay, 0, attach_color_e, nullptr);
        changed = true;
    }
    if (!changed)
        return;
    document.touch_vertex(node_);
    doc::document_t* target = &document;
    gui::post_to_main_window([target] { target->end_transaction(*target, true, true); });
}

} // namespace plant
