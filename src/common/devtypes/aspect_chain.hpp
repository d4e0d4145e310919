#pragma once
// Aspect chains: entrance panel classes are a node base with a stack of aspect mix-ins on
// top. An aspect is a small class with persistent fields, their start values, a serialize
// step, a programming step and a property-page part.
//
//   node_inherit_t<A1, A2, ..., An, Node>
//     derives from node_inherit_t<A2, ..., An, Node> and then from A1;
//   node_inherit_t<Node> derives from the node base alone.
//
// So the node base is the innermost part and A1 the outermost. Writing or reading a chain
// walks from the innermost aspect out (An first, A1 last); each aspect stores its fields in
// its own order. The chain does not store the node base: the panel class writes that as a
// base object and calls the chain's serialize with its own class version, which the
// aspects receive (only the I/O-use aspect looks at it).
//
// Every level has a page class, node_inherit_t<...>::properties_t, made of the page class of
// the next inner level and the page part of its aspect; each step (add_controls, show,
// apply) runs the inner level first, so the aspects' rows follow the node base's rows from
// the innermost aspect out.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/serialization/nvp.hpp>

#include "core/nodes.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/aspect_base.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"


namespace plant {

// Whether a node of one of the device-type keys hangs below the vertex in the plant tree.
bool has_child_of_type(const plant_t& plant, vertex_handle_t vertex, std::initializer_list<const wchar_t*> keys);

// ---- ring and call times -------------------------------------------------------------------

class aspect_ring_call_times_t : public aspect_plate_base_t {
public:
    class properties_t {
    public:
        // "Conversation time (s)" and "Ring time (s)", only in a GSM plant or a single-plate
        // Tarn plant.
        void add_aspect_controls(gui::container_t& container, doc::document_t& document);
        void show_aspect(aspect_ring_call_times_t& aspect, node_physical_t& node, doc::document_t& document,
                         vertex_handle_t vertex);
        void apply_aspect(aspect_ring_call_times_t& aspect, node_physical_t& node, doc::document_t& document,
                          vertex_handle_t vertex);

        gui::label_slot_t call_time_label_;
        gui::edit_slot_t call_time_edit_;
        gui::label_slot_t ring_time_label_;
        gui::edit_slot_t ring_time_edit_;

    private:
        // The limits by plant: conversation 15-60 and ring 5-180 in a single-plate Tarn
        // plant, 15-600 and 5-90 in a GSM plant; "no-limit-conv" raises the conversation
        // maximum to 65535.
        template <class Direction>
        void transfer(Direction direction, aspect_ring_call_times_t& aspect, doc::document_t& document);
    };

    // Parameters 7 and 8 (the shared step).
    void program(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::make_nvp("ring_time_", ring_time_);
        ar & boost::serialization::make_nvp("call_time_", call_time_);
    }

    friend bool operator==(const aspect_ring_call_times_t& a, const aspect_ring_call_times_t& b)
    {
        return a.ring_time_ == b.ring_time_ && a.call_time_ == b.call_time_;
    }

    std::int32_t ring_time_ = 15;
    std::int32_t call_time_ = 60;
};

// ---- relays -----------------------------------------------------------------------------------

// The relays and inputs hung on the panel's numbered pads; no fields. EVENTS is the most
// events a relay of the panel may carry.
template <int EVENTS>
class aspect_relays_t : public aspect_plate_base_t {
public:
    using properties_t = properties_none_t;
    static constexpr int event_limit = EVENTS;

    // Parameters 24, 57 and 9 (the shared step).
    void program(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool)
    {
        program_relays(helper, vertex, pool, EVENTS);
    }

    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }

    friend bool operator==(const aspect_relays_t&, const aspect_relays_t&) { return true; }
};

// ---- LED colour ------------------------------------------------------------------------------

class aspect_led_color_t : public aspect_plate_base_t {
public:
    class properties_t {
    public:
        // "LED Color" (not for the Pavro panels) and "LED Intensity".
        void add_aspect_controls(gui::container_t& container, doc::document_t& document);
        void show_aspect(aspect_led_color_t& aspect, node_physical_t& node, doc::document_t& document,
                         vertex_handle_t vertex);
        void apply_aspect(aspect_led_color_t& aspect, node_physical_t& node, doc::document_t& document,
                          vertex_handle_t vertex);

        gui::label_slot_t color_label_;
        gui::combo_slot_t color_combo_;
        gui::combo_slot_t intensity_combo_;

    private:
        template <class Direction>
        void transfer(Direction direction, aspect_led_color_t& aspect, const node_physical_t& node);
    };

    // Parameter 80: (intensity << 1) | colour.
    void program(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::make_nvp("color_", color_);
        ar & boost::serialization::make_nvp("intensity_", intensity_);
    }

    friend bool operator==(const aspect_led_color_t& a, const aspect_led_color_t& b)
    {
        return a.color_ == b.color_ && a.intensity_ == b.intensity_;
    }

    std::uint32_t color_ = 1;
    std::uint32_t intensity_ = 2;
};

// ---- feedback tones --------------------------------------------------------------------------------

// The tones editor, shared by the page parts of the tone aspects. tunes_ is a bit mask where
// a set bit switches a feedback off: bits 0-3 the "Keyboard", "Busy", "Door open" and "Vocal
// message" tones, bits 4-5 the call ring mode (0 fully enabled, 2 single ring, 3 silent);
// the other bits are kept. The row mask given to add_controls offers the tone rows (bits
// 0-3), "Feedback type" (bit 3) and "Call ring" (bit 4). The vocal-module flag (a
// push-button module hangs on the panel) shows "Vocal message"; the feedback-type flag
// shows "Feedback type". While "Customize feedback tone use" is unchecked the offered rows
// are hidden, their boxes checked and the call ring "Fully enabled".
class plate_tones_properties_t {
public:
    static constexpr int tone_count = 4;
    // The call ring lists: every mode, or "Silent" and "Fully enabled" only.
    static const combo_entry_t full_call_rings[];
    static const combo_entry_t two_choice_call_rings[];
    static const combo_entry_t feedback_types[];

    plate_tones_properties_t(bool vocal_module, bool feedback_type);
    virtual ~plate_tones_properties_t() = default;

    void add_controls(gui::container_t& container, std::uint32_t row_mask);
    // The rows shown and reset for the state of "Customize feedback tone use" and the flags,
    // then the page laid out anew.
    void update_controls();
    // tunes_ and the controls; apply throws when "Call ring" or a shown "Feedback type" has
    // no selection.
    void transfer(doc::show_direction_t, std::uint32_t& tunes, const combo_entry_t* call_rings);
    void transfer(doc::apply_direction_t, std::uint32_t& tunes, const combo_entry_t* call_rings);
    // The flags from the panel at the vertex (the feedback-type flag from its key when
    // feedback_from_key, else kept; the vocal-module flag from a "plate-mod-bf" child),
    // then the editor's transfer.
    template <class Direction>
    void transfer_for_panel(Direction direction, std::uint32_t& tunes, const node_physical_t& node,
                            const doc::document_t& document, vertex_handle_t vertex, bool feedback_from_key,
                            const combo_entry_t* call_rings)
    {
        read_panel_flags(node, document, vertex, feedback_from_key);
        transfer(direction, tunes, call_rings);
    }

    bool vocal_module() const { return vocal_module_; }
    bool feedback_type() const { return feedback_type_; }
    std::uint32_t row_mask() const { return row_mask_; }
    // For pages that decide the offered rows themselves after add_controls (a panel whose
    // vocal messages are built in offers "Vocal message" without a push-button module): the
    // next transfer and update_controls follow them. Rows add_controls did not lay out stay
    // absent.
    void set_flags(bool vocal_module, bool feedback_type)
    {
        vocal_module_ = vocal_module;
        feedback_type_ = feedback_type;
    }
    void set_row_mask(std::uint32_t row_mask) { row_mask_ = row_mask; }

    gui::checkbox_slot_t customize_box_;
    gui::label_slot_t spacers_[tone_count];
    gui::checkbox_slot_t tone_boxes_[tone_count];
    gui::label_slot_t call_ring_label_;
    gui::combo_slot_t call_ring_combo_;
    gui::label_slot_t feedback_label_;
    gui::combo_slot_t feedback_combo_;

private:
    void read_panel_flags(const node_physical_t& node, const doc::document_t& document, vertex_handle_t vertex,
                          bool feedback_from_key);
    // Whether tone row n follows the customise box (in the mask; "Vocal message" with the
    // vocal-module flag).
    bool offered(int tone) const;

    bool vocal_module_;
    bool feedback_type_;
    std::uint32_t row_mask_ = 0;
    gui::container_t* container_ = nullptr;
    gui::widget_factory_t* window_ = nullptr;
};

// The bits of tunes_ under a mask as a number, lowest first, and back.
std::uint32_t get_tune_bits(std::uint32_t tunes, std::uint32_t mask);
void put_tune_bits(std::uint32_t& tunes, std::uint32_t mask, std::uint32_t value);

// The row masks of the panels' tone rows.
inline constexpr std::uint32_t gsm_tone_rows = 0x37;         // three tones, call ring
inline constexpr std::uint32_t tarn_tone_rows = 0x17;        // three tones, call ring
inline constexpr std::uint32_t zefra_tone_rows = 0x1F;       // four tones, feedback type, call ring
inline constexpr std::uint32_t audio_lite_tone_rows = 0x16;  // busy and door open, call ring

// Parameter 52: the low byte of the complement of tunes_.
void program_tunes(std::uint32_t tunes, net::prog_pool_t& pool);

class aspect_plate_modular_gsm_tones_t : public aspect_plate_base_t {
public:
    // The GSM panel's list of call rings has two choices; other panels have the full list.
    class properties_t : public plate_tones_properties_t {
    public:
        properties_t() : plate_tones_properties_t(false, true) {}
        void add_aspect_controls(gui::container_t& container, doc::document_t&)
        {
            add_controls(container, gsm_tone_rows);
        }
        template <class Direction>
        void transfer_aspect(Direction direction, aspect_plate_modular_gsm_tones_t& aspect, node_physical_t& node,
                             doc::document_t& document, vertex_handle_t vertex)
        {
            transfer_for_panel(direction, aspect.tunes_, node, document, vertex, true,
                               node.get_type_name() == L"plate-gsm" ? two_choice_call_rings : full_call_rings);
        }
        void show_aspect(aspect_plate_modular_gsm_tones_t& aspect, node_physical_t& node, doc::document_t& document,
                         vertex_handle_t vertex)
        {
            transfer_aspect(doc::show_direction_t{}, aspect, node, document, vertex);
        }
        void apply_aspect(aspect_plate_modular_gsm_tones_t& aspect, node_physical_t& node, doc::document_t& document,
                          vertex_handle_t vertex)
        {
            transfer_aspect(doc::apply_direction_t{}, aspect, node, document, vertex);
        }
    };

    void program(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t& pool) { program_tunes(tunes_, pool); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::make_nvp("tunes_", tunes_);
    }

    // The second word is not compared.
    friend bool operator==(const aspect_plate_modular_gsm_tones_t& a, const aspect_plate_modular_gsm_tones_t& b)
    {
        return a.tunes_ == b.tunes_;
    }

    std::uint32_t tunes_ = 0;
    // Set by the constructor and copied with the node; neither stored nor programmed.
    std::uint32_t tunes_extra_ = 63;
};

// ---- the chain ---------------------------------------------------------------------------------------

template <class... Parts>
class node_inherit_t;

// The terminal level: the node base alone.
template <class Node>
class node_inherit_t<Node> : public Node {
public:
    using node_base_t = Node;
    using properties_t = properties_of_t<Node>;

    node_inherit_t() = default;
    node_inherit_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
        : Node(std::move(name), type, std::move(identifier))
    {
    }
    node_inherit_t(const node_inherit_t& other) = default;

    // The node base is stored by the panel class, not by the chain.
    template <class Archive>
    void serialize_chain(Archive&, const unsigned int)
    {
    }
    void program_chain(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t&) {}
    bool chain_equal(const node_inherit_t&) const { return true; }
};

namespace details {
// A level whose aspect has no rows derives from a part of its own, so that two such levels
// of one chain do not share a base.
template <class Aspect, class Part>
struct aspect_part_t : Part {};
} // namespace details

template <class A1, class A2, class... Rest>
class node_inherit_t<A1, A2, Rest...> : public node_inherit_t<A2, Rest...>, public A1 {
public:
    using inner_t = node_inherit_t<A2, Rest...>;
    using aspect_t = A1;
    using aspect_part_t = details::aspect_part_t<A1, typename A1::properties_t>;

    node_inherit_t() = default;
    node_inherit_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
        : inner_t(std::move(name), type, std::move(identifier)), A1()
    {
    }
    node_inherit_t(const node_inherit_t& other) = default;

    class properties_t : public inner_t::properties_t, public aspect_part_t {
    public:
        using inner_t::properties_t::apply;
        using inner_t::properties_t::show;

        // The inner levels' refresh, then the aspect part's when it has one.
        void update_controls() override
        {
            inner_t::properties_t::update_controls();
            if constexpr (requires(aspect_part_t& part) { part.update_controls(); })
                aspect_part_t::update_controls();
        }

        void add_controls(gui::container_t& container, doc::document_t& document) override
        {
            inner_t::properties_t::add_controls(container, document);
            aspect_part_t::add_aspect_controls(container, document);
        }
        void show(node_inherit_t& node, doc::document_t& document, vertex_handle_t vertex)
        {
            inner_t::properties_t::show(node, document, vertex);
            aspect_part_t::show_aspect(static_cast<A1&>(node), node, document, vertex);
        }
        void apply(node_inherit_t& copy, doc::document_t& document, vertex_handle_t vertex)
        {
            inner_t::properties_t::apply(copy, document, vertex);
            aspect_part_t::apply_aspect(static_cast<A1&>(copy), copy, document, vertex);
        }
    };

    // The inner levels first, then this level's aspect.
    template <class Archive>
    void serialize_chain(Archive& ar, const unsigned int version)
    {
        inner_t::serialize_chain(ar, version);
        A1::serialize(ar, version);
    }
    // This level's aspect first, then the inner levels (the outermost aspect programs first).
    void program_chain(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool)
    {
        A1::program(helper, vertex, pool);
        inner_t::program_chain(helper, vertex, pool);
    }
    // Every aspect's fields equal.
    bool chain_equal(const node_inherit_t& other) const
    {
        return static_cast<const A1&>(*this) == static_cast<const A1&>(other) && inner_t::chain_equal(other);
    }
};

// Adds cloning to a chain: Panel is the concrete class (copy-constructible from itself).
template <class Panel, class Chain>
class node_clonable_t : public Chain {
public:
    using Chain::Chain;
    node_clonable_t() = default;
    node_clonable_t(const node_clonable_t& other) = default;

    vertex_data_t* clone() const override { return new Panel(static_cast<const Panel&>(*this)); }
};

} // namespace plant
