#include "io/gresk_rules.hpp"

#include "io/aux_tree.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/view.hpp"
#include "devtypes/prog_value.hpp"
#include "io/io_graph.hpp"
#include "link/packet.hpp"
#include "panel_catalogue/pool_contributors.hpp"

namespace plant {

namespace {

// One document named as a rules document: whether its plant is an IP plant is decided once,
// on the GUI thread, so that the programming thread never reads the document itself.
struct named_document_t {
    doc::document_t* document = nullptr;
    const plant_t* plant = nullptr;
    bool ip = true;
    // Expires when the document closes.
    std::weak_ptr<const void> alive;
};

struct rules_documents_t {
    std::mutex mutex;
    std::vector<named_document_t> named;
    // The document named last (an entry of `named` while it is open).
    std::weak_ptr<const void> current;
};

rules_documents_t& rules_documents()
{
    static rules_documents_t documents;
    return documents;
}

bool offers_ip_devices(const doc::document_t& document)
{
    for (const wchar_t* key : {L"brakka-loc", L"brakka-sip", L"generic-ios"})
        if (doc::is_device_type_allowed(document, key))
            return true;
    return false;
}

// Address categories whose blocks never become rules: 0xD10000, 0xE40000, 0xF00000,
// 0xF80000 and 0xE00000 on.
bool is_skipped_category(unsigned category)
{
    return category == 2 || category == 8 || category == 10 || category == 12 || category == 13;
}

// The entry of the document named last while it is open; null otherwise. Under the mutex.
const named_document_t* current_entry(const rules_documents_t& documents)
{
    const auto current = documents.current.lock();
    if (!current)
        return nullptr;
    for (const named_document_t& entry : documents.named)
        if (entry.alive.lock() == current)
            return &entry;
    return nullptr;
}

} // namespace

void set_gresk_rules_document(doc::document_t* document)
{
    rules_documents_t& documents = rules_documents();
    std::lock_guard lock(documents.mutex);
    std::erase_if(documents.named, [](const named_document_t& entry) { return entry.alive.expired(); });
    if (!document) {
        documents.current.reset();
        return;
    }
    auto held = std::find_if(documents.named.begin(), documents.named.end(),
                             [document](const named_document_t& entry) { return entry.document == document; });
    if (held == documents.named.end()) {
        documents.named.push_back({document, &document->plant_, offers_ip_devices(*document), document->lifetime()});
        held = std::prev(documents.named.end());
    }
    documents.current = held->alive;
}

doc::document_t* gresk_rules_document()
{
    rules_documents_t& documents = rules_documents();
    std::lock_guard lock(documents.mutex);
    const named_document_t* current = current_entry(documents);
    return current ? current->document : nullptr;
}

bool is_ip_rules_plant(const plant_t& plant)
{
    rules_documents_t& documents = rules_documents();
    std::lock_guard lock(documents.mutex);
    // The document that holds the plant decides: a second open document must not decide the
    // rules of the plant programmed.
    for (const named_document_t& entry : documents.named)
        if (entry.plant == &plant && !entry.alive.expired())
            return entry.ip;
    const named_document_t* current = current_entry(documents);
    return current ? current->ip : true;
}

void build_gresk_rules(const plant_t& plant, vertex_handle_t event, std::uint32_t code, aux_entry_list_t& list)
{
    const bool ip = is_ip_rules_plant(plant);
    {
        debug_line_t line;
        line.put_string(L"\nRules Gresk3: plant -> ");
        line.put_string(ip ? L"IP" : L"NON IP");
    }
    const vertex_handle_t pad = plant.find_pad(event, plimevent_target_e);
    if (!pad)
        return;
    typed_neighbour_iterator_t<node_named_t> attached(plant, pad, attach_color_e);
    if (attached.at_end())
        return;
    const vertex_handle_t source = attached.vertex();
    const auto& node = dynamic_cast<const node_named_t&>(plant.data(source));
    const auto kind = static_cast<std::uint8_t>(code);
    if (auto* addressable = dynamic_cast<const node_addressable_t*>(&node)) {
        const std::uint32_t address = addressable->get_bus_address(plant, source);
        list.push_back({kind, address, 0xFFFFFFFFu});
        debug_line_t line;
        line.put_string(L"Rule: -0x");
        line.put_uint(address, 16, 6);
        line.put_string(L"  Device:");
        line.put_string(node.get_name().c_str());
    }
    {
        debug_line_t line;
        line.put_string(from_utf8(doc::describe_vertex(plant, source)).c_str());
    }
    for (auto [it, end] = plant.incident_edges(source); it != end; ++it) {
        if (plant.edge_color(*it) != own_pad_color_e)
            continue;
        auto* block = dynamic_cast<const pad_address_t*>(&plant.data(plant.far_end(*it)));
        if (!block)
            continue;
        const unsigned category = addresses::get_address_category(block->start_);
        if (category >= addresses::address_category_count) {
            debug_line_t line;
            line.put_string(L"Unknown address type ");
            line.put_uint(block->start_, 16, 8);
            continue;
        }
        if (is_skipped_category(category) || (!ip && category != 0))
            continue;
        const std::uint64_t bits = std::uint64_t(block->bits_per_level_) + block->bits_per_block_;
        const auto range = bits >= 32 ? 0u : static_cast<std::uint32_t>(0xFFFFFFFFull << bits);
        merge_aux_entry(list, {kind, block->start_, range});
    }
}

void install_gresk_rules()
{
    set_gresk_rule_builder(&build_gresk_rules);
    pool_contributors().add(pool_contributor::aux_table, [](const pool_request_t& request) {
        net::add_aux_table_packets(request.plant, request.panel, *request.pool);
    });
    pool_contributors().add(pool_contributor::event_rules, [](const pool_request_t& request) {
        net::add_event_rule_packets(request.plant, request.panel, *request.pool);
    });
}

} // namespace plant

namespace net {

void add_aux_table_packets(const plant::plant_t& plant, plant::vertex_handle_t vertex, prog_pool_t& pool)
{
    add_aux_table_values(pool, 64, plant::gather_aux_tree(plant, vertex));
}

void add_event_rule_packets(const plant::plant_t& plant, plant::vertex_handle_t vertex, prog_pool_t& pool)
{
    constexpr std::uint16_t rule_id = 0x003C;
    pool.push_back(prog_value_t(static_cast<std::uint16_t>(rule_id | 0x4000)));
    std::vector<plant::input_rule_t> rules = plant::collect_input_rules(plant, vertex);
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    for (const auto& [address, input] : rules) {
        packet_ostream_t bytes;
        bytes << le32_t(address) << le32_t(input);
        pool.push_back(prog_value_t(rule_id, bytes));
    }
}

} // namespace net
