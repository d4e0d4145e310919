#pragma once
// The duplicate-value checks of user fields (badge codes, GSM access codes and call
// orders, unit call codes). The emptiness check, not_empty_validator_t, is in validation.hpp.
//
//   doc::unique_rfid_check(plant, edited)(L"ab12")  -> "Duplicate value: ab12" when another
//                                                      badge linked to the root has AB12
//   doc::unique_call_code_check(plant, edited)(L"12") -> a duplicate of a unit's "0012"
#include <string>
#include <type_traits>

#include "devtypes/user_nodes.hpp"
#include "devtypes/validation.hpp"

namespace doc {

// A duplicate check restricted to one node class: the values the getter answers for the
// other nodes of that class (all linked to the plant root; with a scope only the scope's
// tree children) are compared with the typed text, both with a-z in capitals and, for unit
// call codes, without leading zeros. An empty text is always accepted.
struct unique_value_check_t {
    duplicate_validator_t duplicate_;

    // "Duplicate value: <text as typed>", or empty when the text is accepted.
    std::wstring check(const std::wstring& text) const { return duplicate_(text); }
    std::wstring operator()(const std::wstring& text) const { return check(text); }
};

// The check of the values `getter` (a const member function of Node or of one of its
// bases, answering a wide text) reads from the Node objects of the plant. `vertex` is the
// edited node's vertex (never its own duplicate); `scope` a parent vertex, or null for the
// whole plant. Unit (node_user_marlo_t) checks also drop leading zeros.
template <class Node, class Getter>
unique_value_check_t make_unique_value_check(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                                             plant::vertex_handle_t scope, Getter getter)
{
    unique_value_check_t check;
    check.duplicate_.plant_ = &plant;
    check.duplicate_.vertex_ = vertex;
    check.duplicate_.parent_ = scope;
    check.duplicate_.filter_ = [](const plant::node_named_t& node) {
        return dynamic_cast<const Node*>(&node) != nullptr;
    };
    check.duplicate_.getter_ = [getter](const plant::node_named_t& node) {
        return (static_cast<const Node&>(node).*getter)();
    };
    check.duplicate_.strip_zeros_ = std::is_same_v<Node, plant::node_user_marlo_t>;
    return check;
}

// The checks the pages and the code collection use.
// Badge users' decrypted RFID, manual and IR codes, over the whole plant.
unique_value_check_t unique_rfid_check(const plant::plant_t& plant, plant::vertex_handle_t vertex);
unique_value_check_t unique_manual_code_check(const plant::plant_t& plant, plant::vertex_handle_t vertex);
unique_value_check_t unique_ircode_check(const plant::plant_t& plant, plant::vertex_handle_t vertex);
// GSM code users' access codes, over the whole plant.
unique_value_check_t unique_code_check(const plant::plant_t& plant, plant::vertex_handle_t vertex);
// GSM phone users' call orders among the children of `scope` (the enclosing "gsm_user"
// unit; see gsm_user_scope()).
unique_value_check_t unique_order_check(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                                        plant::vertex_handle_t scope);
// Units' call codes without leading zeros, over the whole plant.
unique_value_check_t unique_call_code_check(const plant::plant_t& plant, plant::vertex_handle_t vertex);

// The vertex's direct tree parent of type "gsm_user", or null.
plant::vertex_handle_t gsm_user_scope(const plant::plant_t& plant, plant::vertex_handle_t vertex);

} // namespace doc
