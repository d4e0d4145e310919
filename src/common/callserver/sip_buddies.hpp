#pragma once
// The SIP accounts of the call-server database: the account record (one row of "sip_buddies"),
// the account kinds with the columns each sets, the passwords of generated accounts, the
// codec list of PABX peers and the digest that replaces a password on servers that store
// digests.
//
// Passwords. Generated accounts use a fixed SIP password (11 letters and digits), seven words
// chosen by account kind and a peer word. They are the devices' own, so they are device
// settings (shell/settings.hpp, secret form, private file) whose defaults are below; they are
// read once per database (load_sip_words) and never traced or logged. The random password
// numbers come from the source the database builder holds (the system's cryptographic
// generator unless a test injects one).
//
// The account record itself, plant::details::sip_buddies_row_t, is with the other row records
// (callserver/sql_tables.hpp); its set_account is defined here.
#include <cstdint>
#include <functional>
#include <string>

#include "callserver/sql_tables.hpp"

namespace plant {
class node_addressable_t;
class node_user_pabx_sip_t;
} // namespace plant


namespace net {

// The built-in texts of generated passwords.
struct sip_words_t {
    std::wstring fixed_password;     // 11 letters and digits
    std::wstring generic_word;       // 13 letters
    std::wstring user_word;          // 10
    std::wstring porter_word;        // 12
    std::wstring plate_word;         // 11
    std::wstring trunk_word;         // 14
    std::wstring gateway_trunk_word; // 13, instead of the trunk word for a block gateway
    std::wstring gateway_plate_word; // 10, instead of the plate word for a block gateway
    std::wstring peer_word;          // 9
};

// The device settings that hold the texts, in the order of sip_words_t, with their defaults.
struct sip_word_setting_t {
    const wchar_t* key;
    const wchar_t* default_value;
    std::wstring sip_words_t::*field;
};
inline constexpr std::size_t sip_word_setting_count = 9;
extern const sip_word_setting_t sip_word_settings[sip_word_setting_count];

// The texts from the device settings (defaults where a setting is missing or empty).
sip_words_t load_sip_words();
// The defaults alone.
sip_words_t default_sip_words();

// A source of random password numbers: any 32-bit values (the accounts use them modulo 2^31).
using sip_random_source_t = std::function<std::uint32_t()>;

// The codec list of a PABX peer: "alaw" (bit 0 of audio), "ulaw" (bit 1), "h264" (bit 0 of
// video), joined by ";"; empty when none is set.
std::wstring make_codec_list(std::uint32_t audio, std::uint32_t video);

// "002", the group and the unit of a porter's address (whatever its category).
std::wstring make_porter_account_code(std::uint32_t address);
// An Ossel gateway's account name: `prefix` ("001" trunk, "000" plate), the group of the
// address's high byte, "00000".
std::wstring make_gateway_account_name(const wchar_t* prefix, std::uint32_t address);

// The account kinds. Each starts from an empty row, applies set_account and sets its columns.
// "The node's SIP user name" is the node's format_address().
class sip_account_maker_t {
public:
    using row_t = plant::details::sip_buddies_row_t;

    // `block_gateway`: the database is for an Ossel block gateway (other gateway words);
    // `random`: the numbers of the generic accounts' passwords.
    sip_account_maker_t(sip_words_t words, bool block_gateway, sip_random_source_t random);

    // SIP receivers, Kestro 7 and Voskel masters and slaves of "Ip devices": the fixed SIP
    // password (marked); progressinband "yes" when the node's flag is set, else "never".
    row_t fixed_password(const plant::node_addressable_t& node) const;
    // SIP receivers of "Ip receivers": user word.
    row_t user(const plant::node_addressable_t& node) const;
    // SIP receivers of "Generic SIP", "App", "Sip GW"; Marlo SIP users of "Sip Ata" and
    // "Sip GW Ext": generic word (marked), then the peer word and a random number as secret;
    // progressinband "yes", or for a "generic-ios" receiver transport "tcp,udp" and "yes"
    // or "never" by its flag.
    row_t generic(const plant::node_addressable_t& node) const;
    // PABX users: fixed SIP password + user name (marked); a trusted peer authenticates by
    // address (host, port, no secret); allow := the codec list.
    row_t pabx_peer(const plant::node_user_pabx_sip_t& node) const;
    // Porters: the porter account code, porter word.
    row_t porter(const plant::node_addressable_t& node) const;
    // Entrance panels of "Plate IP": plate word.
    row_t ip_panel(const plant::node_addressable_t& node) const;
    // The two accounts of an Ossel gateway, from the group of its address's high byte:
    // "001" + group + "00000" with the trunk word, "000" + group + "00000" with the plate word
    // (the gateway words for a block gateway).
    row_t gateway_trunk(const plant::node_addressable_t& gateway) const;
    row_t gateway_plate(const plant::node_addressable_t& gateway) const;
    // A call server (real or virtual) at `address`: "server" + eight hexadecimal digits, no
    // marker, secret := peer word + the same digits; progressinband "yes", fromuser the user
    // name, context "external".
    row_t call_server(std::uint32_t address) const;
    // The same with host := `host` and port 0 (virtual servers of static masters).
    row_t call_server_with_host(std::uint32_t address, const std::wstring& host) const;

    bool block_gateway() const { return block_gateway_; }

private:
    row_t gateway_account(const plant::node_addressable_t& gateway, const wchar_t* prefix,
                          const std::wstring& word) const;

    sip_words_t words_;
    bool block_gateway_;
    sip_random_source_t random_;
};

} // namespace net
