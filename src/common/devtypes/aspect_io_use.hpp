#pragma once
// The input/output-use aspect of the entrance panels: what the panel's input and output
// terminals do, and the relays a use needs.
#include "devtypes/aspect_base.hpp"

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

// The page part of the I/O-use aspect: the rows of the panel's input and output terminals.
// Choosing a use that needs a relay (value 2) adds the row's relay to the plant at once;
// any other choice removes it.
class io_use_properties_t {
public:
    // first_row_door_status: the first row is the door-status terminal (else "Aux 2");
    // level: the level handed to a new relay's device type; gsm_lists: the GSM panel's
    // value lists.
    io_use_properties_t(bool first_row_door_status, int level, bool gsm_lists);
    virtual ~io_use_properties_t() = default;

    void add_aspect_controls(gui::container_t& container, doc::document_t& document)
    {
        add_input_controls(container, document);
    }
    void add_input_controls(gui::container_t& container, doc::document_t& document);
    void add_first_row(gui::container_t& container, doc::document_t& document);
    // Stores the document and vertex; with the GSM lists fills and selects the two boxes.
    void show_aspect(io_use_fields_t& aspect, node_physical_t& node, doc::document_t& document,
                     vertex_handle_t vertex);
    void apply_aspect(io_use_fields_t& aspect, node_physical_t& node, doc::document_t& document,
                      vertex_handle_t vertex);

    // The change handler of a bound box (row 1 to 4): adds or removes the row's relay.
    void update_io_relays(gui::combo_t* box, int row);

    doc::document_t* document_ = nullptr;
    vertex_handle_t node_ = nullptr;
    gui::combo_slot_t first_box_;
    gui::bitmap_slot_t plate_active_picture_;
    gui::label_slot_t plate_active_label_;
    gui::combo_slot_t second_box_;
    gui::label_slot_t open_door_label_;
    gui::bitmap_slot_t open_door_picture_;
    gui::combo_slot_t open_door_box_;
    gui::checkbox_slot_t standby_box_;

private:
    void bind(gui::combo_slot_t& slot, gui::container_t& container, int row);
    void add_picture_row(gui::container_t& container, const std::wstring& caption, const std::wstring& picture);

    bool first_row_door_status_;
    int level_;
    bool gsm_lists_;
};

template <int IN, int OUT, int LEVEL, int FLAG>
class aspect_io_use_t : public aspect_plate_base_t, public io_use_fields_t, public AbstractStandByLidraClass {
public:
    class properties_t : public io_use_properties_t {
    public:
        properties_t() : io_use_properties_t(IN == 1, LEVEL, FLAG == 1) {}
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
                       panel_services().collect_linked_io_nodes, pool);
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
