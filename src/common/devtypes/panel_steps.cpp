#include "devtypes/panel_steps.hpp"

#include <algorithm>
#include <any>
#include <array>
#include <stdexcept>
#include <string>
#include <tuple>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"
#include "core/view.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_nodes.hpp"

namespace plant {

namespace {

constexpr std::uint16_t io_use_id = 81;
constexpr std::uint16_t key_entry_id = 16;
constexpr std::uint16_t key_entries_marker = 0x4000 + key_entry_id;
constexpr std::uint16_t pad_number_id = 24;
constexpr std::uint16_t relay_number_id = 57;
constexpr std::uint16_t input_number_id = 9;
constexpr std::uint16_t ring_time_id = 7;
constexpr std::uint16_t call_time_id = 8;
constexpr int ring_time_kind = 7;
constexpr int call_time_kind = 8;
// The duplicate test of the GSM panel uses the length that disables it.
constexpr std::uint32_t gsm_short_code_length = 8;

void trace_vertex(const plant_t& plant, const char* what, vertex_handle_t vertex)
{
    debug_line_t line;
    line.put_ascii(what);
    line.put_ascii(doc::describe_vertex(plant, vertex).c_str());
}

std::wstring type_key_of(const plant_t& plant, vertex_handle_t vertex)
{
    if (auto* named = dynamic_cast<const node_named_t*>(&plant.data(vertex)))
        return named->get_type_name();
    return std::wstring();
}

// The node's own numbered pads (category 26) in edge order.
std::vector<vertex_handle_t> numbered_pads(const plant_t& plant, vertex_handle_t node)
{
    std::vector<vertex_handle_t> pads;
    for (typed_neighbour_iterator_t<pad_numbered_t> it(plant, node, own_pad_color_e); !it.at_end(); ++it)
        if (it->category() == numbered_e)
            pads.push_back(it.vertex());
    return pads;
}

std::uint32_t pad_number(const plant_t& plant, vertex_handle_t pad)
{
    return static_cast<const pad_numbered_t&>(plant.data(pad)).number_;
}

// The first vertex attached (colour 0) to the pad whose data is a T; null when none.
template <class T>
vertex_handle_t first_on_pad(const plant_t& plant, vertex_handle_t pad)
{
    typed_neighbour_iterator_t<T> it(plant, pad, attach_color_e);
    return it.at_end() ? nullptr : it.vertex();
}

// Whether anything is attached to the node's first own pad of that category.
vertex_handle_t module_on(const plant_t& plant, vertex_handle_t node, category_t category)
{
    const vertex_handle_t pad = plant.find_pad(node, category);
    return pad ? first_on_pad<vertex_data_t>(plant, pad) : nullptr;
}

// The pads a slot's relay or input hang on: the numbered pads of the first named node on
// the slot's pad when it owns any, else the panel's numbered pads of the slot's number.
std::vector<vertex_handle_t> pads_of_slot(const plant_t& plant, vertex_handle_t panel, vertex_handle_t slot_pad,
                                          std::uint32_t slot)
{
    const vertex_handle_t named = first_on_pad<node_named_t>(plant, slot_pad);
    trace_vertex(plant, "  slot node ", named);
    if (named) {
        std::vector<vertex_handle_t> pads = numbered_pads(plant, named);
        if (!pads.empty())
            return pads;
    }
    std::vector<vertex_handle_t> pads;
    for (vertex_handle_t pad : numbered_pads(plant, panel))
        if (pad_number(plant, pad) == slot)
            pads.push_back(pad);
    return pads;
}

// Every key of an entry, for orders that do not depend on the input order.
auto entry_keys(const short_code_t& e) { return std::tie(e.code, e.address, e.name, e.flags); }

} // namespace

// ---- short codes ---------------------------------------------------------------------------

short_code_t::short_code_t(const node_user_marlo_t& user, bool visible)
    : flags(visible ? 7 : 5), address(user.get_address()), name(user.get_name()), code(user.call_code_)
{
}

bool short_code_less(const short_code_t& a, const short_code_t& b)
{
    if (a.code.size() != b.code.size())
        return a.code.size() < b.code.size();
    return a.address < b.address;
}

user_entry_collector_t::~user_entry_collector_t() = default;

void user_entry_collector_t::add_badge_record(const node_entry_t&, vertex_handle_t) {}

void short_code_list_t::add_short_code(const short_code_t& entry, vertex_handle_t)
{
    list_.push_back(entry);
}

void collect_user_entries_below(const plant_t& plant, vertex_handle_t vertex, pad_number_map_t& users,
                                pad_number_map_t& visible, int mode, user_entry_collector_t& collector)
{
    if (!users.enter(vertex)) {
        users.leave();
        return;
    }
    const bool is_visible = visible.enter(vertex);
    // Reached again below an ancestor that is not itself attached, the vertex is cut off.
    users.excluded_.insert(vertex);
    if (dynamic_cast<const node_named_t*>(&plant.data(vertex))) {
        if (mode == 0 || mode == 1) {
            if (auto* user = dynamic_cast<const node_user_marlo_t*>(&plant.data(vertex)))
                collector.add_short_code(short_code_t(*user, is_visible), vertex);
        } else if (mode == 2) {
            if (auto* badge = dynamic_cast<const node_badge_user_t*>(&plant.data(vertex))) {
                const node_entry_t entry = make_badge_node_entry(
                    plant, vertex, badge_codes_t{badge->rfid_, badge->manual_, badge->ircode_}, badge->get_name());
                collector.add_badge_record(copy_with_visibility(entry, is_visible), vertex);
            }
        }
        for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories()))
            collect_user_entries_below(plant, child, users, visible, mode, collector);
    }
    visible.leave();
    users.leave();
}

void collect_plate_user_entries(const plant_t& plant, vertex_handle_t plate, int mode,
                                user_entry_collector_t& collector)
{
    pad_number_map_t users(plant, plate, mode == 2 ? badge_reader_e : user_group_e);
    pad_number_map_t visible(plant, plate, user_visible_e);
    std::vector<vertex_handle_t> attached(users.included_.begin(), users.included_.end());
    std::sort(attached.begin(), attached.end(), [&](vertex_handle_t a, vertex_handle_t b) {
        return plant.get_vertex_id(a) < plant.get_vertex_id(b);
    });
    for (vertex_handle_t vertex : attached)
        collect_user_entries_below(plant, vertex, users, visible, mode, collector);
}

void collect_plate_user_entries(const plant_t& plant, vertex_handle_t plate, int mode, std::vector<short_code_t>& out)
{
    short_code_list_t list(out);
    collect_plate_user_entries(plant, plate, mode, list);
}

std::wstring find_duplicate_short_codes(const std::vector<short_code_t>& entries, std::uint32_t length)
{
    if (length == 0 || length == 8)
        return std::wstring();
    std::vector<short_code_t> cut = entries;
    for (short_code_t& entry : cut)
        if (entry.code.size() > length)
            entry.code.resize(length);
    std::sort(cut.begin(), cut.end(), [](const short_code_t& a, const short_code_t& b) {
        return entry_keys(a) < entry_keys(b);
    });
    for (std::size_t i = 1; i < cut.size(); ++i)
        if (cut[i - 1].code == cut[i].code)
            return format_t(translate(L"%1 and %2 have both %3 as short code")) % cut[i - 1].name % cut[i].name %
                   cut[i].code;
    return std::wstring();
}

void check_short_codes(const plant_t& plant, vertex_handle_t panel, std::vector<short_code_t>& entries,
                       const std::function<void(const std::wstring&)>& log)
{
    const vertex_handle_t display = module_on(plant, panel, module_dy_e);
    const vertex_handle_t keyboard = module_on(plant, panel, module_kb_e);
    if (!display && !keyboard)
        return;
    collect_plate_user_entries(plant, panel, display ? 0 : 1, entries);

    const std::uint32_t root_address = get_root_address(plant);
    if (root_address != 0 && root_address != 8) {
        const std::wstring clash = find_duplicate_short_codes(entries, gsm_short_code_length);
        if (!clash.empty() && log)
            log(short_code_clash_line(plant, keyboard ? keyboard : display, clash));
    }

    sort_unique_short_codes(entries);
    sort_short_codes_by_name(entries);
}

std::wstring short_code_clash_line(const plant_t& plant, vertex_handle_t node, const std::wstring& clash)
{
    auto* named = node ? dynamic_cast<const node_named_t*>(&plant.data(node)) : nullptr;
    return format_t(translate(L"Cannot use short codes on %1 - (%2), because there are duplicates (%3)")) %
           (named ? named->get_name() : std::wstring(translate(L"Unknown"))) %
           (named ? named->get_identifier() : std::wstring(translate(L"???"))) % clash;
}

void sort_unique_short_codes(std::vector<short_code_t>& entries)
{
    // Equal keys of the order are ordered further, so that equal entries lie side by side
    // and the result is the same from run to run.
    std::sort(entries.begin(), entries.end(), [](const short_code_t& a, const short_code_t& b) {
        if (short_code_less(a, b) || short_code_less(b, a))
            return short_code_less(a, b);
        return entry_keys(a) < entry_keys(b);
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const short_code_t& a, const short_code_t& b) {
                                  return a.address == b.address && a.code == b.code;
                              }),
                  entries.end());
}

void sort_short_codes_by_name(std::vector<short_code_t>& entries)
{
    // Names that compare equal keep their order.
    std::stable_sort(entries.begin(), entries.end(), [](const short_code_t& a, const short_code_t& b) {
        return compare_natural_nocase(a.name, b.name) < 0;
    });
}

// ---- I/O use -------------------------------------------------------------------------------

void program_io_use(const plant_t& plant, vertex_handle_t panel, const io_use_values_t& values,
                    const call_entry_collector_t& collect_call_entries, net::prog_pool_t& pool)
{
    const auto word = static_cast<std::uint32_t>(values.door_status) |
                      (static_cast<std::uint32_t>(values.plate_active) << 4) |
                      (static_cast<std::uint32_t>(values.open_door) << 8);
    pool.push_back(net::make_prog_value_u16(io_use_id, static_cast<std::uint16_t>(word)));

    auto* plate = dynamic_cast<const node_plate_t*>(&plant.data(panel));
    if (!plate || plate->get_type_name() != L"plate-kelvane")
        return;
    std::vector<std::uint32_t> entries;
    if (collect_call_entries)
        collect_call_entries(plant, panel, entries);
    pool.push_back(net::prog_value_t(key_entries_marker));
    const auto first = std::find_if(entries.begin(), entries.end(), [](std::uint32_t e) { return e != 0; });
    if (first == entries.end())
        return;
    const std::int32_t uses[] = {values.door_status, values.plate_active, values.open_door};
    for (std::uint16_t input = 0; input < 3; ++input)
        if (uses[input] == 1)
            pool.push_back(net::make_prog_value_u32_u16(key_entry_id, {*first, input}));
}

// ---- relays and inputs ---------------------------------------------------------------------

void program_relays(const plant_t& plant, vertex_handle_t panel, net::prog_pool_t& pool, std::size_t event_limit)
{
    const std::uint32_t first_input_slot = type_key_of(plant, panel) == L"plate-kelvane" ? 5 : 4;
    trace_vertex(plant, "Relays of ", panel);

    std::array<vertex_handle_t, relay_slot_count> slots{};
    for (vertex_handle_t pad : numbered_pads(plant, panel)) {
        const std::uint32_t number = pad_number(plant, pad);
        trace_vertex(plant, number < relay_slot_count ? "  pad " : "  pad out of the slot range ", pad);
        if (number < relay_slot_count)
            slots[number] = pad;
    }

    // Every pad that the slots from `first` up to `last` (excluded) take, in slot order.
    auto for_each_slot_pad = [&](std::uint32_t first, std::uint32_t last, auto&& visit) {
        for (std::uint32_t slot = first; slot < last; ++slot)
            if (slots[slot])
                for (vertex_handle_t pad : pads_of_slot(plant, panel, slots[slot], slot))
                    visit(pad, static_cast<std::uint8_t>(pad_number(plant, pad)));
    };
    for_each_slot_pad(0, first_input_slot, [&](vertex_handle_t pad, std::uint8_t number) {
        const vertex_handle_t relay_vertex = first_on_pad<node_relay_t>(plant, pad);
        trace_vertex(plant, "  relay ", relay_vertex);
        if (!relay_vertex)
            return;
        auto& relay = static_cast<const node_relay_t&>(plant.data(relay_vertex));
        pool.push_back(net::make_prog_value_u8(pad_number_id, number));
        pool.push_back(net::make_prog_value_u32(relay_number_id, relay.publish_ ? relay.address_ : 0));
        relay.add_event_values(plant, relay_vertex, pool, event_limit);
    });
    for_each_slot_pad(first_input_slot, relay_slot_count, [&](vertex_handle_t pad, std::uint8_t number) {
        const vertex_handle_t input_vertex = first_on_pad<node_input_t>(plant, pad);
        trace_vertex(plant, "  input ", input_vertex);
        if (!input_vertex)
            return;
        auto& input = static_cast<const node_input_t&>(plant.data(input_vertex));
        pool.push_back(net::make_prog_value_u8(pad_number_id, number));
        pool.push_back(net::make_prog_value_u32(input_number_id, input.get_number(plant, input_vertex)));
    });
}

// ---- ring and call times -------------------------------------------------------------------

void program_ring_call_times(const std::wstring& type_key, std::int32_t ring_time, std::int32_t call_time,
                             std::optional<std::uint32_t> inherited_ring_time,
                             std::optional<std::uint32_t> inherited_call_time, net::prog_pool_t& pool)
{
    if (type_key == L"plate-gsm") {
        inherited_ring_time = static_cast<std::uint32_t>(ring_time);
        inherited_call_time = static_cast<std::uint32_t>(call_time);
    }
    if (inherited_ring_time)
        pool.push_back(net::make_prog_value_u16(ring_time_id, static_cast<std::uint16_t>(*inherited_ring_time + 1)));
    if (inherited_call_time)
        pool.push_back(net::make_prog_value_u16(call_time_id, static_cast<std::uint16_t>(*inherited_call_time)));
}

std::optional<std::uint32_t> find_inherited_setting(const plant_t& plant, const doc::document_t* document,
                                                    vertex_handle_t vertex, int kind)
{
    // A walk longer than the plant has vertices would be a cycle: stop there.
    for (std::size_t steps = 0; vertex && steps <= plant.num_vertices(); ++steps) {
        std::any value;
        plant.data(vertex).get_attribute(value, kind, document);
        if (auto* number = std::any_cast<std::int32_t>(&value))
            return static_cast<std::uint32_t>(*number);
        if (auto* number = std::any_cast<std::uint32_t>(&value))
            return *number;
        vertex = find_parent_node(plant, vertex, tree_categories());
    }
    return std::nullopt;
}

void program_ring_call_times(const plant_t& plant, const doc::document_t* document, vertex_handle_t panel,
                             std::int32_t ring_time, std::int32_t call_time, net::prog_pool_t& pool)
{
    program_ring_call_times(type_key_of(plant, panel), ring_time, call_time,
                            find_inherited_setting(plant, document, panel, ring_time_kind),
                            find_inherited_setting(plant, document, panel, call_time_kind), pool);
}

// ---- the steps with the programming helper --------------------------------------------------

void program_io_use(net::programming_helper_t& helper, vertex_handle_t panel, const io_use_values_t& values,
                    const call_entry_collector_t& collect_call_entries, net::prog_pool_t& pool)
{
    program_io_use(helper.get_plant(), panel, values, collect_call_entries, pool);
}

void program_relays(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool,
                    std::size_t event_limit)
{
    program_relays(helper.get_plant(), panel, pool, event_limit);
}

void program_ring_call_times(net::programming_helper_t& helper, vertex_handle_t panel, std::int32_t ring_time,
                             std::int32_t call_time, net::prog_pool_t& pool)
{
    program_ring_call_times(helper.get_plant(), &helper.get_document(), panel, ring_time, call_time, pool);
}

void check_short_codes(net::programming_helper_t& helper, vertex_handle_t panel, std::vector<short_code_t>& entries)
{
    check_short_codes(helper.get_plant(), panel, entries, [&](const std::wstring& line) { helper.log_line(line); });
}

// ---- GSM users -----------------------------------------------------------------------------

namespace {

constexpr std::uint16_t phone_user_id = 85;
constexpr std::uint16_t code_user_id = 86;

std::uint8_t user_flags(bool open_door, bool aux) { return (open_door ? 1 : 0) | (aux ? 2 : 0); }

// The low bytes of the text's UTF-16 units, one byte per unit.
void append_low_bytes(std::string& bytes, const std::wstring& text)
{
    for (char16_t unit : to_utf16(text))
        bytes += static_cast<char>(unit & 0xFF);
}

void append_le16(std::string& bytes, std::uint32_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

net::prog_value_t make_value(std::uint16_t id, const std::string& bytes)
{
    return net::prog_value_t(id, bytes.data(), bytes.size());
}

// The first tree ancestor of type "gsm_user"; null when there is none.
vertex_handle_t find_gsm_user_ancestor(const plant_t& plant, vertex_handle_t vertex)
{
    // A walk longer than the plant has vertices would be a cycle: stop there.
    for (std::size_t steps = 0; steps <= plant.num_vertices(); ++steps) {
        vertex = find_parent_node(plant, vertex, tree_categories());
        if (!vertex)
            return nullptr;
        if (type_key_of(plant, vertex) == L"gsm_user")
            return vertex;
    }
    return nullptr;
}

// A number typed into a node's field, read as the devices' records always read it: leading
// blanks and a sign taken, trailing text ignored. A text that does not start with a number, or
// one outside the 32-bit range, stops the node's programming with a message that names the
// node, the field and the text.
int field_number(const vertex_data_t& node, const wchar_t* field, const std::wstring& text)
{
    try {
        return std::stoi(text);
    } catch (const std::logic_error&) {
        const std::wstring message =
            format_t(translate(L"%1: %2 \"%3\" is not a number")) % node.get_name() % translate(field) % text;
        throw std::runtime_error(to_utf8(message));
    }
}

} // namespace

std::optional<net::prog_value_t> make_phone_user_value(const plant_t& plant, vertex_handle_t user)
{
    auto& phone = dynamic_cast<const node_gsm_phone_user_t&>(plant.data(user));
    std::uint32_t address = 0;
    if (vertex_handle_t parent = find_gsm_user_ancestor(plant, user)) {
        auto* marlo = dynamic_cast<const node_user_marlo_t*>(&plant.data(parent));
        if (!marlo)
            return std::nullopt;
        address = marlo->get_bus_address(plant, parent);
    }
    std::string bytes(1, static_cast<char>(user_flags(phone.open_door_, phone.aux_)));
    bytes += static_cast<char>(field_number(phone, L"Order", phone.order_) & 0xFF);
    append_le16(bytes, address);
    append_low_bytes(bytes, phone.phone_);
    bytes += '\0';
    return make_value(phone_user_id, bytes);
}

net::prog_value_t make_code_user_value(const node_gsm_code_user_t& user)
{
    std::string bytes(1, '\0');
    bytes += static_cast<char>(user_flags(user.open_door_, user.aux_));
    append_le16(bytes, static_cast<std::uint32_t>(field_number(user, L"Group", user.group_)));
    append_low_bytes(bytes, user.code_);
    return make_value(code_user_id, bytes);
}

void append_gsm_user_values(const plant_t& plant, net::prog_pool_t& pool)
{
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        if (dynamic_cast<const node_gsm_phone_user_t*>(&data)) {
            if (auto value = make_phone_user_value(plant, vertex))
                pool.push_back(std::move(*value));
        } else if (auto* code_user = dynamic_cast<const node_gsm_code_user_t*>(&data)) {
            pool.push_back(make_code_user_value(*code_user));
        }
    });
}

} // namespace plant

namespace net {

prog_value_t make_prog_value_short_codes(std::uint16_t id, const plant::short_code_t& entry)
{
    std::string bytes(1, static_cast<char>(entry.flags));
    if (entry.flags & plant::short_code_t::address_e)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((entry.address >> shift) & 0xFF);
    if (entry.flags & plant::short_code_t::name_e) {
        bytes += to_utf8_truncated(entry.name, 31);
        bytes += '\0';
    }
    if (entry.flags & plant::short_code_t::code_e) {
        bytes += to_utf8_truncated(entry.code, 16);
        bytes += '\0';
    }
    return prog_value_t(id, bytes.data(), bytes.size());
}

void add_short_code_value(prog_pool_t& pool, const plant::short_code_t& entry)
{
    pool.push_back(make_prog_value_short_codes(36, entry));
}

} // namespace net
