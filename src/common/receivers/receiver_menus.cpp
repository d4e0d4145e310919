#include "receivers/receiver_menus.hpp"

#include <functional>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "programming/test_call.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_queries.hpp"
#include "receivers/switchboard_file.hpp"

namespace plant {

namespace {

node_menu_item_t receiver_menu_item(const wchar_t* caption, std::function<void()> action, const wchar_t* image)
{
    return node_menu_item_t{translate(caption), std::move(action), image};
}

// The node of that class at the vertex with that id, or null.
template <class Node>
Node* find_node(doc::document_t& document, std::uint32_t id, vertex_handle_t& vertex)
{
    vertex = document.plant_.find_vertex(id);
    return vertex ? dynamic_cast<Node*>(&document.plant_.data(vertex)) : nullptr;
}

} // namespace

void toggle_halvex_master(doc::document_t& document, vertex_handle_t vertex)
{
    doc::transaction_t transaction(document);
    const vertex_handle_t master = find_apartment_halvex_master(document.plant_, vertex);
    if (master)
        update_master(document, master, 0);
    if (master != vertex)
        update_master(document, vertex, 1);
}

namespace {

// The entries of one class at the physical level, where the node is in the plant; `append`
// gets the node, the document and the node's vertex id.
template <class Node, class Append>
void register_receiver_entries(Append append)
{
    register_menu_entries<Node>([append](Node& node, menu_level_e level, doc::document_t& document,
                                         std::vector<node_menu_item_t>& items, vertex_handle_t vertex) {
        if (level == menu_level_e::physical_e && vertex && document.plant_.contains(vertex))
            append(node, &document, document.plant_.get_vertex_id(vertex), items);
    });
}

} // namespace

void install_receiver_menus()
{
    register_receiver_entries<node_receiver_simple_t>(
        [](node_receiver_simple_t& node, doc::document_t* target, std::uint32_t id, auto& items) {
            if (node.get_identifier().empty())
                return;
            items.push_back(receiver_menu_item(
                L"Call...",
                [target, id] {
                    vertex_handle_t found = nullptr;
                    if (auto* receiver = find_node<node_receiver_simple_t>(*target, id, found))
                        net::emulate_call(*target, *receiver, found, 0);
                },
                L"call.png"));
        });
    // After the receiver's "Call...".
    register_receiver_entries<node_receiver_halvex_fenn_t>(
        [](node_receiver_halvex_fenn_t& halvex, doc::document_t* target, std::uint32_t id, auto& items) {
            items.push_back(receiver_menu_item(
                halvex.master_ != 0 ? L"Make slave" : L"Make master",
                [target, id] {
                    vertex_handle_t found = nullptr;
                    if (find_node<node_receiver_halvex_fenn_t>(*target, id, found))
                        toggle_halvex_master(*target, found);
                },
                L""));
        });
    register_receiver_entries<node_drassa_sb_t>(
        [](node_drassa_sb_t& node, doc::document_t* target, std::uint32_t id, auto& items) {
            if (node.get_identifier().empty())
                return;
            items.push_back(receiver_menu_item(
                L"Build SD users file",
                [target, id] {
                    vertex_handle_t found = nullptr;
                    if (const auto* board = find_node<node_drassa_sb_t>(*target, id, found))
                        export_drassa_sb_data(*board, target->plant_, id);
                },
                L""));
        });
}

} // namespace plant
