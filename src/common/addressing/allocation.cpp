#include "addressing/allocation.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "addressing/address_bitmap.hpp"
#include "addressing/address_space.hpp"
#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_upgrade.hpp"
#include "core/tree_walker.hpp"
#include "core/view.hpp"

namespace plant::addresses {

namespace {

// Where the error texts send the installer.
constexpr const wchar_t* help_page = L"help/address_space.html";

thread_local allocation_stats_t stats;

std::wstring widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// The text is built only while tracing is on.
template <class Text>
void trace(Text&& text)
{
    if (is_trace_enabled())
        debug_trace((text() + L"\n").c_str());
}

std::wstring describe_pad(const pad_address_t& pad)
{
    return format_number(pad.start_, 16, 8) + L" block " + format_number(pad.block_size(), 16, 8) + L" unit " +
           format_number(pad.unit_size(), 16, 8) + L" level " + std::to_wstring(pad.level_);
}

std::uint32_t address_count_of(const node_addressable_t& node)
{
    const int count = node.address_count();
    return count < 1 ? 1u : std::uint32_t(count);
}

bool takes_address_pads(const vertex_data_t& data) { return data.attach_categories().test(address_alloc_e); }

boost::shared_ptr<pad_address_t> pad_of(const plant_t& plant, vertex_handle_t vertex)
{
    return boost::dynamic_pointer_cast<pad_address_t>(plant.get_vertex_data(vertex));
}

void set_node_address(doc::document_t& document, vertex_handle_t vertex, std::uint32_t address)
{
    auto setter = [](node_addressable_t& node, std::uint32_t value) {
        const std::uint32_t previous = node.get_address();
        node.set_address(value);
        return previous;
    };
    document.run_command(
        std::make_shared<doc::command_value_update_t<node_addressable_t, std::uint32_t>>(vertex, setter, address));
    ++stats.changes;
}

void set_pad_start(doc::document_t& document, vertex_handle_t vertex, std::uint32_t address)
{
    auto setter = [](pad_address_t& pad, std::uint32_t value) { return pad.set_start(value); };
    document.run_command(
        std::make_shared<doc::command_value_update_t<pad_address_t, std::uint32_t>>(vertex, setter, address));
    ++stats.changes;
}

// The walker's tree below `start`, pre-order, each vertex once. The passes add edges and
// change data but remove no vertex, so only the start is looked up in the plant, unless
// `check_each` (the connect pass calls the nodes' own on_inserted).
template <class Visit>
void walk_tree(const tree_walker_t& walker, const plant_t& plant, vertex_handle_t start, bool check_each,
               Visit&& visit)
{
    if (!start || !plant.contains(start))
        return;
    std::vector<vertex_handle_t> stack{start};
    vertex_map_t<char> seen(plant, 0);
    vertex_list_t children;
    while (!stack.empty()) {
        vertex_handle_t vertex = stack.back();
        stack.pop_back();
        if (!vertex || (check_each && !plant.contains(vertex)) || seen[vertex])
            continue;
        seen[vertex] = 1;
        visit(vertex);
        children.clear();
        walker.children_of(plant, vertex, children);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

void assign_levels(plant_t& plant, vertex_handle_t vertex, std::int32_t depth, int budget)
{
    std::vector<std::pair<vertex_handle_t, pad_address_t*>> pads;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        vertex_handle_t far = plant.far_end(*it);
        if (auto* pad = dynamic_cast<pad_address_t*>(&plant.data(far)); pad && pad->category() == address_alloc_e)
            pads.emplace_back(far, pad);
    }
    std::stable_sort(pads.begin(), pads.end(),
                     [](const auto& a, const auto& b) { return a.second->block_size() > b.second->block_size(); });
    for (auto& [pad_vertex, pad] : pads) {
        if (pad->level_ == 0) {
            pad->level_ = depth;
            assign_levels(plant, pad_vertex, depth + 1, budget - 1);
        } else if (budget > 0) {
            assign_levels(plant, pad_vertex, pad->level_ + 1, budget - 1);
        }
    }
}

// The node's name in quotes, or the description of a vertex without one.
std::wstring quoted_name(const plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex || !plant.contains(vertex))
        return L"?";
    if (auto* named = dynamic_cast<const node_named_t*>(&plant.data(vertex)))
        return L"\"" + named->get_name() + L"\"";
    return describe(plant, vertex);
}

// The names from the top of the plant tree down to the node, joined by " > ".
std::wstring branch_of(const plant_t& plant, vertex_handle_t node)
{
    std::vector<std::wstring> names;
    std::size_t steps = plant.num_vertices() + 1;
    for (vertex_handle_t current = node; current && steps > 0;
         current = find_parent_node(plant, current, tree_categories()), --steps)
        names.push_back(quoted_name(plant, current));
    std::wstring text;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        text += (text.empty() ? L"" : L" > ") + *it;
    return text;
}

// A pad's owner; any other vertex itself.
vertex_handle_t node_of(const plant_t& plant, vertex_handle_t vertex)
{
    if (vertex && plant.contains(vertex) && dynamic_cast<const pad_address_t*>(&plant.data(vertex)))
        return plant.get_pad_owner(vertex);
    return vertex;
}

std::wstring hex_address(std::uint64_t address) { return L"0x" + format_number(std::uint32_t(address), 16, 6); }

} // namespace

// ---- texts and hooks -------------------------------------------------------------------------

std::wstring out_of_address_space_text(unsigned category)
{
    const std::wstring pattern = std::wstring(L"\nERROR\n\nOUT OF ADDRESS SPACE for the element of type %1\n\nTo resolve "
                                              L"the problem follow the hints given here [") +
                                 help_page + L"]. For further details please contact the technical support.";
    return format_t(translate_string(pattern)) % widen(category_name(category));
}

std::wstring inconsistent_plant_text(unsigned category)
{
    const std::wstring pattern =
        std::wstring(L"\nERROR\n\nINCONSISTENT PLANT DATA: the consistency check function detected some errors. The "
                     L"file can not be opened.\n\nDetail: exceeded the address range reserved for elements of type %1 "
                     L".\nIt is required to recreate the structure using this version of tool Lumo/Zefra following the "
                     L"hints given here [") +
        help_page + L"]. For further details please contact the technical support.";
    return format_t(translate_string(pattern)) % widen(category_name(category));
}

std::wstring address_space_full_detail(const plant_t& plant, unsigned category, vertex_handle_t pad_vertex,
                                       vertex_handle_t child, std::uint32_t needed)
{
    const vertex_handle_t owner = node_of(plant, pad_vertex);
    const auto* pad = pad_vertex && plant.contains(pad_vertex)
                          ? dynamic_cast<const pad_address_t*>(&plant.data(pad_vertex))
                          : nullptr;
    const std::uint64_t end = category == 0 ? std::uint64_t(pad_address_t::tarn_end_address)
                                            : std::uint64_t(get_category_end(category));
    std::wstring text = format_t(translate_string(L"\n\nFull: the %1 addresses %2 to %3."))
                        % widen(category_name(category)) % hex_address(get_category_start(category))
                        % hex_address(end - 1);
    if (pad && needed != 0)
        text += L" " + std::wstring(format_t(translate_string(L"The address block of %1 would need %2 addresses for "
                                                              L"%3; a block of this address space holds at most %4.")) %
                                    quoted_name(plant, owner) % std::to_wstring(needed) %
                                    quoted_name(plant, node_of(plant, child)) %
                                    std::to_wstring(category_capacity(category)));
    else if (pad)
        text += L" " + std::wstring(format_t(translate_string(L"The address block of %1 (%2 addresses from %3) has no "
                                                              L"room left for %4.")) %
                                    quoted_name(plant, owner) % std::to_wstring(pad->block_size()) %
                                    hex_address(pad->start_) % quoted_name(plant, node_of(plant, child)));
    if (owner)
        text += L"\n" + std::wstring(format_t(translate_string(L"Branch: %1")) % branch_of(plant, owner));
    return text;
}

const allocation_stats_t& last_allocation_stats() { return stats; }

void install_address_allocation()
{
    auto& services = doc::upgrade_services();
    services.allocate_addresses = [](doc::document_t& document, const tree_walker_t& walker, vertex_handle_t start) {
        allocate_addresses(document, walker, start, allocation_options_t{true});
    };
    services.number_pad_levels = number_pad_levels;
}

// ---- levels ------------------------------------------------------------------------------------

void assign_pad_levels(plant_t& plant, vertex_handle_t vertex)
{
    if (vertex && plant.contains(vertex))
        assign_levels(plant, vertex, 1, 1);
}

void number_pad_levels(plant_t& plant, vertex_handle_t root)
{
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it)
        if (auto* pad = dynamic_cast<pad_address_t*>(&plant.data(*it)))
            pad->level_ = 0;
    assign_pad_levels(plant, root);
}

// ---- the context -------------------------------------------------------------------------------

bool allocation_record_less(const allocation_record_t& a, const allocation_record_t& b)
{
    if (a.category != b.category)
        return a.category < b.category;
    const std::uint32_t size_a = a.effective_size(), size_b = b.effective_size();
    if (size_a != size_b)
        return size_a > size_b;
    return a.id < b.id;
}

allocation_context_t::allocation_context_t(doc::document_t& document_, const allocation_options_t& options)
    : document(document_), plant(document_.plant_), options_(options), queue_(&allocation_record_less),
      registered_(plant, 0), depths_(plant, 0)
{
}

int allocation_context_t::depth(vertex_handle_t node)
{
    std::vector<vertex_handle_t> chain;
    int base = 0;
    for (vertex_handle_t current = node; current; current = find_parent_node(plant, current, tree_categories())) {
        if (const int known = depths_[current]) {
            base = known;
            break;
        }
        if (chain.size() > plant.num_vertices())  // a cycle in a damaged plant
            break;
        chain.push_back(current);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        depths_[*it] = ++base;
    return depths_[node];
}

void allocation_context_t::enqueue(const allocation_record_t& given)
{
    allocation_record_t record = given;
    if (!plant.contains(record.pad_vertex))
        return;
    if (auto current = pad_of(plant, record.pad_vertex))
        record.pad = current;
    if (!record.pad)
        return;
    record.id = plant.get_vertex_id(record.pad_vertex);
    auto queued = queued_.find(record.pad_vertex);
    if (queued != queued_.end()) {
        if (record.effective_size() <= queued->second.effective_size())
            return;
        queue_.erase(queued->second);
        queued->second = record;
    } else {
        queued_.emplace(record.pad_vertex, record);
    }
    queue_.insert(record);
}

allocation_record_t allocation_context_t::pop()
{
    allocation_record_t record = *queue_.begin();
    queue_.erase(queue_.begin());
    queued_.erase(record.pad_vertex);
    return record;
}

const allocation_record_t* allocation_context_t::best_fit(const std::vector<allocation_record_t>& records,
                                                          std::uint32_t size)
{
    const allocation_record_t* best = nullptr;
    std::uint32_t best_score = 0;
    if (size == 0)
        size = 1;
    for (const allocation_record_t& record : records) {
        const std::uint32_t unit = record.pad->unit_size();
        std::uint32_t score = size / unit;
        if (record.category == 0 && unit == 1)
            score = score < 3 ? 1 : score / 3;
        if (score == 0)
            score = unit / size;
        if (!best || score <= best_score) {
            best = &record;
            best_score = score;
        }
    }
    return best;
}

const allocation_record_t* allocation_context_t::choose_pad(std::uint32_t address, vertex_handle_t node,
                                                            vertex_handle_t excluded, std::uint32_t size)
{
    const unsigned category = get_address_category(address);
    if (category >= address_category_count)
        return nullptr;
    std::size_t steps = plant.num_vertices() + 1;
    for (vertex_handle_t current = node; current && steps > 0;
         current = find_parent_node(plant, current, tree_categories()), --steps) {
        register_pads(current);
        auto& nodes = registry_[category];
        auto found = nodes.find(current);
        if (found == nodes.end() || found->second.empty())
            continue;
        const allocation_record_t* best = best_fit(found->second, size);
        if (best && best->pad_vertex != excluded)
            return best;
    }
    return nullptr;
}

void allocation_context_t::register_pads(vertex_handle_t node)
{
    if (!node || registered_[node])
        return;
    registered_[node] = 1;
    depth(node);
    std::vector<unsigned> new_categories;
    for (neighbour_iterator_t<pad_address_t> it(plant, node, own_pad_color_e); !it.at_end(); ++it) {
        if (it->category() != address_alloc_e)
            continue;
        const unsigned category = get_address_category(it->start_);
        if (category >= address_category_count)
            continue;  // a pad outside every category has nothing to hand out
        auto& records = registry_[category][node];
        if (records.empty())
            new_categories.push_back(category);
        records.push_back(
            allocation_record_t{it.vertex(), pad_of(plant, it.vertex()), 0, category, plant.get_vertex_id(it.vertex())});
    }
    for (unsigned category : new_categories) {
        auto& records = registry_[category][node];
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return a.pad->block_size() > b.pad->block_size();
        });
        for (std::size_t i = 0; i < records.size(); ++i) {
            const allocation_record_t pad = registry_[category][node][i];
            const allocation_record_t* parent = choose_pad(pad.pad->start_, node, pad.pad_vertex, pad.pad->block_size());
            if (!parent) {
                pad.pad->level_ = 1;
                continue;
            }
            const allocation_record_t chosen = *parent;
            if (pad.pad->level_ == 0 || !has_parent_pad(pad.pad_vertex, *pad.pad)) {
                pad.pad->level_ = chosen.pad->level_ + 1;
                edge_handle_t edge;
                if (!find_edge(plant, chosen.pad_vertex, pad.pad_vertex, edge)) {
                    document.add_edge(chosen.pad_vertex, pad.pad_vertex, 0, attach_color_e, nullptr);
                    ++stats.changes;
                }
            }
            enqueue(chosen);
        }
    }
}

bool allocation_context_t::has_parent_pad(vertex_handle_t pad_vertex, const pad_address_t& pad) const
{
    for (neighbour_iterator_t<pad_address_t> it(plant, pad_vertex, attach_color_e); !it.at_end(); ++it)
        if (it->category() == address_alloc_e && it->level_ != 0 && it->level_ == pad.level_ - 1)
            return true;
    return false;
}

allocation_record_t* allocation_context_t::find_record(unsigned category, vertex_handle_t pad_vertex)
{
    vertex_handle_t owner = plant.get_pad_owner(pad_vertex);
    auto nodes = registry_.find(category);
    if (!owner || nodes == registry_.end())
        return nullptr;
    auto records = nodes->second.find(owner);
    if (records == nodes->second.end())
        return nullptr;
    for (allocation_record_t& record : records->second)
        if (record.pad_vertex == pad_vertex)
            return &record;
    return nullptr;
}

void allocation_context_t::requeue_moved_pad(vertex_handle_t pad_vertex, unsigned category)
{
    register_pads(plant.get_pad_owner(pad_vertex));
    if (allocation_record_t* record = find_record(category, pad_vertex))
        enqueue(*record);
}

void allocation_context_t::enqueue_parent(const pad_address_t& pad, vertex_handle_t pad_vertex, unsigned category)
{
    for (neighbour_iterator_t<pad_address_t> it(plant, pad_vertex, attach_color_e); !it.at_end(); ++it) {
        if (it->category() != address_alloc_e || it->level_ != pad.level_ - 1)
            continue;
        // The parent's owner may lie above where this call started.
        register_pads(plant.get_pad_owner(it.vertex()));
        if (allocation_record_t* record = find_record(category, it.vertex()))
            enqueue(*record);
        return;
    }
}

void allocation_context_t::fail(unsigned category, vertex_handle_t pad_vertex, vertex_handle_t child,
                                std::uint32_t needed) const
{
    doc::throw_document_exception(
        (options_.loading ? inconsistent_plant_text(category) : out_of_address_space_text(category)) +
        address_space_full_detail(plant, category, pad_vertex, child, needed));
}

void allocation_context_t::place(allocation_record_t record)
{
    ++stats.records;
    trace([&] { return L"Allocating obj " + describe(plant, record.pad_vertex); });
    if (!plant.contains(record.pad_vertex))
        return;
    boost::shared_ptr<pad_address_t> pad = pad_of(plant, record.pad_vertex);
    if (!pad)
        return;
    trace([&] { return L"Allocating " + describe_pad(*pad); });

    const std::uint32_t unit = pad->unit_size();
    const std::uint32_t base = pad->start_;
    const unsigned category = get_address_category(base);
    if (category >= address_category_count)
        return;
    const std::uint32_t category_start = get_category_start(category);
    address_bitmap_t bitmap;
    pad->reserve_fixed_units(bitmap, pad->block_size());
    std::uint32_t needed = 0;
    vertex_handle_t grown_for = nullptr;  // the child that asks for the largest block

    // Children that sit correctly keep their units; the others are placed afterwards in
    // edge order. The first address of a category means "not placed yet".
    std::vector<child_t> to_place;
    auto consider = [&](vertex_handle_t vertex, bool is_pad, std::uint32_t position, std::uint32_t size) {
        const std::uint32_t units = std::uint32_t((std::uint64_t(size) + unit - 1) / unit);
        if (get_address_category(position) != category)
            return;
        if (position != category_start && pad->contains(position, size)) {
            const std::size_t index = (std::uint64_t(position - base) + unit - 1) / unit;
            if (bitmap.range_is_free(index, units)) {
                bitmap.mark(index, units);
                return;
            }
        }
        to_place.push_back(child_t{vertex, is_pad, units});
    };
    if (unit == 1) {
        for (neighbour_iterator_t<node_addressable_t> it(plant, record.pad_vertex, attach_color_e); !it.at_end(); ++it)
            consider(it.vertex(), false, it->get_address(), address_count_of(*it));
    } else {
        for (neighbour_iterator_t<pad_address_t> it(plant, record.pad_vertex, attach_color_e); !it.at_end(); ++it)
            if (it->category() == address_alloc_e && it->level_ == pad->level_ + 1)
                consider(it.vertex(), true, it->start_, it->block_size());
    }

    // Address 0 is never handed out.
    const std::size_t first_unit = base == 0 && (unit == 1 || unit == 0x10000) ? 1 : 0;
    for (const child_t& child : to_place) {
        const std::size_t g = bitmap.find_free_block(child.units, first_unit);
        bitmap.mark(g, child.units);
        const std::uint64_t address = std::uint64_t(g) * unit + base;
        // The Tarn category ends where its addresses would alias the other categories: a
        // child that finds no room below that end makes the category full (0xD00000 and
        // above is never lowered into the category).
        if (category == 0 && address + std::uint64_t(child.units) * unit > pad_address_t::tarn_end_address)
            fail(category, record.pad_vertex, child.vertex);
        if (address + std::uint64_t(child.units) * unit > 0xFFFFFFFFull)
            fail(category, record.pad_vertex, child.vertex);
        const std::uint32_t value = std::uint32_t(address);
        if (child.is_pad) {
            if (pad_of(plant, child.vertex)->start_ != value) {
                trace([&] {
                    return L"Setting address of " + describe(plant, child.vertex) + L" to " + std::to_wstring(value);
                });
                set_pad_start(document, child.vertex, value);
            }
        } else if (dynamic_cast<node_addressable_t&>(plant.data(child.vertex)).get_address() != value) {
            trace([&] {
                return L"Setting address of " + describe(plant, child.vertex) + L" to " + std::to_wstring(value);
            });
            set_node_address(document, child.vertex, value);
        }
        if (!pad->contains(value, child.units * unit)) {
            const std::uint64_t end = (std::uint64_t(g) + child.units) * unit;
            const std::uint32_t wanted = std::uint32_t(std::min<std::uint64_t>(end, 0xFFFFFFFFu));
            if (wanted > needed) {
                needed = wanted;
                grown_for = child.vertex;
            }
        }
        if (child.is_pad)
            requeue_moved_pad(child.vertex, category);
    }

    // Promotion: the pad doubles until the block holds what was placed.
    boost::shared_ptr<pad_address_t> grown = pad;
    while (grown->block_size() < needed) {
        trace([&] { return L"Promoting " + describe_pad(*grown); });
        grown = grown->promote();
        ++stats.promotions;
        trace([&] { return L"Promoted " + describe_pad(*grown); });
        if (grown->block_size() > category_capacity(category) || grown->block_size() == 0)
            fail(category, record.pad_vertex, grown_for, needed);
    }
    record.needed = needed;
    if (grown != pad) {
        record.pad = grown;
        document.update_vertex(record.pad_vertex, grown);
        ++stats.changes;
        if (allocation_record_t* registered = find_record(record.category, record.pad_vertex))
            *registered = record;
    }
    if (needed != 0)
        enqueue_parent(*grown, record.pad_vertex, record.category);
}

// ---- the passes --------------------------------------------------------------------------------

void processor_base_t::walk(const tree_walker_t& walker, const plant_t& plant, vertex_handle_t vertex)
{
    walk_tree(walker, plant, vertex, check_each_, [&](vertex_handle_t v) {
        if (auto* node = dynamic_cast<node_named_t*>(&plant.data(v)))
            process(*node, v);
    });
}

void process_pad_hierarcy_t::process(node_named_t&, vertex_handle_t vertex) { context_.register_pads(vertex); }

void process_allocator_t::process(node_named_t& node, vertex_handle_t vertex)
{
    auto* addressable = dynamic_cast<node_addressable_t*>(&node);
    if (!addressable)
        return;
    if (dynamic_cast<node_physical_t*>(&node) && !takes_address_pads(node))
        return;
    if (!neighbour_iterator_t<pad_address_t>(context_.plant, vertex, attach_color_e).at_end())
        return;
    const allocation_record_t* found =
        context_.choose_pad(addressable->get_address(), vertex, vertex, address_count_of(*addressable));
    if (!found)
        return;
    const allocation_record_t chosen = *found;
    context_.document.add_edge(chosen.pad_vertex, vertex, 0, attach_color_e, nullptr);
    ++stats.changes;
    context_.enqueue(chosen);
}

void process_connect_t::process(node_named_t& node, vertex_handle_t vertex)
{
    auto* addressable = dynamic_cast<node_addressable_t*>(&node);
    const std::wstring key = node.get_type_name();
    if (addressable && !takes_address_pads(node) && key != L"kestro_7_ip_master" && key != L"voskel_ip_wifi_master") {
        const plant_t& plant = context_.plant;
        std::size_t steps = plant.num_vertices() + 1;
        for (vertex_handle_t current = vertex; current && steps > 0;
             current = find_parent_node(plant, current, tree_categories()), --steps) {
            auto* source = dynamic_cast<node_addressable_t*>(&plant.data(current));
            if (!source || !takes_address_pads(*source))
                continue;
            if (source->get_address() != addressable->get_address())
                set_node_address(context_.document, vertex, source->get_address());
            break;
        }
    }
    node.on_inserted(context_.document, vertex);
}

// ---- the call ----------------------------------------------------------------------------------

void allocate_addresses(doc::document_t& document, const tree_walker_t& walker, vertex_handle_t start,
                        const allocation_options_t& options)
{
    stats = {};
    plant_t& plant = document.plant_;
    if (!start || !plant.contains(start))
        return;
    // Levels are working data that undo does not restore: number them afresh.
    if (vertex_handle_t root = find_root_node(plant))
        number_pad_levels(plant, root);

    // Each device type prepares its nodes of the sub-tree (parents before children).
    {
        std::vector<vertex_handle_t> nodes;
        walk_tree(tree_walk_categories_t(tree_categories()), plant, start, false, [&](vertex_handle_t v) {
            if (plant.data(v).get_device_type_info())
                nodes.push_back(v);
        });
        for (vertex_handle_t v : nodes)
            if (plant.contains(v))
                if (doc::device_type_info_t* type = plant.data(v).get_device_type_info())
                    type->before_allocation(document, v);
    }

    allocation_context_t context(document, options);
    process_pad_hierarcy_t(context).walk(walker, plant, start);
    process_allocator_t(context).walk(walker, plant, start);

    vertex_handle_t connect_start = start;
    int best_depth = std::numeric_limits<int>::max();
    while (!context.queue_empty()) {
        allocation_record_t record = context.pop();
        context.place(record);
        vertex_handle_t owner = plant.contains(record.pad_vertex) ? plant.get_pad_owner(record.pad_vertex) : nullptr;
        if (!owner)
            continue;
        const int depth = context.depth(owner);
        if (depth < best_depth) {
            best_depth = depth;
            connect_start = owner;
        }
    }
    process_connect_t(context).walk(walker, plant, connect_start);
}

} // namespace plant::addresses
