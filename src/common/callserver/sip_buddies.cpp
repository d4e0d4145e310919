#include "callserver/sip_buddies.hpp"

#include <cstdio>

#include "base/text.hpp"
#include "callserver/server_database.hpp"
#include "core/nodes.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/sip_username.hpp"
#include "shell/settings.hpp"

namespace plant::details {

void sip_buddies_row_t::set_account(const std::wstring& user, const std::wstring& word)
{
    name = user;
    accountcode = user;
    defaultuser = user;
    username = user;
    secret = word + user;
    if (!word.empty())
        md5secret = secret;
}

} // namespace plant::details

namespace net {

using plant::details::sip_buddies_row_t;

const sip_word_setting_t sip_word_settings[sip_word_setting_count] = {
    {L"sip-fixed-password", L"Lz7Sip4Acct", &sip_words_t::fixed_password},
    {L"sip-generic-word", L"Genericaccess", &sip_words_t::generic_word},
    {L"sip-user-word", L"Receiverpw", &sip_words_t::user_word},
    {L"sip-porter-word", L"Porterdeskpw", &sip_words_t::porter_word},
    {L"sip-plate-word", L"Panelaccess", &sip_words_t::plate_word},
    {L"sip-trunk-word", L"Gatewaytrunkpw", &sip_words_t::trunk_word},
    {L"sip-gateway-trunk-word", L"Blocktrunkkey", &sip_words_t::gateway_trunk_word},
    {L"sip-gateway-plate-word", L"Blockplate", &sip_words_t::gateway_plate_word},
    {L"sip-peer-word", L"Serverkey", &sip_words_t::peer_word},
};

sip_words_t default_sip_words()
{
    sip_words_t words;
    for (const sip_word_setting_t& setting : sip_word_settings)
        words.*setting.field = setting.default_value;
    return words;
}

sip_words_t load_sip_words()
{
    sip_words_t words;
    for (const sip_word_setting_t& setting : sip_word_settings)
        words.*setting.field = cfg::get_device_secret(setting.key, setting.default_value);
    return words;
}

namespace {

std::wstring eight_hex_digits(std::uint32_t value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%08X", static_cast<unsigned>(value));
    return text;
}

// The progressinband flag of the nodes that carry one (receivers, masters, slaves).
bool node_progressinband(const plant::node_addressable_t& node)
{
    if (const auto* receiver = dynamic_cast<const plant::node_receiver_sip_t*>(&node))
        return receiver->progressinband_;
    if (const auto* master = dynamic_cast<const plant::ip_master_fields_t*>(&node))
        return master->progressinband_;
    if (const auto* slave = dynamic_cast<const plant::ip_slave_fields_t*>(&node))
        return slave->progressinband_;
    return false;
}

const wchar_t* yes_or_never(bool flag) { return flag ? L"yes" : L"never"; }

} // namespace

std::wstring make_codec_list(std::uint32_t audio, std::uint32_t video)
{
    std::wstring list;
    const auto add = [&list](bool set, const wchar_t* codec) {
        if (!set)
            return;
        if (!list.empty())
            list += L';';
        list += codec;
    };
    add(audio & 1u, L"alaw");
    add(audio & 2u, L"ulaw");
    add(video & 1u, L"h264");
    return list;
}

std::wstring make_porter_account_code(std::uint32_t address)
{
    return format_sip_username(L"002", sip_username_group((address >> 16) & 0xFF), address & 0xFFFF);
}

std::wstring make_gateway_account_name(const wchar_t* prefix, std::uint32_t address)
{
    return format_sip_username(prefix, sip_username_group((address >> 16) & 0xFF), 0);
}

sip_account_maker_t::sip_account_maker_t(sip_words_t words, bool block_gateway, sip_random_source_t random)
    : words_(std::move(words)), block_gateway_(block_gateway), random_(std::move(random))
{
}

sip_account_maker_t::row_t sip_account_maker_t::fixed_password(const plant::node_addressable_t& node) const
{
    row_t row;
    row.set_account(node.format_address(), std::wstring());
    row.secret = words_.fixed_password;
    row.md5secret = row.secret;
    row.progressinband = yes_or_never(node_progressinband(node));
    return row;
}

sip_account_maker_t::row_t sip_account_maker_t::user(const plant::node_addressable_t& node) const
{
    row_t row;
    row.set_account(node.format_address(), words_.user_word);
    return row;
}

sip_account_maker_t::row_t sip_account_maker_t::generic(const plant::node_addressable_t& node) const
{
    row_t row;
    row.set_account(node.format_address(), words_.generic_word);
    row.secret = words_.peer_word + eight_hex_digits(random_() & 0x7FFFFFFFu);
    row.progressinband = L"yes";
    const auto* receiver = dynamic_cast<const plant::node_receiver_sip_t*>(&node);
    if (receiver && plant::ip_type_key(*receiver) == L"generic-ios") {
        row.transport = L"tcp,udp";
        row.progressinband = yes_or_never(receiver->progressinband_);
    }
    return row;
}

sip_account_maker_t::row_t sip_account_maker_t::pabx_peer(const plant::node_user_pabx_sip_t& node) const
{
    row_t row;
    const std::wstring user = node.format_address();
    row.set_account(user, std::wstring());
    row.secret = words_.fixed_password + user;
    row.md5secret = row.secret;
    if (node.trusted_) {
        row.host = node.ip_;
        row.port = static_cast<std::int32_t>(node.port_);
        row.secret.clear();
        row.md5secret.clear();
    }
    row.allow = make_codec_list(node.audio_, node.video_);
    return row;
}

sip_account_maker_t::row_t sip_account_maker_t::porter(const plant::node_addressable_t& node) const
{
    row_t row;
    row.set_account(make_porter_account_code(node.get_address()), words_.porter_word);
    return row;
}

sip_account_maker_t::row_t sip_account_maker_t::ip_panel(const plant::node_addressable_t& node) const
{
    row_t row;
    row.set_account(node.format_address(), words_.plate_word);
    return row;
}

sip_account_maker_t::row_t sip_account_maker_t::gateway_account(const plant::node_addressable_t& gateway,
                                                                 const wchar_t* prefix, const std::wstring& word) const
{
    row_t row;
    row.set_account(make_gateway_account_name(prefix, gateway.get_address()), word);
    return row;
}

sip_account_maker_t::row_t sip_account_maker_t::gateway_trunk(const plant::node_addressable_t& gateway) const
{
    return gateway_account(gateway, L"001", block_gateway_ ? words_.gateway_trunk_word : words_.trunk_word);
}

sip_account_maker_t::row_t sip_account_maker_t::gateway_plate(const plant::node_addressable_t& gateway) const
{
    return gateway_account(gateway, L"000", block_gateway_ ? words_.gateway_plate_word : words_.plate_word);
}

sip_account_maker_t::row_t sip_account_maker_t::call_server(std::uint32_t address) const
{
    row_t row;
    row.set_account(format_server_username(address), std::wstring());
    row.secret = words_.peer_word + eight_hex_digits(address);
    row.progressinband = L"yes";
    row.fromuser = row.name;
    row.context = L"external";
    return row;
}

sip_account_maker_t::row_t sip_account_maker_t::call_server_with_host(std::uint32_t address,
                                                                      const std::wstring& host) const
{
    row_t row = call_server(address);
    row.host = host;
    row.port = 0;
    return row;
}

const sip_account_maker_t& server_database_t::accounts()
{
    if (!accounts_)
        accounts_.emplace(load_sip_words(), block_gateway_, [this] { return random_(); });
    return *accounts_;
}

void server_database_t::add_ossel_sip_accounts(const data_t& data, vertex_t, rows_t<sip_buddies_row_t>& rows,
                                               ossel_account_e account)
{
    const auto* gateway = dynamic_cast<const plant::node_ossel_t*>(&data);
    if (!gateway)
        return;
    rows.push_back(account == ossel_account_e::trunk_e ? accounts().gateway_trunk(*gateway)
                                                       : accounts().gateway_plate(*gateway));
}

} // namespace net
