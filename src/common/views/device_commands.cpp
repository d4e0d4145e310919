#include "views/device_commands.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addressing/allocation.hpp"
#include "base/assert.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_upgrade.hpp"
#include "core/graph_queries.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "core/view.hpp"
#include "devtypes/dragndrop.hpp"
#include "shell/status_msg.hpp"
#include "views/paste_notices.hpp"
#include "views/place_probe.hpp"
#include "views/subgraph.hpp"

namespace doc {

namespace {

void call(const std::function<void()>& function)
{
    if (function)
        function();
}

// Puts a text as it is in the status bar (context.status when set).
void post_text(const devices_view_context_t& context, const std::wstring& text)
{
    if (context.status)
        context.status(text);
    else
        status_msg_t(1) << text;
}

void post_status(const devices_view_context_t& context, const wchar_t* text) { post_text(context, translate(text)); }

void trace(const std::string& text)
{
    debug_line_t line;
    line.put_ascii(text.c_str());
}

void show_message(const std::wstring& message)
{
    if (message.empty())
        return;
    msg_box_t box(mb_ok_e);
    box << message;
}

// The box text of an exception that is no document error: a fault of the program itself
// says what to do (its own text goes to the debug log only), any other its reason.
std::wstring failure_text(const wchar_t* action, const std::exception& e)
{
    if (stdext::is_internal_fault(e))
        return stdext::internal_fault_message(translate(action), e);
    return format_t(translate(L"Cannot complete operation (%1)")) % from_utf8(e.what());
}

// Runs one user action (`action`, untranslated: "Paste") on the document. Any failure rolls
// the open transaction back and shows why; false then.
bool run_action(document_t& document, const wchar_t* action, const std::function<void()>& body)
{
    std::wstring message;
    try {
        body();
        return true;
    } catch (const document_exception_t& e) {
        message = e.message(document);
    } catch (const std::exception& e) {
        message = failure_text(action, e);
    } catch (...) {
        message = format_t(translate(L"Cannot complete operation (%1)")) % std::wstring(L"unknown error");
    }
    try {
        document.end_transaction(document, false, true);
    } catch (...) {
        // The roll-back keeps what it could not undo as an undo step; nothing more to do here.
    }
    show_message(message);
    return false;
}

bool is_root_item(const devices_view_context_t& context, vertex_handle_t vertex)
{
    return context.is_root_item ? context.is_root_item(vertex)
                                : vertex == plant::find_root_node(context.document->plant_);
}

// Copy's steps after the edit test: selection left, every view told, branch to clipboard.
void copy_to_clipboard(const devices_view_context_t& context, vertex_handle_t vertex, plant::subgraph_t& subgraph)
{
    call(context.select_none);
    context.document->refresh_views(0);
    subgraph.build(context.document->plant_, *context.walker, vertex);
    if (!plant::put_on_clipboard(subgraph))
        throw std::runtime_error("the clipboard cannot be opened");
}

// What a device to be placed needs: its name, whether a vertex of the plant takes it, and
// (when test_places is set) the pad categories it hangs on, for the places that are full.
// type, when known, lets the kinds of device that would take it be found by trying them in a
// scratch plant of the same kind.
struct placement_t {
    std::wstring name;
    std::function<bool(vertex_handle_t vertex)> accepts;
    device_type_info_t* type = nullptr;
    plant::category_mask_t categories;
    bool test_places = false;
};

// The vertex's own pads of the categories: whether it has one, one with room, one full (the
// pad's own edge to its owner counts among its edges).
struct places_t {
    bool any = false;
    bool free = false;
    bool full = false;
};

places_t places_of(const plant::plant_t& plant, vertex_handle_t vertex, const plant::category_mask_t& categories)
{
    places_t places;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != plant::own_pad_color_e)
            continue;
        const vertex_handle_t pad = plant.far_end(*it);
        const plant::vertex_data_t& data = plant.data(pad);
        if (!categories.test(static_cast<unsigned>(data.category())))
            continue;
        places.any = true;
        if (plant.get_degree(pad) < data.degree() + 1)
            places.free = true;
        else
            places.full = true;
    }
    return places;
}

// One kind of device the document's plant type offers (its shown palette rows, each kind once).
struct offered_kind_t {
    std::wstring name;
    device_type_info_t* type;
};

std::vector<offered_kind_t> offered_kinds(const document_t& document)
{
    std::vector<offered_kind_t> kinds;
    const device_type_ref_t* row = document.get_device_types();
    for (; row && row->key; ++row) {
        device_type_factory_t factory = nullptr;
        if (row->level == 0 || !find_device_type(row->key, factory) || !factory)
            continue;
        device_type_info_t* type = factory();
        if (!type)
            continue;
        const std::wstring name = type->get_display_name();
        if (std::none_of(kinds.begin(), kinds.end(), [&](const offered_kind_t& kind) { return kind.name == name; }))
            kinds.push_back({name, type});
    }
    return kinds;
}

vertex_handle_t probe_node(place_probe_t& probe, const offered_kind_t& kind) { return probe.node_of(*kind.type); }

// A device of the kind can go somewhere in the document's plant as it is now.
bool placeable_now(const document_t& document, const offered_kind_t& kind)
{
    document_t& writable = const_cast<document_t&>(document);
    const std::unique_ptr<dragndrop_handler_t> handler(kind.type->make_dragndrop_handler(writable));
    if (!handler)
        return false;
    bool placeable = false;
    plant::for_each_vertex(document.plant_, [&](vertex_handle_t vertex) {
        if (!placeable && dynamic_cast<const plant::node_t*>(&document.plant_.data(vertex)))
            placeable = handler->accepts(vertex) != 0;
    });
    return placeable;
}

// The way to a place for the device when nothing in the plant takes it yet: the kinds of device
// the plant type offers that take it and can be added now (first), or else the shortest chain
// of kinds that starts with one that can be added now and ends with one that takes it (each
// taking the next). Kinds are tried on nodes they build in a scratch plant of the same kind;
// the device's own kind and the kind of the device pointed at are never named. Empty when no
// such way is found.
struct way_t {
    std::vector<std::wstring> direct; // kinds that take it and can be added now
    std::vector<std::wstring> chain;  // from a kind that can be added now to one that takes it
};

way_t way_to_a_place(const document_t& document, const placement_t& placement, const std::wstring& target_kind)
{
    way_t way;
    if (!placement.type)
        return way;
    const std::vector<offered_kind_t> kinds = offered_kinds(document);
    place_probe_t probe(document);
    std::vector<vertex_handle_t> nodes;
    for (const offered_kind_t& kind : kinds)
        nodes.push_back(probe_node(probe, kind));
    const auto named = [&](std::size_t i) { return kinds[i].name != placement.name && kinds[i].name != target_kind; };

    // Breadth first from the device: level 1 takes the device, level n + 1 takes a kind of level n.
    constexpr std::size_t unreached = static_cast<std::size_t>(-1);
    std::vector<std::size_t> next(kinds.size(), unreached); // the kind this one takes, towards the device
    std::vector<bool> reached(kinds.size(), false);
    std::vector<std::size_t> level;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (named(i) && goes_under(probe, *placement.type, nodes[i])) {
            reached[i] = true;
            level.push_back(i);
        }
    for (std::size_t i : level)
        if (placeable_now(document, kinds[i]))
            way.direct.push_back(kinds[i].name);
    if (!way.direct.empty())
        return way;
    // A plant type's tree is shallow; the bound only keeps the search short.
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<std::size_t> upper;
        for (std::size_t taken : level) {
            for (std::size_t i = 0; i < kinds.size(); ++i)
                if (!reached[i] && named(i) && goes_under(probe, *kinds[taken].type, nodes[i])) {
                    reached[i] = true;
                    next[i] = taken;
                    upper.push_back(i);
                }
        }
        for (std::size_t i : upper)
            if (placeable_now(document, kinds[i])) {
                for (std::size_t k = i; k != unreached; k = next[k])
                    way.chain.push_back(kinds[k].name);
                return way;
            }
        level = std::move(upper);
    }
    return way;
}

// The kinds of device the document's plant type offers whose nodes own a place of one of the
// categories, in the order the plant type lists them (the device itself and the kind pointed
// at left out): the way named when the device's acceptance cannot be tried elsewhere.
std::vector<std::wstring> kinds_owning_places(const document_t& document, const plant::category_mask_t& categories,
                                              const std::wstring& own_name, const std::wstring& target_kind)
{
    std::vector<std::wstring> kinds;
    if (!categories.any())
        return kinds;
    place_probe_t probe(document);
    for (const offered_kind_t& kind : offered_kinds(document)) {
        if (kind.name == own_name || kind.name == target_kind)
            continue;
        const vertex_handle_t vertex = probe_node(probe, kind);
        if (vertex && places_of(probe.plant_, vertex, categories).any)
            kinds.push_back(kind.name);
    }
    return kinds;
}

// Why the device cannot be placed under the target: the target's places for it are all
// taken, or the kinds of device of this plant that would take it (or whose places for it are
// all taken), or that nothing in the plant takes it yet (naming the kinds of device that
// would, once added).
std::wstring placement_refusal_text(const document_t& document, const placement_t& placement, vertex_handle_t target)
{
    const plant::plant_t& plant = document.plant_;
    const std::wstring place = plant::get_node_name(plant, target);
    if (placement.test_places) {
        const places_t places = places_of(plant, target, placement.categories);
        if (places.any && !places.free)
            return format_t(translate(L"%1 cannot be placed under %2: its places for a %3 are all taken.")) %
                   placement.name % place % placement.name;
    }
    std::vector<std::wstring> kinds;
    std::vector<std::wstring> full_kinds;
    const vertex_handle_t root = plant::find_root_node(plant);
    const auto add_kind = [](std::vector<std::wstring>& list, const std::wstring& kind) {
        if (std::find(list.begin(), list.end(), kind) == list.end())
            list.push_back(kind);
    };
    plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (vertex == target || !dynamic_cast<const plant::node_named_t*>(&plant.data(vertex)))
            return;
        const device_type_info_t* owner = plant.data(vertex).get_device_type_info();
        // The plant's root is named as the plant (its type's display name is the palette's
        // heading, not a kind of device).
        const std::wstring kind =
            vertex == root ? static_cast<std::wstring>(format_t(translate(L"the plant %1")) %
                                                       plant::get_node_name(plant, vertex))
            : owner        ? owner->get_display_name()
                           : plant::get_node_name(plant, vertex);
        if (placement.accepts(vertex))
            add_kind(kinds, kind);
        else if (placement.test_places && places_of(plant, vertex, placement.categories).full)
            add_kind(full_kinds, kind);
    });
    const auto listed = [](const std::vector<std::wstring>& list) {
        std::wstring text;
        for (std::size_t i = 0; i < list.size() && i < 3; ++i)
            text += (i == 0 ? L"" : L", ") + list[i];
        return text;
    };
    std::wstring text = format_t(translate(L"%1 cannot be placed under %2.")) % placement.name % place;
    if (!kinds.empty())
        return text + L" " + static_cast<std::wstring>(format_t(translate(L"Place it under: %1.")) % listed(kinds));
    if (!full_kinds.empty())
        return text + L" " +
               static_cast<std::wstring>(format_t(translate(L"Its places under %1 are all taken.")) % listed(full_kinds));
    // Nothing in the plant takes it yet: the device it goes under may still be added. Only a
    // kind that can be added now is named, never the device pointed at.
    const device_type_info_t* target_type = plant.data(target).get_device_type_info();
    const std::wstring target_kind = target_type ? target_type->get_display_name() : std::wstring();
    way_t way = way_to_a_place(document, placement, target_kind);
    if (!placement.type && placement.test_places)
        way.direct = kinds_owning_places(document, placement.categories, placement.name, target_kind);
    if (!way.direct.empty())
        return text + L" " +
               static_cast<std::wstring>(format_t(translate(L"No device in this plant takes it yet: add a device "
                                                            L"that takes it first (%1), then place it under that.")) %
                                         listed(way.direct));
    if (!way.chain.empty()) {
        std::wstring steps = format_t(translate(L"add %1 first")) % way.chain.front();
        for (std::size_t i = 1; i < way.chain.size(); ++i)
            steps += L", " + static_cast<std::wstring>(format_t(translate(L"then %1 under it")) % way.chain[i]);
        return text + L" " +
               static_cast<std::wstring>(format_t(translate(L"No device in this plant takes it yet: %1, then place "
                                                            L"it under that.")) %
                                         steps);
    }
    return text + L" " + translate(L"No device in this plant takes it yet: add the device it goes under first.");
}

// "Cannot paste data." and, after " - ", the cause.
std::wstring cannot_paste_text(const std::wstring& cause)
{
    return std::wstring(translate(L"Cannot paste data.")) + L" - " + cause;
}

// Why the clipboard's sub-graph cannot go under the target (neither pasted nor merged).
std::wstring paste_refusal_text(const document_t& document, const plant::subgraph_t& subgraph, vertex_handle_t target)
{
    if (!subgraph.is_version_usable())
        return translate(L"the copied devices come from a newer version of this program.");
    const vertex_handle_t unplaced = subgraph.unplaced_vertex(document, target);
    if (!unplaced)
        return translate(L"the copied devices cannot be placed here.");
    const plant::vertex_data_t& copied = subgraph.graph().data(unplaced);
    const device_type_info_t* type = copied.get_device_type_info();
    placement_t placement;
    placement.name = type ? type->get_display_name() : copied.get_name();
    if (type && !is_type_offered(document, type))
        return format_t(translate(L"%1 cannot be placed in a %2.")) % placement.name % document.get_system_title();
    placement.accepts = [&](vertex_handle_t vertex) {
        return !subgraph.paste_categories(document, vertex, unplaced).empty();
    };
    placement.categories = subgraph.pastable_categories(unplaced);
    placement.test_places = true;
    return placement_refusal_text(document, placement, target);
}

} // namespace

bool can_cut_copy(const devices_view_context_t& context, vertex_handle_t vertex)
{
    if (vertex && context.walker->accepts(context.document->plant_, vertex))
        return true;
    post_status(context, L"Cannot cut/copy this object");
    return false;
}

void copy_item(const devices_view_context_t& context, vertex_handle_t vertex)
{
    if (!vertex || !can_cut_copy(context, vertex))
        return;
    try {
        plant::subgraph_t subgraph;
        copy_to_clipboard(context, vertex, subgraph);
        post_status(context, L"Data copied to clipboard");
    } catch (const std::exception& e) {
        trace(std::string("Copy error: ") + e.what());
        show_message(failure_text(L"Copy", e));
    }
}

void cut_item(const devices_view_context_t& context, vertex_handle_t vertex)
{
    if (!vertex)
        return;
    if (is_root_item(context, vertex)) {
        post_status(context, L"Cannot cut the whole plant");
        return;
    }
    if (!can_cut_copy(context, vertex))
        return;
    document_t& document = *context.document;
    const bool done = run_action(document, L"Cut", [&] {
        plant::subgraph_t subgraph;
        copy_to_clipboard(context, vertex, subgraph);
        subgraph.remove_originals(document);
        document.end_transaction(document, true, true);
    });
    if (done)
        post_status(context, L"Data copied to clipboard");
    call(context.reset_highlighting);
}

void delete_subtree(document_t& document, const plant::tree_walker_t& walker, vertex_handle_t vertex, bool force)
{
    plant::plant_t& plant = document.plant_;
    const std::uint32_t id = plant.get_vertex_id(vertex);
    plant::vertex_list_t children;
    walker.children_of(plant, vertex, children);
    std::vector<std::uint32_t> child_ids;
    for (vertex_handle_t child : children)
        child_ids.push_back(plant.get_vertex_id(child));
    for (std::uint32_t child_id : child_ids)
        if (vertex_handle_t child = plant.find_vertex(child_id))
            delete_subtree(document, walker, child, force);
    if (vertex_handle_t still = plant.find_vertex(id))
        document.delete_node(still, force);
}

void delete_item(const devices_view_context_t& context, vertex_handle_t vertex)
{
    if (!vertex)
        return;
    document_t& document = *context.document;
    call(context.select_none);
    document.refresh_views(0);
    call(context.discard_property_page);
    if (is_root_item(context, vertex) || !context.walker->accepts(document.plant_, vertex)) {
        post_status(context, L"Cannot delete this element");
    } else {
        run_action(document, L"Delete", [&] {
            if (context.delete_branch)
                context.delete_branch(vertex);
            else
                delete_subtree(document, *context.walker, vertex, false);
            document.end_transaction(document, true, true);
        });
    }
    call(context.reset_highlighting);
}

void paste_item(const devices_view_context_t& context, vertex_handle_t vertex)
{
    if (!vertex)
        return;
    document_t& document = *context.document;
    plant::subgraph_t subgraph;
    std::wstring error;
    if (!plant::get_from_clipboard(subgraph, &error)) {
        if (!error.empty()) {
            const std::wstring text =
                cannot_paste_text(format_t(translate(L"the clipboard holds no readable copy of devices (%1).")) % error);
            post_text(context, text);
            show_message(text);
        }
        call(context.reset_highlighting);
        return;
    }
    const wchar_t* success = nullptr;
    std::wstring refusal;
    // The pasted nodes' notices (replaced SIP accounts) are shown as one box at the end.
    paste_notices_t notices(document);
    const bool done = run_action(document, L"Paste", [&] {
        vertex_handle_t result = nullptr;
        if (subgraph.can_paste(document, vertex)) {
            result = subgraph.paste(document, vertex, true);
            success = L"Data pasted successfully.";
        } else if (!subgraph.can_merge(document, vertex)) {
            refusal = paste_refusal_text(document, subgraph, vertex);
            return;
        } else {
            result = subgraph.merge(document, vertex);
            success = L"Data merged successfully.";
        }
        if (!result) {
            // The copied top node cannot go into this document.
            refusal = subgraph.top_refusal().empty() ? paste_refusal_text(document, subgraph, vertex)
                                                     : subgraph.top_refusal();
            document.end_transaction(document, false, true);
            return;
        }
        upgrade_subtree(document, result);
        plant::addresses::allocate_addresses(document, *context.walker, result);
        document.end_transaction(document, true, true);
    });
    if (!refusal.empty()) {
        post_text(context, cannot_paste_text(refusal));
        return;
    }
    if (done && success)
        post_status(context, success);
    if (done)
        show_paste_summary(notices.take());
    call(context.reset_highlighting);
}

std::wstring drop_refusal_text(const document_t& document, dragndrop_handler_t& handler, vertex_handle_t target)
{
    const plant::plant_t& plant = document.plant_;
    if (!target || !plant.contains(target) || handler.accepts(target) != 0)
        return std::wstring();
    device_type_info_t* type = handler.get_device_type();
    placement_t placement;
    placement.name = type ? type->get_display_name() : translate(L"This device");
    placement.accepts = [&handler](vertex_handle_t vertex) { return handler.accepts(vertex) != 0; };
    placement.type = type;
    if (auto* add = dynamic_cast<dragndrop_handler_add_t*>(&handler)) {
        if (!is_type_offered(document, type))
            return format_t(translate(L"%1 cannot be placed in a %2.")) % placement.name % document.get_system_title();
        placement.categories = add->categories();
        placement.test_places = true;
    }
    // A type the plant kind limits in number: the plant holds as many as it takes.
    if (type && handler.get_capacity(target) == 0) {
        std::uint32_t present = 0;
        const std::wstring key = type->get_type_key();
        plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
            if (plant::get_type_key(plant, vertex) == key)
                ++present;
        });
        return format_t(translate(L"%1 cannot be placed under %2: a %3 takes at most %4 of them.")) % placement.name %
               plant::get_node_name(plant, target) % document.get_system_title() % format_number(present, 10);
    }
    return placement_refusal_text(document, placement, target);
}

void explain_refused_drop(const devices_view_context_t& context, dragndrop_handler_t& handler, vertex_handle_t target)
{
    if (!context.document)
        return;
    const std::wstring text = drop_refusal_text(*context.document, handler, target);
    if (!text.empty())
        post_text(context, text);
}

bool drop_device_type(const devices_view_context_t& context, dragndrop_handler_t* handler, vertex_handle_t target)
{
    call(context.reset_highlighting);
    if (!handler || !target)
        return false;
    document_t& document = *context.document;
    if (document.plant_.contains(target) && handler->accepts(target) == 0) {
        explain_refused_drop(context, *handler, target);
        return false;
    }
    return run_action(document, L"Adding the device", [&] {
        call(context.apply_property_page);
        trace("Item destination " + describe_vertex(document.plant_, target));
        const int category = handler->accepts(target);
        const std::size_t before = transaction_t::open_commands(document);
        // The allocation's hooks read the nodes this drop adds first (the Kestro-unit trim).
        document.clear_added_vertices();
        handler->drop(target);
        if (transaction_t::open_commands(document) == before) {
            // Nothing was built (the dialog was cancelled): no allocation, no undo step.
            document.end_transaction(document, true, true);
            return;
        }
        trace("Making connection " + plant::category_name(category));
        plant::addresses::allocate_addresses(document, *context.walker, target);
        document.end_transaction(document, true, true);
        if (context.expand)
            context.expand(target);
        // The drop went through: a reason given for an earlier refused drop no longer holds.
        post_text(context, std::wstring());
    });
}

} // namespace doc
