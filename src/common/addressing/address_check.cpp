#include "addressing/address_check.hpp"

#include <algorithm>

#include "addressing/address_space.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "core/view.hpp"

namespace plant::addresses {

namespace {

constexpr std::uint32_t placed_block_limit = 0x10000;

const pad_address_t* as_address_pad(const plant_t& plant, vertex_handle_t vertex)
{
    return dynamic_cast<const pad_address_t*>(&plant.data(vertex));
}

const node_addressable_t* as_addressable(const vertex_data_t* data)
{
    return dynamic_cast<const node_addressable_t*>(data);
}

std::wstring hex8(std::uint32_t value) { return format_number(value, 16, 8); }

void trace_text(const std::wstring& text)
{
    if (!is_trace_enabled())
        return;
    const std::wstring line = text + L"\n";
    debug_trace(line.c_str(), line.size());
}

// The pad's block as [first, end) in 64 bits, so that a block at the top of the space ends
// without wrapping.
std::uint64_t block_end(const pad_address_t& pad) { return std::uint64_t(pad.start_) + pad.block_size(); }

} // namespace

// ---- trace lines ------------------------------------------------------------------------------

std::wstring format_allocation_line(const allocation_line_t& line)
{
    std::wstring text(static_cast<std::size_t>(std::max(line.indent, 0)) * 2, L' ');
    if (line.data)
        text += line.data->get_name();
    text += L" (" + hex8(line.first) + L" -> " + hex8(line.second) + L") " + line.text;
    if (line.pad) {
        text += L" Pad addr = " + hex8(line.pad->start_) + L", s = " + hex8(line.pad->block_size()) + L", g = " +
                hex8(line.pad->unit_size()) + L", d = " + std::to_wstring(line.pad->level_);
    } else if (const node_addressable_t* node = as_addressable(line.data)) {
        text += L" Node addr = " + hex8(node->get_address());
    }
    return text;
}

void trace_allocation_line(const allocation_line_t& line)
{
    if (is_trace_enabled())
        trace_text(format_allocation_line(line));
}

std::uint32_t vertex_handle_number(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? plant.get_vertex_id(vertex) : 0;
}

// ---- the structure check ------------------------------------------------------------------------

bool vertex_id_less_t::operator()(vertex_handle_t a, vertex_handle_t b) const
{
    return plant->get_vertex_id(a) < plant->get_vertex_id(b);
}

top_pads_t find_top_pads(const plant_t& plant)
{
    top_pads_t top{};
    vertex_handle_t root = find_root_node(plant);
    if (!root)
        return top;
    for (typed_neighbour_iterator_t<pad_address_t> it(plant, root, own_pad_color_e); it; ++it) {
        const unsigned category = get_address_category(it->start_);
        if (category >= address_category_count)
            continue;
        vertex_handle_t& entry = top[category];
        if (!entry || as_address_pad(plant, entry)->block_size() < it->block_size())
            entry = it.vertex();
    }
    return top;
}

namespace {

// Walks one category's pad tree from its top pad, depth first in edge order, as a recursion
// over the pads would, but on a stack of its own so that a deep chain of pads in a damaged
// file cannot exhaust the call stack.
class pad_checker_t {
public:
    pad_checker_t(const plant_t& plant, structure_errors_t& errors) : plant_(plant), errors_(errors) {}

    void check(vertex_handle_t top)
    {
        entered_.clear();
        enter(top, false);
        while (!stack_.empty()) {
            frame_t& frame = stack_.back();
            if (frame.current == frame.end) {
                stack_.pop_back();
                continue;
            }
            const edge_handle_t edge = *frame.current++;
            if (plant_.edge_color(edge) != attach_color_e)
                continue;
            vertex_handle_t child = plant_.far_end(edge);
            if (entered_.count(child))
                continue;
            examine(frame, child, edge);  // may push a frame: `frame` is not used after it
        }
    }

private:
    struct frame_t {
        vertex_handle_t vertex;
        const pad_address_t* pad;
        bool in_error;
        out_edge_iterator_t current;
        out_edge_iterator_t end;
    };

    void enter(vertex_handle_t vertex, bool in_error)
    {
        entered_.insert(vertex);
        auto [begin, end] = plant_.incident_edges(vertex);
        stack_.push_back(frame_t{vertex, as_address_pad(plant_, vertex), in_error, begin, end});
    }

    void record(vertex_handle_t vertex, const edge_handle_t& edge)
    {
        if (errors_.vertices.insert(vertex).second)
            errors_.edges.push_back(edge);
    }

    void examine(const frame_t& frame, vertex_handle_t child, const edge_handle_t& edge)
    {
        const pad_address_t& parent = *frame.pad;
        const vertex_data_t& data = plant_.data(child);
        if (const auto* pad = dynamic_cast<const pad_address_t*>(&data)) {
            const bool in_error = frame.in_error || pad->start_ < parent.start_ || block_end(*pad) > block_end(parent);
            if (in_error) {
                trace_text(L"Pad error on " + describe(plant_, child) + L" address " + hex8(pad->start_));
                record(child, edge);
            }
            enter(child, in_error);
        } else if (data.type() == pad_e) {
            trace_text(L"Non addressable pad " + describe(plant_, child) + L"connected to address pad " +
                       hex8(vertex_handle_number(plant_, frame.vertex)));
        } else if (const node_addressable_t* node = as_addressable(&data)) {
            const std::uint32_t address = node->get_address();
            if (!same_category(address, parent.start_))
                return;
            if (frame.in_error || address < parent.start_ || address >= block_end(parent)) {
                trace_text(L"Node error on " + describe(plant_, child) + L" address " + hex8(address));
                record(child, edge);
            }
        } else {
            trace_text(L"Non addressable node " + describe(plant_, child) + L" connected to address pad " +
                       hex8(vertex_handle_number(plant_, frame.vertex)));
        }
    }

    const plant_t& plant_;
    structure_errors_t& errors_;
    std::set<vertex_handle_t> entered_;
    std::vector<frame_t> stack_;
};

} // namespace

structure_errors_t find_structure_errors(const plant_t& plant)
{
    structure_errors_t errors(plant);
    pad_checker_t checker(plant, errors);
    for (vertex_handle_t top : find_top_pads(plant))
        if (top)
            checker.check(top);
    return errors;
}

std::wstring format_structure_errors(const plant_t& plant, const vertex_set_t& errors)
{
    vertex_set_t nodes(vertex_id_less_t{&plant});
    for (vertex_handle_t vertex : errors) {
        if (plant.data(vertex).type() == pad_e)
            vertex = plant.get_pad_owner(vertex);
        if (vertex)
            nodes.insert(vertex);
    }
    std::wstring text = std::wstring(translate(L"There are")) + L" " + std::to_wstring(nodes.size()) + L" " +
                        translate(L"errors.") + L"\n";
    constexpr std::size_t names_shown = 12;
    std::size_t shown = 0;
    for (vertex_handle_t node : nodes) {
        if (shown == names_shown)
            break;
        ++shown;
        text += plant.data(node).get_name();
        text += shown % 4 == 0 ? L",\n" : L", ";
    }
    if (nodes.size() > shown)
        text += std::wstring(translate(L"... other")) + L" " + std::to_wstring(nodes.size() - shown) + L" " +
                translate(L"nodes.\n");
    return text;
}

void check_address_structure(doc::document_t& document)
{
    const structure_errors_t errors = find_structure_errors(document.plant_);
    msg_box_t box(mb_ok_e);
    if (errors.vertices.empty())
        box << translate(L"Address structure is OK");
    else
        box << format_structure_errors(document.plant_, errors.vertices);
}

// ---- the address tree and orphan pads -------------------------------------------------------------

namespace {

struct tree_dumper_t {
    const plant_t& plant;
    std::uint32_t range_start;
    std::uint32_t range_end;
    std::vector<vertex_handle_t> path;

    bool on_path(vertex_handle_t vertex) const { return std::find(path.begin(), path.end(), vertex) != path.end(); }

    // The first address pad of the category range that the vertex hangs from.
    vertex_handle_t parent_pad(vertex_handle_t vertex) const
    {
        for (typed_neighbour_iterator_t<pad_address_t> it(plant, vertex, attach_color_e); it; ++it)
            if (it->start_ >= range_start && it->start_ < range_end)
                return it.vertex();
        return nullptr;
    }

    void dump(vertex_handle_t vertex, int indent)
    {
        const vertex_data_t& data = plant.data(vertex);
        const auto* pad = dynamic_cast<const pad_address_t*>(&data);
        if (!pad) {
            trace_allocation_line({indent, vertex_handle_number(plant, vertex),
                                   vertex_handle_number(plant, parent_pad(vertex)), nullptr, &data, L""});
            return;
        }
        vertex_handle_t owner = plant.get_pad_owner(vertex);
        if (!owner) {
            trace_allocation_line({indent, 0, vertex_handle_number(plant, vertex), pad, &data, L"orphan pad"});
            return;
        }
        trace_allocation_line({indent, vertex_handle_number(plant, owner), vertex_handle_number(plant, vertex), pad,
                               &plant.data(owner), L""});
        const bool single_addresses = pad->unit_size() == 1;
        for (typed_neighbour_iterator_t<vertex_data_t> it(plant, vertex, attach_color_e); it; ++it) {
            vertex_handle_t child = it.vertex();
            if (on_path(child))
                continue;
            path.push_back(child);
            dump(child, indent + 1);
            path.pop_back();
            if (single_addresses)
                break;
        }
    }
};

} // namespace

void dump_address_tree(const plant_t& plant)
{
    if (!is_trace_enabled())
        return;
    const top_pads_t top = find_top_pads(plant);
    for (unsigned category = 0; category < address_category_count; ++category) {
        if (!top[category])
            continue;
        trace_text(L"\nStructure for index " + std::to_wstring(category));
        tree_dumper_t dumper{plant, get_category_start(category), get_category_end(category),
                             std::vector<vertex_handle_t>(top.begin(), top.end())};
        dumper.dump(top[category], 0);
    }
    trace_text(L"Orphan pads");
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (!is_orphan_pad(plant, vertex))
            return;
        const pad_address_t* pad = as_address_pad(plant, vertex);
        vertex_handle_t owner = plant.get_pad_owner(vertex);
        if (owner)
            trace_allocation_line({0, vertex_handle_number(plant, owner), vertex_handle_number(plant, vertex), pad,
                                   &plant.data(owner), L""});
        else
            trace_allocation_line({0, 0, vertex_handle_number(plant, vertex), pad, pad, L"orphan pad"});
    });
}

bool is_orphan_pad(const plant_t& plant, vertex_handle_t vertex)
{
    const pad_address_t* pad = as_address_pad(plant, vertex);
    return pad && pad->start_ == 0 && pad->block_size() < placed_block_limit;
}

bool is_removable_orphan_pad(const plant_t& plant, vertex_handle_t vertex)
{
    if (!is_orphan_pad(plant, vertex) || plant.get_pad_owner(vertex))
        return false;
    return !typed_neighbour_iterator_t<pad_address_t>(plant, vertex, attach_color_e);
}

std::size_t remove_orphan_pads(doc::document_t& document)
{
    std::vector<std::uint32_t> orphans;
    for_each_vertex(document.plant_, [&](vertex_handle_t vertex) {
        if (is_removable_orphan_pad(document.plant_, vertex))
            orphans.push_back(document.plant_.get_vertex_id(vertex));
    });
    if (orphans.empty())
        return 0;
    doc::transaction_t transaction(document);
    for (std::uint32_t id : orphans)
        if (vertex_handle_t vertex = document.plant_.find_vertex(id))
            document.delete_node(vertex, false);
    return orphans.size();
}

// ---- report data ----------------------------------------------------------------------------------

pad_usage_t measure_pad_usage(const plant_t& plant, const pad_address_t& pad, vertex_handle_t pad_vertex)
{
    const std::uint32_t unit = pad.unit_size();
    const std::uint32_t block = pad.block_size();
    const std::uint64_t units_in_block = std::uint64_t(1) << (pad.bits_per_level_ & 31);
    // The units taken, as [first, end) runs; their union is what the block has in use.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> taken;
    for (auto [it, end] = plant.incident_edges(pad_vertex); it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        vertex_handle_t vertex = plant.far_end(*it);
        const vertex_data_t& data = plant.data(vertex);
        if (const auto* child = dynamic_cast<const pad_address_t*>(&data)) {
            if (child->level_ < pad.level_)
                continue;
            const std::uint64_t index = (child->start_ - pad.start_) / unit;
            const std::uint64_t units = child->block_size() / unit;
            if (units_in_block < index + units)
                trace_text(L"Pad " + hex8(vertex_handle_number(plant, vertex)) + L" is out of range ");
            else
                taken.emplace_back(index, index + units);
        } else if (const node_addressable_t* node = as_addressable(&data)) {
            const std::uint32_t offset = node->get_address() - pad.start_;
            if (offset < block)
                taken.emplace_back(offset / unit, offset / unit + 1);
            else
                trace_text(L"Node " + node->get_name() + L" is out of range ");
        }
    }
    std::sort(taken.begin(), taken.end());
    std::uint64_t units_used = 0;
    std::uint64_t covered = 0;  // end of the union so far
    for (const auto& [first, last] : taken) {
        const std::uint64_t from = std::max(first, covered);
        if (last > from)
            units_used += last - from;
        covered = std::max(covered, last);
    }
    return pad_usage_t{block, static_cast<std::uint32_t>(units_used * unit), get_address_category(pad.start_)};
}

namespace {

// Fullest first (used / size), categories in order among equal ratios.
void sort_usage(std::vector<pad_usage_t>& usage)
{
    std::sort(usage.begin(), usage.end(), [](const pad_usage_t& a, const pad_usage_t& b) {
        return a.category < b.category;
    });
    std::stable_sort(usage.begin(), usage.end(), [](const pad_usage_t& a, const pad_usage_t& b) {
        return double(a.used) / a.size > double(b.used) / b.size;
    });
}

// The node's usage: one entry per category (a larger block replaces a smaller one), fullest
// first, categories in order among equal ratios.
std::vector<pad_usage_t> measure_node_usage(const plant_t& plant, vertex_handle_t node)
{
    std::vector<pad_usage_t> usage;
    for (typed_neighbour_iterator_t<pad_address_t> it(plant, node, own_pad_color_e); it; ++it) {
        const pad_usage_t measured = measure_pad_usage(plant, *it, it.vertex());
        auto same = std::find_if(usage.begin(), usage.end(),
                                 [&](const pad_usage_t& u) { return u.category == measured.category; });
        if (same == usage.end())
            usage.push_back(measured);
        else if (measured.size > same->size)
            *same = measured;
    }
    sort_usage(usage);
    return usage;
}

void collect_rows(const plant_t& plant, vertex_handle_t vertex, bool addressable_only, std::vector<report_row_t>& rows,
                  std::set<vertex_handle_t>& on_path)
{
    const auto* node = dynamic_cast<const node_named_t*>(&plant.data(vertex));
    if (!node || !on_path.insert(vertex).second)
        return;
    std::vector<report_row_t>* container = &rows;
    bool has_usage = false;
    if (!addressable_only || as_addressable(node)) {
        report_row_t row{vertex, node, measure_node_usage(plant, vertex), {}};
        has_usage = !row.usage.empty();
        rows.push_back(std::move(row));
        container = &rows.back().children;
    }
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories()))
        collect_rows(plant, child, !has_usage, *container, on_path);
    on_path.erase(vertex);
}

bool is_type(const report_row_t& row, std::initializer_list<const wchar_t*> keys)
{
    const std::wstring key = doc::vertex_type_key(row.node);
    return std::any_of(keys.begin(), keys.end(), [&](const wchar_t* k) { return key == k; });
}

constexpr std::uint32_t unreported_category = 12;

// The root's usage raised, per category, to what its servers and IP blocks use together.
void raise_root_usage(report_row_t& root)
{
    struct pair_t {
        std::uint32_t used;
        std::uint32_t category;
    };
    std::vector<pair_t> own;
    for (const pad_usage_t& u : root.usage)
        if (u.category != unreported_category)
            own.push_back({u.used, u.category});
    std::vector<pair_t> summed;
    std::size_t position = 0;
    for (const report_row_t& child : root.children) {
        const bool first = position++ == 0;
        if (!is_type(child, {L"server_sip", L"block-ip", L"brakka-sip"}))
            continue;
        for (const pad_usage_t& u : child.usage) {
            if (u.category == unreported_category)
                continue;
            if (first) {
                summed.push_back({u.used, u.category});
                continue;
            }
            for (pair_t& s : summed)
                if (s.category == u.category)
                    s.used += u.used;
        }
    }
    for (pair_t& p : own)
        for (const pair_t& s : summed)
            if (s.category == p.category)
                p.used = std::max(p.used, s.used);
    for (pad_usage_t& u : root.usage)
        for (const pair_t& p : own)
            if (p.category == u.category)
                u.used = p.used;
    sort_usage(root.usage);
}

} // namespace

void collect_report_rows(const plant_t& plant, vertex_handle_t vertex, bool addressable_only,
                         std::vector<report_row_t>& rows)
{
    std::set<vertex_handle_t> on_path;
    collect_rows(plant, vertex, addressable_only, rows, on_path);
}

std::vector<report_row_t> make_report_rows(const plant_t& plant)
{
    std::vector<report_row_t> rows;
    if (vertex_handle_t root = find_root_node(plant))
        collect_report_rows(plant, root, false, rows);
    for (report_row_t& row : rows)
        if (is_type(row, {L"devroot"}))
            raise_root_usage(row);
    return rows;
}

} // namespace plant::addresses
