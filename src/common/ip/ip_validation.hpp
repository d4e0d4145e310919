#pragma once
// Checks of the texts typed on the pages of the IP devices: serial numbers, account user
// names and the values that must be unique in the plant (IP addresses of gateways, servers
// and monitors, SIP user names, serials, account user names), and two small text helpers of
// the backup rotation and the duplicated-address report.
//
// Every check answers the reason a text is refused, ready to follow the field's label, or an
// empty text when it is accepted:
//
//   doc::validate_serial_number(L"1234567")   -> " must have 8 chars"
//   doc::validator_and_t{
//       doc::unique_value_validator_t<plant::node_porter_t>{plant, edited, &plant::node_porter_t::get_address_text},
//       doc::validate_account_username}(typed)
//
// IP addresses are checked by doc::validate_ip_address, and a page commits a field through any
// of these checks with doc::make_text_field_binding (both panel_catalogue/panel_ip_validation.hpp).
#include <functional>
#include <string>

#include "base/text.hpp"
#include "core/document.hpp"
#include "panel_catalogue/duplicate_check.hpp"
#include "panel_catalogue/panel_ip_validation.hpp"

namespace doc {

// The 25 characters that serials and account user names must not hold, in their search order.
const std::wstring& ip_forbidden_chars();

// Empty, or exactly 8 characters none of them forbidden. " cannot contain X" (X the leftmost
// forbidden character), " must have 8 chars".
std::wstring validate_serial_number(const std::wstring& text);

// Not empty, no forbidden character, at most 20 characters. " cannot be empty",
// " cannot contain X", " cannot be longer than 20 chars".
std::wstring validate_account_username(const std::wstring& text);

// Refuses a text that another node of Class (or of a class derived from it) linked to the
// plant root already answers through the getter, comparing with the ASCII letters a-z in
// capitals; the edited vertex never clashes with itself and an empty text passes.
// "Duplicate value: <text as typed>".
template <class Class>
struct unique_value_validator_t {
    // The compared text of a candidate node.
    using getter_t = std::function<std::wstring(const Class& node)>;

    const plant::plant_t* plant_ = nullptr;
    vertex_handle_t edited_ = nullptr;
    getter_t getter_;

    unique_value_validator_t(const plant::plant_t& plant, vertex_handle_t edited, getter_t getter)
        : plant_(&plant), edited_(edited), getter_(std::move(getter))
    {
    }
    // A member function answering a wide text, or a UTF-8 one (the IP addresses).
    template <class Base>
    unique_value_validator_t(const plant::plant_t& plant, vertex_handle_t edited, std::wstring (Base::*getter)() const)
        : unique_value_validator_t(plant, edited, [getter](const Class& node) { return (node.*getter)(); })
    {
    }
    template <class Base>
    unique_value_validator_t(const plant::plant_t& plant, vertex_handle_t edited, std::string (Base::*getter)() const)
        : unique_value_validator_t(plant, edited, [getter](const Class& node) { return from_utf8((node.*getter)()); })
    {
    }
    // A text field (the receivers' serial_).
    template <class Base>
    unique_value_validator_t(const plant::plant_t& plant, vertex_handle_t edited, std::wstring Base::*field)
        : unique_value_validator_t(plant, edited, [field](const Class& node) { return node.*field; })
    {
    }

    std::wstring operator()(const std::wstring& text) const
    {
        const plant::duplicate_check_t check{plant_, edited_, nullptr, plant::duplicate_getter<Class>(getter_)};
        return check(text);
    }
};

// Two checks in order: the first message that is not empty.
struct validator_and_t {
    std::function<std::wstring(const std::wstring&)> first_;
    std::function<std::wstring(const std::wstring&)> second_;

    std::wstring operator()(const std::wstring& text) const;
};

} // namespace doc

// True when every character is one of "0123456789-_" (the empty text too): the stamp of a
// backup file name.
bool is_backup_stamp_text(const std::string& text);

// Cuts two node paths whose levels are separated by backslashes: `common` becomes what both
// share up to (without) the last backslash of their common start, and a and b keep what
// follows that position. A\B\C and A\B\D give A\B, C and D; two paths sharing no backslash
// give an empty common part and each loses its first character.
void split_common_path(std::wstring& common, std::wstring& a, std::wstring& b);
