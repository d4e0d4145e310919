#pragma once
// The small nodes beside the entrance panels: the Gorra module, the Fastel module (message
// and language) and the tradesman time window.
//
// Stored records (version 0 each): node_gorra_module_t "node_named_t";
// node_fastel_module_t "node_gorra_module_t", "language_", "message_"; node_tradesman_t
// "node_named_t", "start_time_", "end_time_" (each "count" 7 and seven "item"; a count
// above 7 fails the load).
#include <cstdint>
#include <string>
#include <vector>

#include <boost/serialization/version.hpp>

#include "core/export_key.hpp"
#include "core/nodes.hpp"
#include "panels/panel_utils.hpp"

namespace net {
class tarn_programming_data_t;
} // namespace net

namespace plant {

class node_gorra_module_t : public node_named_t {
public:
    class properties_t;

    node_gorra_module_t();
    node_gorra_module_t(std::wstring name, doc::device_type_info_t* type);
    node_gorra_module_t(const node_gorra_module_t& other);
    ~node_gorra_module_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

class node_fastel_module_t : public node_gorra_module_t {
public:
    class properties_t;

    node_fastel_module_t();
    node_fastel_module_t(std::wstring name, doc::device_type_info_t* type);
    node_fastel_module_t(const node_fastel_module_t& other);
    ~node_fastel_module_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    // The module's values in programming order: language_, then each line of message_.
    std::vector<std::wstring> message_lines() const;
    // The module's settings as Tarn job words on the panel itself: (language_, 75); then
    // for each line of message_ that is not empty, (line count * 256 + line index, 76) and
    // the line's UTF-8 text as code-77 words (a blank added to an even length, then its
    // NUL, two bytes a word).
    void add_tarn_words(net::tarn_programming_data_t& job) const;

    // The module's values for a Plim-family panel: 74 with the low byte of language_, then
    // per non-empty line of message_ one 75 {line count, line index, the line in UTF-8, 0}.
    // Count and index take every line, empty ones included.
    void add_plim_values(net::prog_pool_t& pool) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_fastel_module_t& a, const node_fastel_module_t& b);

    std::int32_t language_ = 9;  // English
    std::wstring message_;       // lines separated by "\n"
};

class node_tradesman_t : public node_named_t {
public:
    class properties_t;
    static constexpr int day_count = 7;
    static constexpr std::int32_t default_time = 28800;  // 08:00

    node_tradesman_t();
    node_tradesman_t(std::wstring name, doc::device_type_info_t* type);
    node_tradesman_t(const node_tradesman_t& other);
    ~node_tradesman_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    // Whether day d (0 Monday) has an open window (start before end).
    bool is_open(int day) const { return start_time_[day] < end_time_[day]; }

    // Day d's window as a panel takes it: day mask (bit d), start hour, start minute, end
    // hour, end minute.
    net::bytes5_t encode_window(int day) const;
    // The week as values 66: consecutive days whose stored start and end equal those of the
    // day before join the group of that day (their bits ORed into its mask).
    void add_week_values(net::prog_pool_t& pool) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The named part; per day the same open state, and equal times on open days.
    friend bool operator==(const node_tradesman_t& a, const node_tradesman_t& b);

    // Seconds since midnight, Monday first.
    std::int32_t start_time_[day_count];
    std::int32_t end_time_[day_count];
};

inline constexpr unsigned panel_module_version = 0;

// The Fastel module of a panel: the node on the first of the panel's children attached
// through a pad of category 60 when it is a Fastel module; null otherwise (a later child of
// that category is never looked at).
// The number of lines of the module's message (every piece between "\n", empty ones included;
// none for an empty message).
std::size_t count_text_lines(const node_fastel_module_t& module);

node_fastel_module_t* find_panel_fastel_module(const plant_t& plant, vertex_handle_t panel,
                                               vertex_handle_t* module_vertex = nullptr);

void register_panel_module_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_gorra_module_t, "node_gorra_module_t")
LZ_EXPORT_KEY(plant::node_fastel_module_t, "node_fastel_module_t")
LZ_EXPORT_KEY(plant::node_tradesman_t, "node_tradesman_t")
BOOST_CLASS_VERSION(plant::node_gorra_module_t, 0)
BOOST_CLASS_VERSION(plant::node_fastel_module_t, 0)
BOOST_CLASS_VERSION(plant::node_tradesman_t, 0)
