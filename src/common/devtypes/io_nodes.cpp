#include "core/export_implement.hpp"

#include "devtypes/io_nodes.hpp"

#include <bit>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "base/assert.hpp"
#include "core/archive_errors.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/plant_watch.hpp"
#include "core/view.hpp"
#include "devtypes/prog_value.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_input_t)
LZ_EXPORT_IMPLEMENT(plant::node_input_code_t)
LZ_EXPORT_IMPLEMENT(plant::node_input_rfid_t)
LZ_EXPORT_IMPLEMENT(plant::node_relay_t)
LZ_EXPORT_IMPLEMENT(plant::node_relay2_t)
LZ_EXPORT_IMPLEMENT(plant::node_relay_event_aux_t)
LZ_EXPORT_IMPLEMENT(plant::node_relay_event_door_t)
LZ_EXPORT_IMPLEMENT(plant::node_relay_event_input_t)
LZ_EXPORT_IMPLEMENT(plant::node_relay_event_intercom_t)
LZ_EXPORT_IMPLEMENT(plant::node_module_jw16e_t)
LZ_EXPORT_IMPLEMENT(plant::node_module_tsn08_t)
LZ_EXPORT_IMPLEMENT(plant::node_gresk3plim_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_io_node_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

namespace {

constexpr std::uint16_t relay_time_id = 26;
constexpr std::uint16_t relay_event_id = 25;
constexpr std::uint16_t clear_relay_events_id = 0x4019;

bool is_named(const node_named_t& a, const node_named_t& b) { return a == b; }

// The vertex attached first (colour 0) to the node's own pad of that category, whose data
// is a T; null when there is none.
template <class T>
vertex_handle_t first_attached(const plant_t& plant, vertex_handle_t node, category_t category)
{
    const vertex_handle_t pad = plant.find_pad(node, category);
    if (!pad)
        return nullptr;
    typed_neighbour_iterator_t<T> it(plant, pad, attach_color_e);
    return it.at_end() ? nullptr : it.vertex();
}

// Whether one of the vertex's edges other than its ownership edges leads to a pad of that
// category.
bool is_linked_to_category(const plant_t& plant, vertex_handle_t vertex, category_t category)
{
    auto [it, end] = plant.incident_edges(vertex);
    for (; it != end; ++it) {
        if (plant.edge_color(*it) == own_pad_color_e)
            continue;
        const vertex_data_t& far = plant.data(plant.far_end(*it));
        if (far.type() == pad_e && far.category() == category)
            return true;
    }
    return false;
}

// The numbers used by the inputs and relays of the plant other than `self`, with 0.
bit_set_t used_io_numbers(const plant_t& plant, vertex_handle_t self)
{
    bit_set_t used;
    used.set(0);
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (vertex == self)
            return;
        const vertex_data_t& data = plant.data(vertex);
        if (auto* input = dynamic_cast<const node_input_t*>(&data))
            used.set(input->input_);
        else if (auto* relay = dynamic_cast<const node_relay_t*>(&data))
            used.set(relay->address_);
    });
    return used;
}

// The number an input or relay holds; false for other data.
bool io_number_of(const vertex_data_t& data, std::uint32_t& number)
{
    if (auto* input = dynamic_cast<const node_input_t*>(&data)) {
        number = input->input_;
        return true;
    }
    if (auto* relay = dynamic_cast<const node_relay_t*>(&data)) {
        number = relay->address_;
        return true;
    }
    return false;
}

// The numbers of the plant's inputs and relays with the ids of the nodes that hold them, kept
// for the running change: made from the whole plant at the first question, then brought up to
// date from the plant's watch, so that numbering each input or relay of a paste or of an
// allocation's connect pass costs what changed since the one before, not the plant's size.
// The held numbers are also kept as maximal runs [first, end), 0 always held, so that the
// lowest free number is the end of the run that starts at 0.
struct io_number_index_t {
    std::shared_ptr<plant_watch_t> watch = std::make_shared<plant_watch_t>();
    std::unordered_map<std::uint32_t, std::uint32_t> numbers;  // vertex id -> its number
    std::unordered_map<std::uint32_t, std::uint32_t> holders;  // number -> how many hold it
    std::map<std::uint64_t, std::uint64_t> runs{{0, 1}};

    void enter(const plant_t& plant, vertex_handle_t vertex)
    {
        std::uint32_t number = 0;
        if (!io_number_of(plant.data(vertex), number))
            return;
        numbers[plant.get_vertex_id(vertex)] = number;
        if (holders[number]++ == 0 && number != 0)
            take(number);
    }
    void forget(std::uint32_t id)
    {
        const auto pos = numbers.find(id);
        if (pos == numbers.end())
            return;
        const std::uint32_t number = pos->second;
        numbers.erase(pos);
        const auto held = holders.find(number);
        if (held == holders.end() || --held->second != 0)
            return;
        holders.erase(held);
        if (number != 0)
            release(number);
    }
    // A number no node held before joins the runs (merging with its neighbours).
    void take(std::uint64_t number)
    {
        auto next = runs.upper_bound(number);
        const std::uint64_t end = next != runs.end() && next->first == number + 1 ? next->second : number + 1;
        if (end != number + 1)
            next = runs.erase(next);
        auto previous = std::prev(next);  // the run starting at 0 always comes first
        if (previous->second == number)
            previous->second = end;
        else
            runs.emplace_hint(next, number, end);
    }
    // A number the last node holding it gave up leaves its run (splitting it).
    void release(std::uint64_t number)
    {
        auto run = std::prev(runs.upper_bound(number));
        const std::uint64_t end = run->second;
        if (run->first == number)
            runs.erase(run);
        else
            run->second = number;
        if (end != number + 1)
            runs.emplace(number + 1, end);
    }
    std::uint32_t held_by_others(std::uint32_t self, std::uint32_t number) const
    {
        const auto held = holders.find(number);
        std::uint32_t count = held == holders.end() ? 0 : held->second;
        if (const auto own = numbers.find(self); own != numbers.end() && own->second == number)
            --count;
        return count;
    }
    bool is_taken(std::uint32_t self, std::uint32_t number) const
    {
        return number == 0 || held_by_others(self, number) != 0;
    }
    std::uint32_t lowest_free(std::uint32_t self) const
    {
        const std::uint32_t first = static_cast<std::uint32_t>(runs.begin()->second);
        // The node's own number is free for it when no other node holds it.
        if (const auto own = numbers.find(self);
            own != numbers.end() && own->second != 0 && own->second < first && held_by_others(self, own->second) == 0)
            return own->second;
        return first;
    }
};

const wchar_t io_number_index_key[] = L"io-number-index";

// The document's running index, brought up to date; null for a plant whose vertices share
// ids (a damaged plant, which the index cannot follow by id).
io_number_index_t* io_numbers(doc::document_t& document)
{
    plant_t& plant = document.plant_;
    if (plant.id_index().size() != plant.num_vertices())
        return nullptr;
    const auto index = doc::kept_plant_index<io_number_index_t>(document, io_number_index_key);
    return index.get();
}

bool is_io_number_taken(doc::document_t& document, vertex_handle_t self, std::uint32_t number)
{
    if (io_number_index_t* index = io_numbers(document))
        return index->is_taken(document.plant_.get_vertex_id(self), number);
    return used_io_numbers(document.plant_, self).test(number);
}

// Keeps the node's number when it is set and no other input or relay uses it; otherwise the
// node takes the lowest free number through one undoable value update. True when it changed.
bool number_on_insertion(doc::document_t& document, vertex_handle_t vertex, std::uint32_t current,
                         std::uint32_t (node_input_t::*setter)(std::uint32_t))
{
    if (current != 0 && !is_io_number_taken(document, vertex, current))
        return false;
    doc::update_input_value(document, vertex, setter, find_free_io_number(document, vertex));
    return true;
}

bool number_on_insertion(doc::document_t& document, vertex_handle_t vertex, std::uint32_t current,
                         std::uint32_t (node_relay_t::*setter)(std::uint32_t))
{
    if (current != 0 && !is_io_number_taken(document, vertex, current))
        return false;
    doc::update_relay_value(document, vertex, setter, find_free_io_number(document, vertex));
    return true;
}

} // namespace

void merge_aux_entry(aux_entry_list_t& list, const aux_entry_t& entry)
{
    for (aux_entry_t& held : list) {
        if (held.kind != entry.kind)
            continue;
        if (aux_entry_contains(held, entry))
            return;
        if (aux_entry_contains(entry, held)) {
            held.value = entry.value;
            held.range = entry.range;
            return;
        }
    }
    list.push_back(entry);
}

std::uint32_t find_free_io_number(const plant_t& plant, vertex_handle_t self)
{
    const bit_set_t used = used_io_numbers(plant, self);
    const std::vector<std::uint32_t>& words = used.words();
    for (std::size_t word = 0; word < words.size(); ++word)
        if (words[word] != 0xFFFFFFFFu)
            return static_cast<std::uint32_t>(word * 32 + std::countr_one(words[word]));
    return static_cast<std::uint32_t>(words.size() * 32);
}

std::uint32_t find_free_io_number(doc::document_t& document, vertex_handle_t self)
{
    if (io_number_index_t* index = io_numbers(document))
        return index->lowest_free(document.plant_.get_vertex_id(self));
    return find_free_io_number(document.plant_, self);
}

// ---- inputs --------------------------------------------------------------------------------

node_input_t::node_input_t(const std::wstring& text, doc::device_type_info_t* type)
    : node_named_t(translate_string(L"Input") + L" " + text, type)
{
    if (type && type->get_type_key() == L"rfid-input")
        set_name(text);
}

node_input_t::~node_input_t() = default;
vertex_data_t* node_input_t::clone() const { return new node_input_t(*this); }

void node_input_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    number_on_insertion(document, vertex, input_, &node_input_t::set_input);
}

std::uint32_t node_input_t::get_number(const plant_t& plant, vertex_handle_t vertex) const
{
    if (publish_ != 0 || is_linked_to_category(plant, vertex, plimevent_target_e))
        return input_;
    return 0;
}

std::uint32_t node_input_t::set_input(std::uint32_t input)
{
    std::swap(input_, input);
    return input;
}

std::uint32_t node_input_t::set_publish(std::uint32_t publish)
{
    std::swap(publish_, publish);
    return publish;
}

bool operator==(const node_input_t& a, const node_input_t& b)
{
    return is_named(a, b) && a.publish_ == b.publish_;
}

template <class Archive>
void node_input_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_input_t", version, 1);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("input_", input_);
    if (version >= 1)
        ar & make_nvp("publish_", publish_);
}

node_input_code_t::node_input_code_t(const std::wstring& text, doc::device_type_info_t* type)
    : node_input_t(text, type)
{
}

node_input_code_t::~node_input_code_t() = default;
vertex_data_t* node_input_code_t::clone() const { return new node_input_code_t(*this); }

std::wstring node_input_code_t::get_icon(const plant_t* plant, vertex_handle_t vertex) const
{
    std::wstring icon = node_named_t::get_icon(plant, vertex);
    return code_.empty() ? make_marked_icon_name(icon, L"U") : icon;
}

std::wstring node_input_code_t::set_identifier(std::wstring identifier)
{
    std::swap(code_, identifier);
    return identifier;
}

std::uint32_t node_input_code_t::access_kind() const { return 4; }

bool operator==(const node_input_code_t& a, const node_input_code_t& b)
{
    return static_cast<const node_input_t&>(a) == static_cast<const node_input_t&>(b) && a.code_ == b.code_;
}

template <class Archive>
void node_input_code_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_input_code_t", version, 0);
    ar & make_nvp("node_input_t", base_object<node_input_t>(*this));
    ar & make_nvp("code_", code_);
}

node_input_rfid_t::node_input_rfid_t(const std::wstring& text, doc::device_type_info_t* type)
    : node_input_code_t(text, type)
{
}

node_input_rfid_t::~node_input_rfid_t() = default;
vertex_data_t* node_input_rfid_t::clone() const { return new node_input_rfid_t(*this); }
std::uint32_t node_input_rfid_t::access_kind() const { return 12; }

template <class Archive>
void node_input_rfid_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_input_rfid_t", version, 0);
    ar & make_nvp("node_input_code_t", base_object<node_input_code_t>(*this));
}

// ---- relays --------------------------------------------------------------------------------

namespace {

// The numbers given to relays read from version-2 records, which store none: one count per
// archive (so per file read), kept by the archive itself.
struct old_relay_numbers_t {
    std::uint32_t next = 1;
};
const int old_relay_numbers_key = 0;

} // namespace

std::size_t settle_loaded_relays(doc::document_t& document)
{
    std::vector<vertex_handle_t> marked;
    for_each_vertex(document.plant_, [&](vertex_handle_t vertex) {
        if (auto* relay = dynamic_cast<node_relay_t*>(&document.plant_.data(vertex)))
            if (relay->take_loaded_without_number())
                marked.push_back(vertex);
    });
    std::size_t changed = 0;
    for (vertex_handle_t vertex : marked) {
        const auto& relay = dynamic_cast<const node_relay_t&>(document.plant_.data(vertex));
        if (number_on_insertion(document, vertex, relay.address_, &node_relay_t::set_address))
            ++changed;
    }
    return changed;
}

node_relay_t::node_relay_t(const std::wstring& text, doc::device_type_info_t* type)
    : node_named_t(translate_string(L"Relay") + L" " + text, type)
{
}

node_relay_t::~node_relay_t() = default;
vertex_data_t* node_relay_t::clone() const { return new node_relay_t(*this); }

std::uint32_t node_relay_t::set_address(std::uint32_t address)
{
    std::swap(address_, address);
    return address;
}

void node_relay_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    number_on_insertion(document, vertex, address_, &node_relay_t::set_address);
}

bool node_relay_t::add_event_values(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool,
                                    std::size_t max_entries) const
{
    const vertex_handle_t pad = plant.find_pad(vertex, plimevent_e);
    LZ_ASSERT(pad != nullptr);
    pool.push_back(net::make_prog_value_u32(relay_time_id, time_));
    pool.push_back(net::prog_value_t(clear_relay_events_id));
    std::size_t total = 0;
    for (typed_neighbour_iterator_t<node_relay_event_t> it(plant, pad, attach_color_e); !it.at_end(); ++it) {
        aux_entry_list_t entries;
        it->collect_aux_entries(plant, it.vertex(), entries);
        total += entries.size();
        if (total > max_entries)
            doc::throw_document_exception(translate_string(L"Too many events connected to relay") + L" " + name_);
        for (const aux_entry_t& entry : entries) {
            if (entry.empty())
                continue;
            net::packet_ostream_t bytes;
            bytes << net::u8_t(entry.kind) << net::le32_t(entry.value) << net::le32_t(entry.range);
            pool.push_back(net::prog_value_t(relay_event_id, bytes));
        }
    }
    return true;
}

bool operator==(const node_relay_t& a, const node_relay_t& b)
{
    return is_named(a, b) && a.publish_ == b.publish_ && a.address_ == b.address_ && a.time_ == b.time_;
}

template <class Archive>
void node_relay_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_relay_t", version, 3);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("time_", time_);
    if (version < 2)
        doc::throw_document_exception(translate_string(L"Cannot load Gresk3 data."));
    if (version == 2) {
        // These records carry no number: the relay takes the next of the run.
        if constexpr (Archive::is_loading::value) {
            publish_ = 0;
            auto& numbers = ar.template get_helper<old_relay_numbers_t>(
                const_cast<int*>(&old_relay_numbers_key));
            address_ = numbers.next++;
            loaded_without_number_ = true;
        }
        return;
    }
    ar & make_nvp("publish_", publish_);
    ar & make_nvp("address_", address_);
}

node_relay2_t::node_relay2_t(const std::wstring& text, doc::device_type_info_t* type, std::uint32_t number)
    : node_named_t(text, type), number_(number)
{
}

node_relay2_t::~node_relay2_t() = default;
vertex_data_t* node_relay2_t::clone() const { return new node_relay2_t(*this); }

bool operator==(const node_relay2_t& a, const node_relay2_t& b)
{
    return is_named(a, b) && a.number_ == b.number_ && a.time_ == b.time_;
}

template <class Archive>
void node_relay2_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_relay2_t", version, 1);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("number_", number_);
    if (version >= 1)
        ar & make_nvp("time_", time_);
}

// ---- relay events --------------------------------------------------------------------------

node_relay_event_t::node_relay_event_t(const std::wstring& text, doc::device_type_info_t* type, std::uint32_t code)
    : node_named_t(text, type), type_(code)
{
}

node_relay_event_t::~node_relay_event_t() = default;

bool operator==(const node_relay_event_t& a, const node_relay_event_t& b)
{
    return is_named(a, b) && a.type_ == b.type_;
}

template <class Archive>
void node_relay_event_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_relay_event_t", version, 0);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("type_", type_);
}

namespace {

// The source's own entry: {code, its bus address, single}.
void add_source_entry(const plant_t& plant, vertex_handle_t event, std::uint32_t code, aux_entry_list_t& list)
{
    const vertex_handle_t source = first_attached<node_named_t>(plant, event, plimevent_target_e);
    if (!source)
        return;
    auto* addressable = dynamic_cast<const node_addressable_t*>(&plant.data(source));
    if (!addressable)
        return;
    const std::uint32_t address = addressable->get_bus_address(plant, source);
    list.push_back({static_cast<std::uint8_t>(code), address, 0xFFFFFFFFu});
    debug_line_t line;
    line.put_string(L"Rule: -0x");
    line.put_uint(address, 16, 6);
    line.put_string(L"  Device:");
    line.put_string(addressable->get_name().c_str());
}

std::mutex& rule_builder_mutex()
{
    static std::mutex mutex;
    return mutex;
}

gresk_rule_builder_t& installed_rule_builder()
{
    static gresk_rule_builder_t builder;
    return builder;
}

} // namespace

gresk_rule_builder_t set_gresk_rule_builder(gresk_rule_builder_t builder)
{
    std::lock_guard lock(rule_builder_mutex());
    std::swap(installed_rule_builder(), builder);
    return builder;
}

void dump_gresk_rules(const plant_t& plant, vertex_handle_t event, std::uint32_t code, aux_entry_list_t& list)
{
    gresk_rule_builder_t builder;
    {
        std::lock_guard lock(rule_builder_mutex());
        builder = installed_rule_builder();
    }
    if (builder)
        builder(plant, event, code, list);
    else
        add_source_entry(plant, event, code, list);
}

node_relay_event_aux_t::~node_relay_event_aux_t() = default;
vertex_data_t* node_relay_event_aux_t::clone() const { return new node_relay_event_aux_t(*this); }

void node_relay_event_aux_t::collect_aux_entries(const plant_t& plant, vertex_handle_t vertex,
                                                 aux_entry_list_t& list) const
{
    dump_gresk_rules(plant, vertex, type_, list);
}

node_relay_event_door_t::~node_relay_event_door_t() = default;
vertex_data_t* node_relay_event_door_t::clone() const { return new node_relay_event_door_t(*this); }

void node_relay_event_door_t::collect_aux_entries(const plant_t& plant, vertex_handle_t vertex,
                                                  aux_entry_list_t& list) const
{
    if (type_ == 33) {
        dump_gresk_rules(plant, vertex, type_, list);
        return;
    }
    std::uint32_t value = 0;
    if (vertex_handle_t target = first_attached<node_addressable_t>(plant, vertex, plimevent_target_e)) {
        auto& node = dynamic_cast<const node_addressable_t&>(plant.data(target));
        value = dynamic_cast<const node_module_jw16e_t*>(&node) ? node.get_bus_address(plant, target)
                                                                 : node.get_address();
    }
    list.push_back({static_cast<std::uint8_t>(type_), value, 0xFFFFFFFFu});
}

node_relay_event_input_t::~node_relay_event_input_t() = default;
vertex_data_t* node_relay_event_input_t::clone() const { return new node_relay_event_input_t(*this); }

void node_relay_event_input_t::collect_aux_entries(const plant_t& plant, vertex_handle_t vertex,
                                                   aux_entry_list_t& list) const
{
    const vertex_handle_t input = first_attached<node_input_t>(plant, vertex, plimevent_target_e);
    if (!input)
        return;
    const std::uint32_t number = dynamic_cast<const node_input_t&>(plant.data(input)).get_number(plant, input);
    if (number != 0)
        list.push_back({static_cast<std::uint8_t>(type_), number, 0xFFFFFFFFu});
}

node_relay_event_intercom_t::~node_relay_event_intercom_t() = default;
vertex_data_t* node_relay_event_intercom_t::clone() const { return new node_relay_event_intercom_t(*this); }

void node_relay_event_intercom_t::collect_aux_entries(const plant_t&, vertex_handle_t, aux_entry_list_t& list) const
{
    list.push_back({static_cast<std::uint8_t>(type_), type_, 0xFFFFFFFFu});
}

#define LZ_RELAY_EVENT_SERIALIZE(cls)                                                 \
    template <class Archive>                                                          \
    void cls::serialize(Archive& ar, const unsigned int version)                      \
    {                                                                                 \
        check_class_version(#cls, version, 0);                                        \
        ar & make_nvp("node_relay_event_t", base_object<node_relay_event_t>(*this)); \
    }
LZ_RELAY_EVENT_SERIALIZE(node_relay_event_aux_t)
LZ_RELAY_EVENT_SERIALIZE(node_relay_event_door_t)
LZ_RELAY_EVENT_SERIALIZE(node_relay_event_input_t)
LZ_RELAY_EVENT_SERIALIZE(node_relay_event_intercom_t)
#undef LZ_RELAY_EVENT_SERIALIZE

// ---- modules -------------------------------------------------------------------------------

node_module_jw16e_t::node_module_jw16e_t(std::wstring name, doc::device_type_info_t* type)
    : node_addressable_t(std::move(name), type)
{
}

node_module_jw16e_t::~node_module_jw16e_t() = default;
std::wstring node_module_jw16e_t::get_identifier() const { return identifier_; }

std::wstring node_module_jw16e_t::get_icon(const plant_t* plant, vertex_handle_t vertex) const
{
    std::wstring icon = node_named_t::get_icon(plant, vertex);
    return identifier_.empty() ? make_marked_icon_name(icon, L"U") : icon;
}

void node_module_jw16e_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    const auto [edge, end] = find_parent_edge(plant, vertex, category_mask_t(access_ctrl_jw16e_e));
    if (edge == end || plant.edge_color(*edge) != attach_color_e)
        return;
    const vertex_handle_t pad = plant.far_end(*edge);
    const vertex_handle_t owner = plant.get_pad_owner(pad);
    auto* module = owner ? dynamic_cast<const node_addressable_t*>(&plant.data(owner)) : nullptr;
    if (!module || module->get_type_name() != L"module-tsn08")
        return;
    std::uint32_t before = 0;
    for (auto [it, last] = plant.incident_edges(pad); it != last; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        if (plant.far_end(*it) == vertex)
            break;
        ++before;
    }
    document.update_addressable_value(
        vertex,
        [](node_addressable_t& node, std::uint32_t address) {
            const std::uint32_t previous = node.get_address();
            node.set_address(address);
            return previous;
        },
        module->get_address() + before);
}
vertex_data_t* node_module_jw16e_t::clone() const { return new node_module_jw16e_t(*this); }

std::wstring node_module_jw16e_t::set_identifier(std::wstring identifier)
{
    std::swap(identifier_, identifier);
    return identifier;
}

vertex_handle_t find_linked_plate(const plant_t& plant, vertex_handle_t vertex)
{
    auto [it, end] = plant.incident_edges(vertex);
    for (; it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        const vertex_handle_t pad = plant.far_end(*it);
        const vertex_data_t& data = plant.data(pad);
        if (data.type() != pad_e || data.category() != plate_jw16e_e)
            continue;
        const vertex_handle_t owner = plant.get_pad_owner(pad);
        if (!owner)
            continue;
        return dynamic_cast<const node_addressable_t*>(&plant.data(owner)) ? owner : nullptr;
    }
    return nullptr;
}

bool node_module_jw16e_t::has_address_info(const plant_t& plant, vertex_handle_t vertex) const
{
    return find_linked_plate(plant, vertex) == nullptr;
}

node_value_text_t node_module_jw16e_t::get_address_info(const plant_t& plant, vertex_handle_t vertex) const
{
    node_value_text_t info;
    info.address = get_bus_address(plant, vertex);
    info.flags = 3;
    info.name = get_name();
    info.value = static_cast<std::uint8_t>(aux_);
    return info;
}

std::uint32_t node_module_jw16e_t::get_bus_address(const plant_t& plant, vertex_handle_t vertex) const
{
    if (vertex_handle_t plate = find_linked_plate(plant, vertex))
        return dynamic_cast<const node_addressable_t&>(plant.data(plate)).get_address();
    return get_address();
}

bool operator==(const node_module_jw16e_t& a, const node_module_jw16e_t& b)
{
    return is_named(a, b) && a.address_ == b.address_ && a.aux_ == b.aux_ && a.identifier_ == b.identifier_;
}

template <class Archive>
void node_module_jw16e_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_module_jw16e_t", version, 0);
    ar & make_nvp("node_addressable_t", base_object<node_addressable_t>(*this));
    ar & make_nvp("identifier_", identifier_);
    ar & make_nvp("aux_", aux_);
}

node_module_tsn08_t::node_module_tsn08_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}

node_module_tsn08_t::~node_module_tsn08_t() = default;
vertex_data_t* node_module_tsn08_t::clone() const { return new node_module_tsn08_t(*this); }
int node_module_tsn08_t::address_count() const { return 4; }

template <class Archive>
void node_module_tsn08_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_module_tsn08_t", version, 0);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
}

node_gresk3plim_t::node_gresk3plim_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}

node_gresk3plim_t::~node_gresk3plim_t() = default;
vertex_data_t* node_gresk3plim_t::clone() const { return new node_gresk3plim_t(*this); }

template <class Archive>
void node_gresk3plim_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_gresk3plim_t", version, 0);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
}

} // namespace plant

namespace doc {

void update_input_value(document_t& document, vertex_handle_t vertex, input_value_setter_t setter, std::uint32_t value)
{
    LZ_ASSERT(vertex && setter);
    document.run_command(std::make_shared<command_value_update_t<plant::node_input_t, std::uint32_t>>(
        vertex, std::move(setter), value));
}

void update_relay_value(document_t& document, vertex_handle_t vertex, relay_value_setter_t setter, std::uint32_t value)
{
    LZ_ASSERT(vertex && setter);
    document.run_command(std::make_shared<command_value_update_t<plant::node_relay_t, std::uint32_t>>(
        vertex, std::move(setter), value));
}

} // namespace doc

LZ_INSTANTIATE_SERIALIZE(plant::node_input_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_input_code_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_input_rfid_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_relay_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_relay2_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_relay_event_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_relay_event_aux_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_relay_event_door_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_relay_event_input_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_relay_event_intercom_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_module_jw16e_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_module_tsn08_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_gresk3plim_t)
