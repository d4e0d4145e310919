#include "panels/panel_modules.hpp"

#include <algorithm>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/export_implement.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_gorra_module_t)
LZ_EXPORT_IMPLEMENT(plant::node_fastel_module_t)
LZ_EXPORT_IMPLEMENT(plant::node_tradesman_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_panel_module_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

// ---- Gorra module ----------------------------------------------------------------------------

node_gorra_module_t::node_gorra_module_t() = default;
node_gorra_module_t::node_gorra_module_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
}
node_gorra_module_t::node_gorra_module_t(const node_gorra_module_t& other) = default;
node_gorra_module_t::~node_gorra_module_t() = default;

vertex_data_t* node_gorra_module_t::clone() const { return new node_gorra_module_t(*this); }

template <class Archive>
void node_gorra_module_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_gorra_module_t", version, panel_module_version);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
}

// ---- Fastel module ---------------------------------------------------------------------------

namespace {

constexpr std::uint16_t fastel_language_id = 74;
constexpr std::uint16_t fastel_message_line_id = 75;
constexpr std::uint16_t tradesman_window_id = 66;

} // namespace

node_fastel_module_t::node_fastel_module_t() = default;
node_fastel_module_t::node_fastel_module_t(std::wstring name, doc::device_type_info_t* type)
    : node_gorra_module_t(std::move(name), type)
{
}
node_fastel_module_t::node_fastel_module_t(const node_fastel_module_t& other) = default;
node_fastel_module_t::~node_fastel_module_t() = default;

vertex_data_t* node_fastel_module_t::clone() const { return new node_fastel_module_t(*this); }

std::vector<std::wstring> node_fastel_module_t::message_lines() const
{
    std::vector<std::wstring> lines;
    if (message_.empty())
        return lines;
    std::wstring::size_type start = 0;
    for (;;) {
        const std::wstring::size_type end = message_.find(L'\n', start);
        lines.push_back(message_.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool operator==(const node_fastel_module_t& a, const node_fastel_module_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) &&
           a.language_ == b.language_ && a.message_ == b.message_;
}

template <class Archive>
void node_fastel_module_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_fastel_module_t", version, panel_module_version);
    ar & make_nvp("node_gorra_module_t", base_object<node_gorra_module_t>(*this));
    ar & make_nvp("language_", language_);
    ar & make_nvp("message_", message_);
}

node_fastel_module_t* find_panel_fastel_module(const plant_t& plant, vertex_handle_t panel,
                                               vertex_handle_t* module_vertex)
{
    category_mask_t combo;
    combo.set(module_combo_e);
    const vertex_list_t children = get_child_nodes(plant, panel, combo);
    if (children.empty())
        return nullptr;
    auto* module = dynamic_cast<node_fastel_module_t*>(&plant.data(children.front()));
    if (module && module_vertex)
        *module_vertex = children.front();
    return module;
}

// ---- tradesman window ------------------------------------------------------------------------

node_tradesman_t::node_tradesman_t() : node_tradesman_t(std::wstring(), nullptr) {}

node_tradesman_t::node_tradesman_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
    std::fill(std::begin(start_time_), std::end(start_time_), default_time);
    std::fill(std::begin(end_time_), std::end(end_time_), default_time);
}

node_tradesman_t::node_tradesman_t(const node_tradesman_t& other) = default;
node_tradesman_t::~node_tradesman_t() = default;

vertex_data_t* node_tradesman_t::clone() const { return new node_tradesman_t(*this); }

bool operator==(const node_tradesman_t& a, const node_tradesman_t& b)
{
    if (!(static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b)))
        return false;
    for (int day = 0; day < node_tradesman_t::day_count; ++day) {
        if (a.is_open(day) != b.is_open(day))
            return false;
        if (a.is_open(day) && (a.start_time_[day] != b.start_time_[day] || a.end_time_[day] != b.end_time_[day]))
            return false;
    }
    return true;
}

template <class Archive>
void node_tradesman_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_tradesman_t", version, panel_module_version);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("start_time_", start_time_);
    ar & make_nvp("end_time_", end_time_);
}

void node_fastel_module_t::add_plim_values(net::prog_pool_t& pool) const
{
    pool.push_back(net::make_prog_value_u8(fastel_language_id, static_cast<std::uint8_t>(language_)));
    const std::vector<std::wstring> lines = message_lines();
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].empty())
            continue;
        net::packet_t bytes;
        bytes << net::u8_t(static_cast<std::uint8_t>(lines.size())) << net::u8_t(static_cast<std::uint8_t>(index));
        bytes.append_bytes(to_utf8(lines[index]));
        bytes << net::u8_t(0);
        pool.push_back(net::prog_value_t(fastel_message_line_id, bytes));
    }
}

std::size_t count_text_lines(const node_fastel_module_t& module) { return module.message_lines().size(); }

net::bytes5_t node_tradesman_t::encode_window(int day) const
{
    const std::int32_t start = start_time_[day] / 60;
    const std::int32_t end = end_time_[day] / 60;
    return net::bytes5_t{static_cast<std::uint8_t>(1u << day), static_cast<std::uint8_t>(start / 60),
                         static_cast<std::uint8_t>(start % 60), static_cast<std::uint8_t>(end / 60),
                         static_cast<std::uint8_t>(end % 60)};
}

void node_tradesman_t::add_week_values(net::prog_pool_t& pool) const
{
    net::bytes5_t group = encode_window(0);
    for (int day = 1; day < day_count; ++day) {
        if (start_time_[day] == start_time_[day - 1] && end_time_[day] == end_time_[day - 1]) {
            group[0] = static_cast<std::uint8_t>(group[0] | (1u << day));
            continue;
        }
        pool.push_back(net::make_prog_value_5bytes(tradesman_window_id, group));
        group = encode_window(day);
    }
    pool.push_back(net::make_prog_value_5bytes(tradesman_window_id, group));
}

} // namespace plant
