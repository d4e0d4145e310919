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
#include <string>
#include <type_traits>
#include <vector>

#include <boost/serialization/nvp.hpp>

#include "core/nodes.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/aspect_base.hpp"
#include "devtypes/aspect_io_use.hpp"


namespace plant {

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
        bool gsm_plant_ = false;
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

// The page part of the tone aspects: "Customize feedback tone use", up to four tone boxes
// (a set bit of tunes_ switches the tone off), "Call ring" (bits 4 and 5) and "Feedback
// type" (bit 3). tone_flags offers rows: bits 0-3 the tone boxes, bit 4 "Call ring", bit 3
// "Feedback type". The first flag offers "Vocal message", the second "Feedback type".
class plate_tones_properties_t {
public:
    plate_tones_properties_t(bool first_flag, bool second_flag, std::uint32_t tone_flags, bool gsm_ring_list);

    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    // Sets the flags from the panel, then the widgets from tunes.
    void show_tunes(std::uint32_t tunes, node_physical_t& node, doc::document_t& document, vertex_handle_t vertex);
    // The widgets into tunes; bits of tones not offered keep their values.
    void apply_tunes(std::uint32_t& tunes);
    // The rows shown for the state of "Customize feedback tone use", then a new layout.
    void update_visibility();

    static constexpr int tone_count = 4;
    bool first_flag_;
    bool second_flag_;
    std::uint32_t tone_flags_;
    bool gsm_ring_list_;
    gui::checkbox_slot_t customize_box_;
    gui::label_slot_t spacers_[tone_count];
    gui::checkbox_slot_t tone_boxes_[tone_count];
    gui::label_slot_t call_ring_label_;
    gui::combo_slot_t call_ring_combo_;
    gui::label_slot_t feedback_label_;
    gui::combo_slot_t feedback_combo_;
    gui::container_t* container_ = nullptr;
    gui::widget_factory_t* window_ = nullptr;
};

// Parameter 52: the low byte of the complement of tunes_.
void program_tunes(std::uint32_t tunes, net::prog_pool_t& pool);

class aspect_plate_modular_gsm_tones_t : public aspect_plate_base_t {
public:
    class properties_t : public plate_tones_properties_t {
    public:
        properties_t() : plate_tones_properties_t(false, true, 55, true) {}
        void show_aspect(aspect_plate_modular_gsm_tones_t& aspect, node_physical_t& node, doc::document_t& document,
                         vertex_handle_t vertex)
        {
            show_tunes(aspect.tunes_, node, document, vertex);
        }
        void apply_aspect(aspect_plate_modular_gsm_tones_t& aspect, node_physical_t&, doc::document_t&,
                          vertex_handle_t)
        {
            apply_tunes(aspect.tunes_);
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
