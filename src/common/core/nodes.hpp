#pragma once
// The contents of plant graph vertices: nodes (devices and logical elements) and pads
// (typed connection points owned by a node).
//
// Class tree: vertex_data_t -> node_t -> node_named_t -> node_addressable_t ->
// node_physical_t -> node_plate_t, and vertex_data_t -> pad_t -> pad_numbered_t,
// pad_plate_key_t, pad_address_t, pad_value_t<T> (core/pad_value.hpp).
//
// The virtual operations are declared in the order of their slots; device classes
// derive from these bases and override them. Every class has one serialize function
// for reading and writing (defined in nodes_serialize.cpp for the wide XML and text
// archives); it refuses a stored class version newer than its own.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/serialization/version.hpp>

#include "core/archive_traits.hpp"
#include "core/categories.hpp"
#include "core/node_services.hpp"
#include "core/visitor.hpp"

namespace doc {
class device_type_info_t;
class document_t;
class property_page_t;
class template_page_t;
} // namespace doc

namespace gui {
class widget_factory_t;
} // namespace gui

namespace net {
class programming_helper_t;
class protocol_t;
} // namespace net

namespace plant {

class plant_t;
// A vertex of the plant graph: a stable pointer-sized handle; null means no vertex.
using vertex_handle_t = void*;

// What a vertex holds.
enum vertex_type_e : int { node_e = 0, pad_e = 1 };

// The call entry of an entrance panel (operation get_address_info).
struct node_value_text_t {
    std::uint32_t address = 0;  // bus address
    std::uint8_t flags = 0;     // call features of the panel
    std::wstring name;
    std::uint8_t value = 0;     // get_panel_value
};

// ---- vertex data ---------------------------------------------------------------------

class vertex_data_t : private boost::noncopyable, public stdext::visitable_base_t<void> {
public:
    vertex_data_t() = default;
    ~vertex_data_t() override;

    // slot 1: accept (stdext::visitable_base_t), does nothing here.
    // slot 2: node_e or pad_e.
    virtual int type() const;
    // slot 3: a pad's category; 0 for nodes.
    virtual category_t category() const;
    // slot 4: the pad categories this vertex may be hung on.
    virtual category_mask_t attach_categories() const;
    // slot 5: how many vertices may be attached to a pad.
    virtual std::uint32_t degree() const;
    // slot 6
    virtual std::wstring get_name() const;
    // slot 7: icon file name.
    virtual std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const;
    // slot 8
    virtual std::wstring get_identifier() const;
    // slot 9
    virtual doc::device_type_info_t* get_device_type_info() const;
    // slot 10: a new copy owned by the caller, or null.
    virtual vertex_data_t* clone() const;
    // slot 11: a type-erased value the vertex offers for an attribute id; empty here.
    virtual void get_attribute(std::any& value, int attribute, const doc::document_t* document) const;
    // slot 12: returns this vertex data.
    virtual vertex_data_t* add_attach_category(category_t category);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// ---- nodes ---------------------------------------------------------------------------

class node_t : public vertex_data_t {
public:
    node_t() = default;

    category_mask_t attach_categories() const override;
    // The translation of "Unnamed".
    std::wstring get_name() const override;
    vertex_data_t* add_attach_category(category_t category) override;

    // slot 13: a page the caller owns, or null.
    virtual doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent);
    // slot 14: a page the caller owns, or null.
    virtual doc::template_page_t* create_template_dialog(gui::widget_factory_t& parent);
    // slot 15: appends the node's device-menu entries.
    virtual void fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                                   vertex_handle_t vertex);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The pad categories on which this node may be hung.
    category_mask_t mask_;

protected:
    node_t(const node_t& other) : vertex_data_t(), mask_(other.mask_) {}
};

class node_addressable_t;

// The label set-up of a node: label (bytes of the labels file) -> vertex id.
using label_association_t = std::map<std::string, std::uint32_t>;

namespace details {

// Converts the label associations of a plant's nodes while the plant is written or read
// (one scope around the plant's record, on the thread that runs the archive). Writing, an
// id becomes a pointer to that vertex's node (ids of no addressable node are left out);
// reading, resolve_loaded turns each pointer read into the id of the vertex holding that
// node, drops entries that name no node of the plant and frees stray objects no vertex
// owns. Outside a scope a node's record is written with no entries and entries read are
// dropped.
class label_archive_scope_t {
public:
    explicit label_archive_scope_t(const plant_t& plant);
    ~label_archive_scope_t();
    label_archive_scope_t(const label_archive_scope_t&) = delete;
    label_archive_scope_t& operator=(const label_archive_scope_t&) = delete;

    // After the plant's vertices and ids are read.
    void resolve_loaded();

    // For node records: the stored form of `node`'s association; what a record read holds.
    static std::map<std::string, node_addressable_t*> stored_form(const node_named_t& node);
    static void note_loaded(node_named_t& node, std::map<std::string, node_addressable_t*> stored);

private:
    struct pending_t {
        node_named_t* node;
        std::map<std::string, node_addressable_t*> stored;
    };
    const plant_t& plant_;
    label_archive_scope_t* previous_;
    std::vector<pending_t> pending_;
};

} // namespace details

class node_named_t : public node_t {
public:
    // The loader's constructor: empty name, no device type.
    node_named_t();
    node_named_t(std::wstring name, doc::device_type_info_t* type);
    node_named_t(const node_named_t& other);

    void accept(stdext::visitor_base_t& visitor) override;
    std::wstring get_name() const override;
    // The icon of the device type.
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    // Looked up by type_name_ (or "unknown") on first use and kept.
    doc::device_type_info_t* get_device_type_info() const override;
    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    doc::template_page_t* create_template_dialog(gui::widget_factory_t& parent) override;
    void fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                           vertex_handle_t vertex) override;

    // slot 16: exchanges the name; returns the previous one.
    virtual std::wstring set_name(std::wstring name);
    // slot 17: the device-type key.
    virtual std::wstring get_type_name() const;
    // slot 18: set_identifier with an empty text.
    virtual void clear_identifier();
    // slot 19: stores nothing here and returns the given text.
    virtual std::wstring set_identifier(std::wstring identifier);
    // slot 20: called once the node is in the document's plant.
    virtual void on_inserted(doc::document_t& document, vertex_handle_t vertex);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // Equal name, template and label fields (the type key is not compared).
    friend bool operator==(const node_named_t& a, const node_named_t& b);

    std::int32_t template_ = -1;
    // Label -> vertex id of the associated addressable node of the same plant. Ids keep
    // their node through page applies (which replace the node object), undo, redo and
    // reload; an id no vertex of the plant has is no entry. The stored record holds tracked
    // pointers to the plant's nodes: the plant's archive converts them (label_archive_scope_t).
    label_association_t label_node_association_;
    std::wstring file_template_;
    std::wstring template_name;
    std::wstring name_;
    std::wstring type_name_;
    std::map<std::string, std::string> label_file_as_json_;

protected:
    mutable doc::device_type_info_t* type_info_ = nullptr;
};

class node_addressable_t : public node_named_t {
public:
    node_addressable_t() = default;
    node_addressable_t(std::wstring name, doc::device_type_info_t* type);
    node_addressable_t(const node_addressable_t& other) = default;

    void accept(stdext::visitor_base_t& visitor) override;
    vertex_data_t* clone() const override;

    // slot 21
    virtual void set_address(std::uint32_t address);
    // slot 22
    virtual std::uint32_t get_address() const;
    // slot 23
    virtual int address_count() const;
    // slot 24
    virtual std::wstring get_address_text() const;
    // slot 25: the SIP account user name derived from the address.
    virtual std::wstring format_address() const;
    // slot 26: whether get_address_info gives a record.
    virtual bool has_address_info(const plant_t& plant, vertex_handle_t vertex) const;
    // slot 27
    virtual node_value_text_t get_address_info(const plant_t& plant, vertex_handle_t vertex) const;
    // slot 28
    virtual std::uint32_t get_bus_address(const plant_t& plant, vertex_handle_t vertex) const;

    // The answer of slot 26 under its other name: true for entrance panels.
    bool check_address(const plant_t& plant, vertex_handle_t vertex) const { return has_address_info(plant, vertex); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::uint32_t address_ = 0;
};

class node_physical_t : public node_addressable_t {
public:
    node_physical_t() = default;
    node_physical_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_physical_t(const node_physical_t& other) = default;

    void accept(stdext::visitor_base_t& visitor) override;
    // The type's icon with the marker "U" (no identifier, not a GSM panel) or "E" (edited).
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    std::wstring get_identifier() const override;
    vertex_data_t* clone() const override;
    void fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                           vertex_handle_t vertex) override;
    std::wstring set_identifier(std::wstring identifier) override;

    // slot 29: the protocol stack that reaches the device, or null.
    virtual std::shared_ptr<net::protocol_t> get_programming_protocol(const plant_t& plant,
                                                                      vertex_handle_t vertex) const;
    // slot 30
    virtual bool can_program(const doc::document_t* document, vertex_handle_t vertex) const;
    // slot 31: sends the node's configuration through the helper.
    virtual bool program(net::programming_helper_t& helper, vertex_handle_t vertex);
    // slot 32: reads the device's settings back into the node.
    virtual bool after_programming(net::programming_helper_t& helper, vertex_handle_t vertex);
    // slot 33
    virtual bool run_session_sequence(net::programming_helper_t& helper);
    // The cameras on the device's camera inputs; 0 here.
    virtual int camera_input_count(const plant_t& plant, vertex_handle_t vertex) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The named test plus equal address and identifier (edited_ and extra_text_ are not
    // compared).
    friend bool operator==(const node_physical_t& a, const node_physical_t& b);

    // A copy of identifier_ (no virtual call).
    std::wstring copy_identifier() const { return identifier_; }

    std::wstring identifier_;
    // The device has changes not yet programmed into it.
    bool edited_ = true;
    // Working text of the device code: copied with the node, neither compared nor saved.
    std::wstring extra_text_;
};

class node_plate_t : public node_physical_t {
public:
    node_plate_t() = default;
    node_plate_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_plate_t(const node_plate_t& other) = default;

    vertex_data_t* clone() const override;
    void fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                           vertex_handle_t vertex) override;
    bool has_address_info(const plant_t& plant, vertex_handle_t vertex) const override;
    node_value_text_t get_address_info(const plant_t& plant, vertex_handle_t vertex) const override;

    // slot 34: the value carried last in the call entry.
    virtual std::uint8_t get_panel_value() const;
    // slot 35: true for panels that take no SIP call.
    virtual bool lacks_sip_call() const;
    // slot 36
    virtual std::wstring get_panel_text() const;

    // Slots 34 to 36 under their other names: the panel's aux setting, whether it is a
    // panel without SIP call (the Tarn panel), the panel's extra text.
    std::int32_t get_aux() const { return get_panel_value(); }
    bool is_tarn_plate() const { return lacks_sip_call(); }
    std::wstring plate_extra_text() const { return get_panel_text(); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The physical test plus equal intercom flag and door-open time.
    friend bool operator==(const node_plate_t& a, const node_plate_t& b);

    std::int32_t door_open_time_ = 2;
    bool intercom_enabled_ = false;
};

// ---- pads ------------------------------------------------------------------------------

class pad_t : public vertex_data_t {
public:
    pad_t() = default;
    pad_t(category_t category, std::uint32_t degree) : category_(category), degree_(degree) {}

    int type() const override;
    category_t category() const override;
    std::uint32_t degree() const override;
    // Caption of the pad-display table; empty for other categories.
    std::wstring get_name() const override;
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    vertex_data_t* clone() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    category_t category_ = none_e;
    std::uint32_t degree_ = 0;
};

class pad_numbered_t : public pad_t {
public:
    pad_numbered_t() = default;
    pad_numbered_t(category_t category, std::uint32_t degree, std::uint32_t number)
        : pad_t(category, degree), number_(number)
    {
    }

    vertex_data_t* clone() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::uint32_t number_ = 0;
};

// One call key of a plate keyboard (category user_key_e).
class pad_plate_key_t : public pad_t {
public:
    // Key types 11 to 14 are the keys of a virtual (display) keyboard; every other
    // type is a push button.
    enum type_e : std::int32_t { first_virtual_key_e = 11, last_virtual_key_e = 14 };

    pad_plate_key_t() : pad_t(user_key_e, 0) {}
    pad_plate_key_t(std::uint32_t number, type_e type, std::uint32_t degree);

    vertex_data_t* clone() const override;

    bool is_virtual_key() const { return type_ >= first_virtual_key_e && type_ <= last_virtual_key_e; }
    std::uint32_t get_number() const { return number_; }
    type_e get_type() const { return type_; }
    // Exchanges the key type; returns the previous one.
    type_e set_type(type_e type);
    // The same exchange under the name the value-update commands use.
    type_e exchange_type(type_e type) { return set_type(type); }
    // A copy of the label of a push-button key.
    std::wstring get_key_button_label() const { return key_button_label_; }
    std::uint32_t get_address() const { return address_; }
    // The layout text and layout type of a virtual-keyboard key.
    std::wstring get_layout_config() const { return layout_config_; }
    std::int32_t get_layout_type() const { return layout_type_; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::uint32_t number_ = 0;
    type_e type_ = type_e(0);
    std::wstring layout_config_;
    std::int32_t layout_type_ = 0;
    std::uint32_t address_ = 0;
    std::int32_t search_group_level_ = 0;
    std::wstring homepage_message_;
    std::wstring key_button_label_;
    std::int32_t key_button_func_ = 0;
};

// An address pad (category address_alloc_e): an aligned block of
// 2^(bits_per_level_ + bits_per_block_) bus addresses split into 2^bits_per_level_ units of
// 2^bits_per_block_ addresses each. The nodes and the smaller address pads hung on it take
// whole units. The pad's address category is the category of its start_.
class pad_address_t : public pad_t {
public:
    // The address categories of the 24-bit bus address space (core/address_ranges.hpp), in
    // table order; addr_range_last_e ends per-category tables.
    enum range_e : unsigned {
        tarn_range_e = 0,
        porters_range_e,
        porters_group_range_e,
        ip_unit_range_e,
        ip_receivers_range_e,
        ip_devices_range_e,
        generic_sip_range_e,
        sip_ata_range_e,
        sip_gw_range_e,
        sip_gw_ext_range_e,
        server_range_e,
        app_range_e,
        gw_master_ice_range_e,
        plate_ip_range_e,
        addr_range_last_e
    };

    pad_address_t() : pad_t(address_alloc_e, 0) {}
    // Starts at the first address of the category; level 0.
    pad_address_t(std::uint32_t bits_per_block, std::uint32_t bits_per_level, unsigned address_category);
    pad_address_t(const pad_address_t& other);

    void accept(stdext::visitor_base_t& visitor) override;
    // A copy of the shape that has lost its place: start_ goes back to the first address
    // of its category and level_ to 0, so that the next allocation places it again.
    vertex_data_t* clone() const override;

    // 2^bits_per_block_ (shifts taken modulo 32).
    std::uint32_t unit_size() const { return std::uint32_t(1) << (bits_per_block_ & 31); }
    // 2^(bits_per_level_ + bits_per_block_) (shifts taken modulo 32).
    std::uint32_t block_size() const { return std::uint32_t(1) << ((bits_per_level_ + bits_per_block_) & 31); }
    // The address category of start_ (addr_range_last_e when none holds it).
    unsigned address_category() const;
    // address >= start_ and start_ + block size >= address + count.
    bool contains(std::uint32_t address, std::uint32_t count) const;
    // The block is exactly its whole category.
    bool fills_category() const;
    // Takes the value and returns the previous start, except that a pad that fills its
    // category and does not start at 0 keeps its start (which is returned). The setter of
    // the undoable start command: calling it again with the result restores the start.
    std::uint32_t set_start(std::uint32_t value);
    // A new pad of twice the units (twice the block and the degree), the same unit size and
    // level, starting again at the first address of the category of this pad's start.
    boost::shared_ptr<pad_address_t> promote() const;
    // Marks in a fresh unit bitmap (anything with mark(first unit, count)) the units that
    // are never handed out: address 0 of a pad at 0 with single-address or 64 Ki units,
    // and, for 64 Ki units in the Tarn category, the units that cover 0xD00000 to
    // 0xFFFFFF, where addresses no longer belong to that category.
    template <class Bitmap>
    void reserve_fixed_units(Bitmap& bitmap, std::uint32_t block_size) const
    {
        if (start_ == 0 && (bits_per_block_ == 0 || bits_per_block_ == 16))
            bitmap.mark(0, 1);
        if (bits_per_block_ == 16 && start_ < tarn_end_address) {
            const std::uint32_t first = (tarn_end_address - start_) >> 16;
            const std::uint32_t end = (space_end_address - start_) >> 16;
            bitmap.mark(first, end - first);
        }
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // End of the Tarn category and of the 24-bit space.
    static constexpr std::uint32_t tarn_end_address = 0xD00000;
    static constexpr std::uint32_t space_end_address = 0x1000000;

    std::uint32_t start_ = 0;
    std::uint32_t bits_per_level_ = 0;
    std::uint32_t bits_per_block_ = 0;
    // Depth in the pad hierarchy of its category (1 for a pad without parent pad, 0 while
    // unknown); working data of the allocation, not stored.
    std::int32_t level_ = 0;
};

// ---- the GSM entrance panel record --------------------------------------------------------
// The items the GSM panel node writes after its "node_plate_t" base record, in order
// (the panel's aspects write theirs inside the node's record).
struct node_gsm_items_t {
    std::int32_t ring_time_ = 0;
    std::int32_t call_time_ = 0;
    std::int32_t door_status_ = 0;
    std::int32_t plate_active_ = 0;
    std::int32_t open_door_ = 0;  // stored from class version 7 only
    bool standby_ = false;        // stored from class version 8 only
    std::uint32_t color_ = 0;
    std::uint32_t intensity_ = 0;
    std::uint32_t tunes_ = 0;
    std::uint32_t aux_time_ = 0;
    std::uint32_t volume_ = 0;
    std::uint32_t volume_mic_ = 0;
    std::int32_t language_ = 0;         // from version 1
    std::wstring forward_sms_num_;      // from version 2
};
inline constexpr unsigned node_gsm_class_version = 2;

// Reads or writes the GSM panel's own items at the panel's stored class `version`
// (after the caller has written its "node_plate_t" base record).
template <class Archive>
void serialize_node_gsm_items(Archive& ar, node_gsm_items_t& items, const unsigned int version);


// ---- helpers of the device framework ------------------------------------------------------

// The name of a node image with a state marker ("U" unassigned, "E" edited): the marker,
// "-" and the base name, as the views register their composite images.
std::wstring make_marked_icon_name(const std::wstring& base, const wchar_t* marker);

// node_services().call_keys_of_linked_plates for the user vertex (true when none is
// installed).
bool assign_call_keys_of_linked_plates(doc::document_t& document, vertex_handle_t user);

// "Unassigned" (translated) for 0; otherwise the bytes 2, 1 and 0 of the address in
// decimal joined by "." ("1.2.3"); bits 24-31 are ignored.
std::wstring format_address(std::uint32_t address);

// The bits of the value's low byte at the positions set in the mask's low byte, packed from
// bit 7 down: gather_masked_bits(0xA6, 0xC2) selects bits 7, 6 and 1 and gives 0b101 = 5.
std::uint32_t gather_masked_bits(std::uint32_t value, std::uint32_t mask);

// The plant-wide short-code size of the root node (node_root_t::size_); 0 when the plant
// has no root or its root is of another class.
std::uint32_t get_root_address(const plant_t& plant);

// Steps over a vertex's incident edges of one colour whose far vertex's data matches a
// class; colour 1 chooses 0 from a pad (the vertices attached to it) and 2 from a node
// (its own pads). The edges are taken when the iterator is made.
class child_iterator_base_t {
public:
    using match_t = bool (*)(vertex_data_t& data);

    // One incident edge: its far vertex, colour and extra value.
    struct edge_t {
        vertex_handle_t target;
        std::int32_t color;
        std::int32_t extra;
    };

    child_iterator_base_t(const plant_t& plant, vertex_handle_t vertex, std::int32_t color, match_t match);

    // From the current edge on, stops at the first edge of the iterator's colour whose
    // target matches; true when the end is reached.
    bool skip();
    // At the end nothing happens; otherwise the next edge, then skip().
    void increment();
    // increment() only while the iterator is active and not at its end.
    void guarded_increment();
    bool at_end() const { return current_ >= edges_.size(); }
    // The target vertex of the current edge; null at the end.
    vertex_handle_t target() const;
    // The current edge; only when not at the end.
    const edge_t& edge() const { return edges_[current_]; }
    std::int32_t color() const { return color_; }

    // Cleared by callers that stop following this iterator (see guarded_increment).
    bool active_ = true;

protected:
    vertex_data_t* target_data() const;

private:
    const plant_t* plant_;
    std::int32_t color_;
    match_t match_;
    std::vector<edge_t> edges_;
    std::size_t current_ = 0;
};

template <class T>
class child_iterator_t : public child_iterator_base_t {
public:
    child_iterator_t(const plant_t& plant, vertex_handle_t vertex, std::int32_t color = 1)
        : child_iterator_base_t(plant, vertex, color, &matches)
    {
        skip();
    }

    child_iterator_t& operator++()
    {
        increment();
        return *this;
    }
    // The target's data as a T; null at the end.
    T* typed_target() const { return dynamic_cast<T*>(target_data()); }
    // The same: the current neighbour as a T, null at the end.
    T* operator*() const { return typed_target(); }

    static bool matches(vertex_data_t& data) { return dynamic_cast<T*>(&data) != nullptr; }
};

// What is attached to a node's pads of one category: `included_` the vertices joined by
// colour-0 edges, `excluded_` those joined by colour-1 edges (both ordered by vertex), and a
// stack of link states for walks below the node.
class pad_number_map_t {
public:
    pad_number_map_t(const plant_t& plant, vertex_handle_t node, category_t category);
    ~pad_number_map_t();
    pad_number_map_t(const pad_number_map_t&) = delete;
    pad_number_map_t& operator=(const pad_number_map_t&) = delete;

    // Entering a vertex on a walk: the state on top of the stack (false when empty) becomes
    // false when the vertex is excluded, then true when it is included; it is pushed and
    // returned.
    bool push_state(vertex_handle_t vertex);
    // Leaving it: pops the top state.
    void pop_state();
    bool enter(vertex_handle_t vertex) { return push_state(vertex); }
    void leave() { pop_state(); }

    std::vector<std::uint32_t> bits_;
    std::set<vertex_handle_t> included_;
    std::set<vertex_handle_t> excluded_;
    std::vector<bool> states_;
};

} // namespace plant

BOOST_CLASS_VERSION(plant::node_named_t, 1)
BOOST_CLASS_VERSION(plant::node_plate_t, 2)
BOOST_CLASS_VERSION(plant::pad_plate_key_t, 4)
