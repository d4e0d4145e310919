#pragma once
// The check that a text of an IP entrance panel or of the plant root is held by no other
// node of the plant, and the lookup of the plant's master IP panel.
//
// A check is a validator: called with the typed text, it answers the error text (empty when
// the text is accepted). Pages bind it to their edit with text_check_binding_t:
//
//   const auto check = plant::make_ip_duplicate_check(plant, vertex);
//   plant::text_check_binding_t{&account, caption, check}.commit(typed);
//
// Both run on the GUI thread, inside the apply of a property page.
#include <functional>
#include <optional>
#include <string>

#include "devtypes/validation.hpp"

namespace plant {

class plant_t;
class vertex_data_t;
class node_plate_ip_t;
using vertex_handle_t = void*;

// The visits of a duplicate check: every vertex of the plant in vertex order; with a scope
// vertex, the child nodes of the scope over the tree categories instead, each written to
// the debug trace first.
void walk_duplicate_check(const plant_t& plant, vertex_handle_t scope,
                          const std::function<void(vertex_handle_t)>& visit);

// A text validator that refuses a text another node of one class already holds. Only nodes
// linked to the plant root count, the edited vertex never; the texts are compared with the
// ASCII letters a-z in capitals (other characters as they are). An empty text passes.
struct duplicate_check_t {
    // The compared text of a node; nullopt for data of another class.
    using getter_t = std::function<std::optional<std::wstring>(const vertex_data_t& data)>;

    const plant_t* plant_ = nullptr;
    vertex_handle_t vertex_ = nullptr; // the edited node's vertex
    vertex_handle_t scope_ = nullptr;  // when set, only its children are searched
    getter_t getter_;

    // "Duplicate value: <text as typed>", or empty.
    std::wstring operator()(const std::wstring& text) const;
};

// The getter of one text of the nodes of class Node.
template <class Node>
duplicate_check_t::getter_t duplicate_getter(std::function<std::wstring(const Node& node)> text)
{
    return [text = std::move(text)](const vertex_data_t& data) -> std::optional<std::wstring> {
        const auto* node = dynamic_cast<const Node*>(&data);
        if (!node)
            return std::nullopt;
        return text(*node);
    };
}

// The IP-panel form: the text of every IP, Kelvane and modular IP panel of the plant, by
// default its SIP user name (format_address).
duplicate_check_t make_ip_duplicate_check(const plant_t& plant, vertex_handle_t edited,
                                          std::function<std::wstring(const node_plate_ip_t& panel)> text = {});

// The root form: the character check first, the duplicate check among the plant's roots
// only when the characters pass.
struct root_text_validator_t {
    doc::char_validator_t chars_;
    duplicate_check_t duplicate_;

    std::wstring operator()(const std::wstring& text) const;
};

// The check of the root's MIFARE key A as typed: empty or 12 hexadecimal digits, compared
// with the clear keys of the other roots.
root_text_validator_t make_root_key_validator(const plant_t& plant, vertex_handle_t root);

// A text field checked by any validator: commit stores an accepted text in the target and
// shows "<caption> <error>" in a message box for a refused one, keeping the target. Never
// throws.
struct text_check_binding_t {
    std::wstring* target_ = nullptr;
    std::wstring caption_;
    std::function<std::wstring(const std::wstring& text)> validator_;

    // True when the text was accepted and stored.
    bool commit(const std::wstring& text) const;
};

// The plant's master IP panel: the last vertex, in vertex order, holding an IP panel of
// any of the three classes whose master_ is set and which is linked to the plant root;
// null when there is none.
vertex_handle_t find_master_ip_panel(const plant_t& plant);

} // namespace plant
