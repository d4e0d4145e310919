#pragma once
// The automatic SIP user name of an addressable node, from its bus address.
#include <cstdint>
#include <string>

namespace plant {
class node_addressable_t;
} // namespace plant

namespace net {

// The user name of the address: a three-character prefix by address category, a
// three-digit group and a five-digit unit ("server" and eight hexadecimal digits for a
// call server); empty for an address without a name.
std::wstring make_sip_username(std::uint32_t address);
std::wstring make_sip_username(const plant::node_addressable_t& node);

// The three-digit group of an address's bits 16 to 23 (`hi`), as the user names count it.
unsigned sip_username_group(unsigned hi);
// A user name of `prefix`, the group as three decimal digits and the unit as five.
std::wstring format_sip_username(const wchar_t* prefix, unsigned group, unsigned unit);
// "server" and the whole address as eight upper-case hexadecimal digits.
std::wstring format_server_username(std::uint32_t address);

// Installs make_sip_username in the node services' sip_username hook.
void install_sip_username();

} // namespace net
