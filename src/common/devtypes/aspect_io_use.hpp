#pragma once
// The input/output-use aspect of the entrance panels: what the panel's input and output
// terminals do, and the relays a use needs.
#include "devtypes/aspect_base.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"

namespace plant {

// ---- input and output use -----------------------------------------------------------------------

// A panel whose stand-by pulsation setting is read through this interface.
class AbstractStandByLidraClass {
public:
    virtual ~AbstractStandByLidraClass() = default;
    virtual bool get_standby() const = 0;
};

// The fields of the I/O-use aspect (shared by its instances).
struct io_use_fields_t {
    std::int32_t door_status_ = 0;
    std::int32_t plate_active_ = 0;
    std::int32_t open_door_ = 0;
    bool standby_ = false;

    friend bool operator==(const io_use_fields_t& a, const io_use_fields_t& b)
    {
        return a.door_status_ == b.door_status_ && a.plate_active_ == b.plate_active_ &&
               a.open_door_ == b.open_door_ && a.standby_ == b.standby_;
    }
};

// The steps the aspects' page parts share. `apply` false is the show direction (node to
// widgets, doc::show_direction_t), true the apply direction (widgets to the page's copy of
// the node, doc::apply_direction_t).
//
// Moves a field through a choice list: shows by filling the box afresh and selecting the
// field's value (none when the list lacks it); applies by storing the chosen value (a
// document error when none is chosen). Nothing without a box.
void exchange_choice(bool apply, gui::combo_slot_t& box, const gui::combo_handler_t& handler, std::int32_t& field);
// The same for an unsigned field (its values beyond the list's range show no selection).
void exchange_choice(bool apply, gui::combo_slot_t& box, const gui::combo_handler_t& handler, std::uint32_t& field);
// Shows or hides the widget of a slot (nothing without one).
template <class W>
void show_slot(gui::widget_slot_t<W>& slot, bool visible)
{
    if (auto* widget = gui::query<gui::aspect_visible_t>(slot.widget))
        widget->show(visible);
}

// The show and apply steps of an aspect part whose one routine moves its fields in both
// directions, Part::transfer_fields(apply, aspect, node).
template <class Part, class Aspect>
class aspect_transfer_t {
public:
    template <class Direction>
    void transfer(Direction, Aspect& aspect, node_physical_t& node)
    {
        static_cast<Part&>(*this).transfer_fields(Direction::applying, aspect, node);
    }
    void show_aspect(Aspect& aspect, node_physical_t& node, doc::document_t&, vertex_handle_t)
    {
        transfer(doc::show_direction_t{}, aspect, node);
    }
    void apply_aspect(Aspect& aspect, node_physical_t& node, doc::document_t&, vertex_handle_t)
    {
        transfer(doc::apply_direction_t{}, aspect, node);
    }
};

// The page part of the I/O-use aspect: the rows of the panel's input and output terminals.
// Which rows show and which values each box offers follow the aspect instance and the
// panel's device-type key. Choosing a use that needs a relay (value 2) adds the row's relay
// to the plant at once; any other choice removes it.
class io_use_properties_t {
public:
    // The aspect instance's arguments: `in` 1 when the first terminal is the door status (0:
    // "Aux 2"), `out` 1 for the Tarn value lists, `level` the level a new relay's device type
    // gets, `flag` 1 for the GSM panel's lists.
    io_use_properties_t(int in, int out, int level, int flag);
    virtual ~io_use_properties_t() = default;

    void add_aspect_controls(gui::container_t& container, doc::document_t& document)
    {
        add_input_controls(container, document);
    }
    void add_input_controls(gui::container_t& container, doc::document_t& document);
    void add_first_row(gui::container_t& container, doc::document_t& document);
    // Both store the document and the vertex (the boxes' change handler reads them), set
    // which rows show and move the values between the aspect and the widgets. Hidden rows
    // are neither filled nor read.
    template <class Direction>
    void transfer(Direction, io_use_fields_t& aspect, node_physical_t& node, doc::document_t& document,
                  vertex_handle_t vertex)
    {
        transfer_fields(Direction::applying, aspect, node, document, vertex);
    }
    void show_aspect(io_use_fields_t& aspect, node_physical_t& node, doc::document_t& document,
                     vertex_handle_t vertex)
    {
        transfer(doc::show_direction_t{}, aspect, node, document, vertex);
    }
    void apply_aspect(io_use_fields_t& aspect, node_physical_t& node, doc::document_t& document,
                      vertex_handle_t vertex)
    {
        transfer(doc::apply_direction_t{}, aspect, node, document, vertex);
    }

    // The change handler of a bound box (row 1 "Aux", 2 "Door status", 3 "Plate active",
    // 4 "Open door"): with value 2 the row's relay is added when missing, with any other
    // value removed when present; a change becomes one undo step of its own (its commit is
    // queued on the main window). A relay or output type that is not registered is reported
    // as a document error naming its key, and nothing changes.
    void update_io_relays(gui::combo_t* box, int row);

    doc::document_t* document_ = nullptr;
    vertex_handle_t vertex_ = nullptr;
    gui::combo_slot_t door_status_combo_;
    gui::bitmap_slot_t plate_active_bitmap_;
    gui::label_slot_t plate_active_label_;
    gui::combo_slot_t plate_active_combo_;
    gui::label_slot_t open_door_label_;
    gui::bitmap_slot_t open_door_bitmap_;
    gui::combo_slot_t open_door_combo_;
    gui::checkbox_slot_t standby_checkbox_;

private:
    void transfer_fields(bool apply, io_use_fields_t& aspect, node_physical_t& node, doc::document_t& document,
                         vertex_handle_t vertex);
    void bind(gui::combo_slot_t& slot, int row);
    void add_picture_row(gui::container_t& container, const std::wstring& caption, const std::wstring& picture);

    bool door_status_first_;
    bool tarn_lists_;
    int level_;
    bool gsm_lists_;
};

template <int IN, int OUT, int LEVEL, int FLAG>
class aspect_io_use_t : public aspect_plate_base_t, public io_use_fields_t, public AbstractStandByLidraClass {
public:
    class properties_t : public io_use_properties_t {
    public:
        properties_t() : io_use_properties_t(IN, OUT, LEVEL, FLAG) {}
        void show_aspect(aspect_io_use_t& aspect, node_physical_t& node, doc::document_t& document,
                         vertex_handle_t vertex)
        {
            io_use_properties_t::show_aspect(aspect, node, document, vertex);
        }
        void apply_aspect(aspect_io_use_t& aspect, node_physical_t& node, doc::document_t& document,
                          vertex_handle_t vertex)
        {
            io_use_properties_t::apply_aspect(aspect, node, document, vertex);
        }
    };

    aspect_io_use_t() = default;
    aspect_io_use_t(const aspect_io_use_t& other) : io_use_fields_t(other) {}

    bool get_standby() const override { return standby_; }

    // Parameter 81 (the shared step).
    void program(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool)
    {
        program_io_use(helper, vertex, io_use_values_t{door_status_, plate_active_, open_door_},
                       panel_services().collect_linked_io_nodes.function(), pool);
    }

    // "open_door_" from class version 7, "standby_" from version 8.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version)
    {
        ar & boost::serialization::make_nvp("door_status_", door_status_);
        ar & boost::serialization::make_nvp("plate_active_", plate_active_);
        if (version >= 7)
            ar & boost::serialization::make_nvp("open_door_", open_door_);
        if (version >= 8)
            ar & boost::serialization::make_nvp("standby_", standby_);
    }
};

} // namespace plant
