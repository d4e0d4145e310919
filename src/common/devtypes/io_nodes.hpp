#pragma once
// The input and output nodes of a plant: digital, keypad-code and badge inputs, relays with
// a plant-wide number, numbered relays of modules, the relay events that switch a relay,
// and the Plim-bus modules (jw16e input module, TSN08 relay module, Gresk3 I/O module).
//
// Inputs and relays share one number space (input_ and address_). Every class stores its
// base part first, then its own items; the stored order of some items differs from the
// member order (see each serialize function).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/version.hpp>

#include "core/commands.hpp"
#include "core/nodes.hpp"

namespace net {
class prog_pool_t;
} // namespace net

namespace plant {

// One relay rule: when the event `kind` happens at `value` (an address, a number, or the
// first address of a block), switch the relay. `range` is all ones for a single value, or
// all ones shifted left by the bit count of the block.
struct aux_entry_t {
    std::uint8_t kind = 0;
    std::uint32_t value = 0;
    std::uint32_t range = 0xFFFFFFFFu;

    // Counts towards a relay's entries but is not sent.
    bool empty() const { return value == 0 && range == 0xFFFFFFFFu; }
    friend bool operator==(const aux_entry_t& a, const aux_entry_t& b)
    {
        return a.kind == b.kind && a.value == b.value && a.range == b.range;
    }
};
using aux_entry_list_t = std::vector<aux_entry_t>;

// The first value past the entry (value - range, unsigned): value + 1 for a single value.
inline std::uint32_t aux_entry_end(const aux_entry_t& entry) { return entry.value - entry.range; }
// a holds every value of b (compared unsigned).
inline bool aux_entry_contains(const aux_entry_t& a, const aux_entry_t& b)
{
    return a.value <= b.value && aux_entry_end(b) <= aux_entry_end(a);
}
// Merges the entry into the list: the first entry of the same kind that holds it or that it
// holds decides (the entry is dropped, or that entry widens to it); without such an entry it
// is appended.
void merge_aux_entry(aux_entry_list_t& list, const aux_entry_t& entry);

// ---- inputs ------------------------------------------------------------------------------

class node_input_t : public node_named_t {
public:
    node_input_t() = default;
    // Named "Input" (translated), a blank and the text; a node of type "rfid-input" is
    // named by the text alone.
    node_input_t(const std::wstring& text, doc::device_type_info_t* type);
    node_input_t(const node_input_t& other) = default;
    ~node_input_t() override;

    vertex_data_t* clone() const override;
    // Gives the input the lowest free number of the plant when it has none or its number
    // is taken (one undoable step).
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;

    // The number under which the input is programmed: input_ when it is published or
    // linked to an input event's pad (category 28), else 0.
    std::uint32_t get_number(const plant_t& plant, vertex_handle_t vertex) const;
    // Store a value; return the previous one.
    std::uint32_t set_input(std::uint32_t input);
    std::uint32_t set_publish(std::uint32_t publish);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // input_ is not compared.
    friend bool operator==(const node_input_t& a, const node_input_t& b);

    // Feedback mode towards gateways: 0 none, 1 ON when closed, 2 ON when open, 4 notify only.
    std::uint32_t publish_ = 0;
    // The input's number; 0 while it has none.
    std::uint32_t input_ = 0;
};

// An access input with a keypad code (or, in the subclass, a badge number held as cipher text).
class node_input_code_t : public node_input_t {
public:
    node_input_code_t() = default;
    node_input_code_t(const std::wstring& text, doc::device_type_info_t* type);
    node_input_code_t(const node_input_code_t& other) = default;
    ~node_input_code_t() override;

    vertex_data_t* clone() const override;
    // The type's icon, marked "U" while code_ is empty.
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    // Stores the text in code_; returns the previous code. get_identifier stays empty.
    std::wstring set_identifier(std::wstring identifier) override;
    // Kind bits of the access entry: 4 keypad code.
    virtual std::uint32_t access_kind() const;

    std::wstring get_code() const { return code_; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_input_code_t& a, const node_input_code_t& b);

    std::wstring code_;
};

class node_input_rfid_t : public node_input_code_t {
public:
    node_input_rfid_t() = default;
    node_input_rfid_t(const std::wstring& text, doc::device_type_info_t* type);
    node_input_rfid_t(const node_input_rfid_t& other) = default;
    ~node_input_rfid_t() override;

    vertex_data_t* clone() const override;
    // 12: a badge.
    std::uint32_t access_kind() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// ---- relays ------------------------------------------------------------------------------

class node_relay_t : public node_named_t {
public:
    node_relay_t() = default;
    // Named "Relay" (translated), a blank and the text.
    node_relay_t(const std::wstring& text, doc::device_type_info_t* type);
    node_relay_t(const node_relay_t& other) = default;
    ~node_relay_t() override;

    vertex_data_t* clone() const override;
    // As the inputs: the lowest free number of the shared number space.
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;

    // Stores the number; returns the previous one.
    std::uint32_t set_address(std::uint32_t address);

    // Clears the mark of a relay read from a record without a number; true when it was set.
    bool take_loaded_without_number()
    {
        return std::exchange(loaded_without_number_, false);
    }

    // Appends value 26 (time_, 32-bit), the marker 0x4019 and one value 25 per non-empty
    // entry of the relay events on the relay's event pad (category 27), in attachment order.
    // More than `max_entries` entries in all (empty ones counted) raise the document error
    // "Too many events connected to relay" with the relay's name, before the entries of the
    // event that passed the limit are appended. A relay without its event pad breaks an
    // invariant (assertion).
    bool add_event_values(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool,
                          std::size_t max_entries) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_relay_t& a, const node_relay_t& b);

    // Activation time code: 0 toggle, else seconds (codes 133 to 136: 2 min 30 s to 4 min).
    std::uint32_t time_ = 1;
    // The relay's number, shared with the inputs' numbers; 0 while it has none.
    std::uint32_t address_ = 0;
    // Feedback mode towards gateways: 0 none, 1 ON when NO, 2 OFF when NO.
    std::uint32_t publish_ = 0;

private:
    // Read from a record that stores no number (class version 2): the number is the read's
    // count, and may collide with another input's or relay's (see settle_loaded_relays).
    bool loaded_without_number_ = false;
};

// The lowest number that no input or relay of the plant other than `self` uses; 0 is never
// free. When every bit of the used words is taken, the first number past them.
std::uint32_t find_free_io_number(const plant_t& plant, vertex_handle_t self);
// The same answer through the document's index of the numbers in use, which follows the
// plant's edits during the running change (a walk of the whole plant only at its first
// question); the numbering of new inputs and relays asks this one.
std::uint32_t find_free_io_number(doc::document_t& document, vertex_handle_t self);

// After a plant was read: each relay read from a record that stores no number keeps the
// number the read gave it (1, 2, ... in the order read) unless another input or relay holds
// it; then it takes the lowest free number through an undoable update. Returns how many
// relays were renumbered.
std::size_t settle_loaded_relays(doc::document_t& document);

// A relay of a module (or a panel output, whose number_ is its role code).
class node_relay2_t : public node_named_t {
public:
    node_relay2_t() = default;
    node_relay2_t(const std::wstring& text, doc::device_type_info_t* type, std::uint32_t number = 0);
    node_relay2_t(const node_relay2_t& other) = default;
    ~node_relay2_t() override;

    vertex_data_t* clone() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_relay2_t& a, const node_relay2_t& b);

    std::uint32_t time_ = 1;
    std::uint32_t number_ = 0;
};

// ---- relay events ------------------------------------------------------------------------

// The source of relay rules; its event pad (category 28) holds the event's target.
class node_relay_event_t : public node_named_t {
public:
    node_relay_event_t() = default;
    node_relay_event_t(const std::wstring& text, doc::device_type_info_t* type, std::uint32_t code);
    node_relay_event_t(const node_relay_event_t& other) = default;
    ~node_relay_event_t() override;

    // Appends the event's rules.
    virtual void collect_aux_entries(const plant_t& plant, vertex_handle_t vertex, aux_entry_list_t& list) const = 0;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_relay_event_t& a, const node_relay_event_t& b);

    // The event code.
    std::uint32_t type_ = 0;
};

// The rule builder of aux events (and door events of code 33): the entries of the event's
// source (the first named node on its event pad). Until the I/O rules install their own,
// the source's own bus address is the one entry.
using gresk_rule_builder_t =
    std::function<void(const plant_t& plant, vertex_handle_t event, std::uint32_t code, aux_entry_list_t& list)>;
// Installs a builder (empty restores the built-in one); returns the previous.
gresk_rule_builder_t set_gresk_rule_builder(gresk_rule_builder_t builder);
void dump_gresk_rules(const plant_t& plant, vertex_handle_t event, std::uint32_t code, aux_entry_list_t& list);

// Codes 1 to 15 and 48 to 96.
class node_relay_event_aux_t : public node_relay_event_t {
public:
    using node_relay_event_t::node_relay_event_t;
    node_relay_event_aux_t() = default;
    node_relay_event_aux_t(const node_relay_event_aux_t& other) = default;
    ~node_relay_event_aux_t() override;
    vertex_data_t* clone() const override;
    void collect_aux_entries(const plant_t& plant, vertex_handle_t vertex, aux_entry_list_t& list) const override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// Codes 32, 33, 35, 36.
class node_relay_event_door_t : public node_relay_event_t {
public:
    using node_relay_event_t::node_relay_event_t;
    node_relay_event_door_t() = default;
    node_relay_event_door_t(const node_relay_event_door_t& other) = default;
    ~node_relay_event_door_t() override;
    vertex_data_t* clone() const override;
    void collect_aux_entries(const plant_t& plant, vertex_handle_t vertex, aux_entry_list_t& list) const override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// Code 34.
class node_relay_event_input_t : public node_relay_event_t {
public:
    using node_relay_event_t::node_relay_event_t;
    node_relay_event_input_t() = default;
    node_relay_event_input_t(const node_relay_event_input_t& other) = default;
    ~node_relay_event_input_t() override;
    vertex_data_t* clone() const override;
    void collect_aux_entries(const plant_t& plant, vertex_handle_t vertex, aux_entry_list_t& list) const override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// Codes 17 to 26.
class node_relay_event_intercom_t : public node_relay_event_t {
public:
    using node_relay_event_t::node_relay_event_t;
    node_relay_event_intercom_t() = default;
    node_relay_event_intercom_t(const node_relay_event_intercom_t& other) = default;
    ~node_relay_event_intercom_t() override;
    vertex_data_t* clone() const override;
    void collect_aux_entries(const plant_t& plant, vertex_handle_t vertex, aux_entry_list_t& list) const override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// ---- Plim-bus modules --------------------------------------------------------------------

class node_module_jw16e_t : public node_addressable_t {
public:
    node_module_jw16e_t() = default;
    node_module_jw16e_t(std::wstring name, doc::device_type_info_t* type);
    node_module_jw16e_t(const node_module_jw16e_t& other) = default;
    ~node_module_jw16e_t() override;

    std::wstring get_identifier() const override;
    // The type's icon, marked "U" while identifier_ is empty.
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    vertex_data_t* clone() const override;
    // On a TSN08 module's pad (category 58): the TSN08's address plus the number of modules
    // attached to that pad before this one (one undoable step). Elsewhere nothing changes.
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;
    // Stores the text in identifier_; returns the previous one.
    std::wstring set_identifier(std::wstring identifier) override;
    // True when the module has no linked plate: only then does it give its own call entry.
    bool has_address_info(const plant_t& plant, vertex_handle_t vertex) const override;
    // {bus address, kind 3, name, low byte of aux_}.
    node_value_text_t get_address_info(const plant_t& plant, vertex_handle_t vertex) const override;
    // The linked plate's address, else the module's own.
    std::uint32_t get_bus_address(const plant_t& plant, vertex_handle_t vertex) const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_module_jw16e_t& a, const node_module_jw16e_t& b);

    // A decimal number from 0 to 16777215.
    std::wstring identifier_;
    // The aux event that goes with a door opening at the module (0 none, 1 to 15, 48 to 81).
    std::uint32_t aux_ = 0;
};

class node_module_tsn08_t : public node_physical_t {
public:
    node_module_tsn08_t() = default;
    node_module_tsn08_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_module_tsn08_t(const node_module_tsn08_t& other) = default;
    ~node_module_tsn08_t() override;

    vertex_data_t* clone() const override;
    // Four consecutive bus addresses, taken by the jw16e modules hung on it.
    int address_count() const override;
    // Sends the module's name and its jw16e modules' values (io_module_programs.hpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

class node_gresk3plim_t : public node_physical_t {
public:
    node_gresk3plim_t() = default;
    node_gresk3plim_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_gresk3plim_t(const node_gresk3plim_t& other) = default;
    ~node_gresk3plim_t() override;

    vertex_data_t* clone() const override;
    // Sends the module's name, relays and relay events; the read-back reads its settings
    // without storing them (io_module_programs.hpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    bool after_programming(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// The plate a jw16e module is linked to: the owner of the first pad of category 59 the module
// is attached to, when that owner is addressable; else null.
vertex_handle_t find_linked_plate(const plant_t& plant, vertex_handle_t vertex);

// Makes sure the classes above are registered under their export keys.
void register_io_node_export_keys();

} // namespace plant

namespace doc {

// An input or relay may have been replaced by a node of another class since the command
// was made: the command then exchanges nothing.
template <>
struct value_update_tolerates_other_data<plant::node_input_t> : std::true_type {};
template <>
struct value_update_tolerates_other_data<plant::node_relay_t> : std::true_type {};

// The number or feedback mode of the input at the vertex (node_input_t::set_input,
// set_publish), or the number of the relay (node_relay_t::set_address), changed through the
// setter as one undoable command of the document; undo and redo exchange the two values.
using input_value_setter_t = command_value_update_t<plant::node_input_t, std::uint32_t>::setter_t;
using relay_value_setter_t = command_value_update_t<plant::node_relay_t, std::uint32_t>::setter_t;
void update_input_value(document_t& document, vertex_handle_t vertex, input_value_setter_t setter,
                        std::uint32_t value);
void update_relay_value(document_t& document, vertex_handle_t vertex, relay_value_setter_t setter,
                        std::uint32_t value);

} // namespace doc

BOOST_SERIALIZATION_ASSUME_ABSTRACT(plant::node_relay_event_t)

LZ_EXPORT_KEY(plant::node_input_t, "node_input_t")
LZ_EXPORT_KEY(plant::node_input_code_t, "node_input_code_t")
LZ_EXPORT_KEY(plant::node_input_rfid_t, "node_input_rfid_t")
LZ_EXPORT_KEY(plant::node_relay_t, "node_relay_t")
LZ_EXPORT_KEY(plant::node_relay2_t, "node_relay2_t")
LZ_EXPORT_KEY(plant::node_relay_event_aux_t, "node_relay_event_aux_t")
LZ_EXPORT_KEY(plant::node_relay_event_door_t, "node_relay_event_door_t")
LZ_EXPORT_KEY(plant::node_relay_event_input_t, "node_relay_event_input_t")
LZ_EXPORT_KEY(plant::node_relay_event_intercom_t, "node_relay_event_intercom_t")
LZ_EXPORT_KEY(plant::node_module_jw16e_t, "node_module_jw16e_t")
LZ_EXPORT_KEY(plant::node_module_tsn08_t, "node_module_tsn08_t")
LZ_EXPORT_KEY(plant::node_gresk3plim_t, "node_gresk3plim_t")

BOOST_CLASS_VERSION(plant::node_input_t, 1)
BOOST_CLASS_VERSION(plant::node_input_code_t, 0)
BOOST_CLASS_VERSION(plant::node_input_rfid_t, 0)
BOOST_CLASS_VERSION(plant::node_relay_t, 3)
BOOST_CLASS_VERSION(plant::node_relay2_t, 1)
BOOST_CLASS_VERSION(plant::node_relay_event_t, 0)
BOOST_CLASS_VERSION(plant::node_relay_event_aux_t, 0)
BOOST_CLASS_VERSION(plant::node_relay_event_door_t, 0)
BOOST_CLASS_VERSION(plant::node_relay_event_input_t, 0)
BOOST_CLASS_VERSION(plant::node_relay_event_intercom_t, 0)
BOOST_CLASS_VERSION(plant::node_module_jw16e_t, 0)
BOOST_CLASS_VERSION(plant::node_module_tsn08_t, 0)
BOOST_CLASS_VERSION(plant::node_gresk3plim_t, 0)
