#pragma once
// Checks of the IP settings typed on the pages of IP devices, and the binding that commits
// an IP address field through the check.
//
//   doc::validate_ip_address(L"10.0.0.1")      -> ""   (accepted)
//   doc::validate_ip_address(L"192.168.1.256") -> "IP address elements must lie between 0 and 255"
//
//   auto binding = doc::make_ip_address_binding(&copy.ip_, ip_label_.widget);
//   doc::commit_text_field(binding, ip_edit_.widget);   // refused: message box, ip_ kept
#include <string>

#include "panel_catalogue/duplicate_check.hpp"

namespace gui {
class object_t;
} // namespace gui

namespace doc {

// A check of a typed text: the reason it is refused (translated), empty when accepted.
using text_check_t = std::function<std::wstring(const std::wstring& text)>;

// A dotted IPv4 address, optionally followed by ":" and a port. The empty text is accepted.
// Elements are cut at every "." and ":"; each must hold decimal digits only and be at most
// 255, and there must be four of them (an element after a ":" that ends the fourth one is
// the port and counts as the fourth again).
std::wstring validate_ip_address(const std::wstring& text);

// A text field committed through a check (an accepted text stored unchanged, a refused one
// reported as "<caption> <reason>" with the field kept).
using text_field_binding_t = plant::text_check_binding_t;

// The caption is the label widget's text now (empty for a null widget).
text_field_binding_t make_text_field_binding(std::wstring* target, gui::object_t* caption_label, text_check_t check);
// The IP address binding: validate_ip_address as the check.
text_field_binding_t make_ip_address_binding(std::wstring* target, gui::object_t* caption_label);

// The field's text into the edit.
void show_text_field(const text_field_binding_t& binding, gui::object_t* edit);
// The edit's text through the binding. True when stored.
bool commit_text_field(const text_field_binding_t& binding, gui::object_t* edit);

} // namespace doc
