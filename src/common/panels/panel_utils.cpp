#include "panels/panel_utils.hpp"

#include "base/text.hpp"
#include "link/packet_istream.hpp"
#include "link/wire.hpp"
#include "programming/pool_sender.hpp"

#include <exception>

namespace net {

packet_t& packet_put_bytes5(packet_t& packet, const bytes5_t& bytes)
{
    packet.append_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return packet;
}

prog_value_t make_prog_value_5bytes(std::uint16_t id, const bytes5_t& bytes)
{
    return make_prog_value(id, bytes);
}

bool request_list_record(prog_pool_step_t& step, std::uint16_t code, panel_list_record_t& record)
{
    packet_istream_t reply;
    if (!step.request(code, reply))
        return false;
    reply.read_u32(record.value).read_u16(record.extra);
    return true;
}

bool read_panel_list(prog_pool_step_t& step, std::vector<panel_list_record_t>& records, std::size_t max_count)
{
    if (!step.request_no_reply(wire::plim_list_start))
        return false;
    try {
        for (std::size_t count = 0; count < max_count; ++count) {
            panel_list_record_t record;
            if (!request_list_record(step, wire::plim_list_next, record))
                break;
            records.push_back(record);
        }
    } catch (const std::exception&) {
        // The list ends here; what was read stays.
    }
    return true;
}

} // namespace net

namespace plant {

bool natural_text_less_t::operator()(const std::wstring& a, const std::wstring& b) const
{
    return compare_natural_nocase(a, b) < 0;
}

bool natural_text_less_t::operator()(const wchar_t* a, const wchar_t* b) const
{
    return compare_natural_nocase(a ? a : L"", b ? b : L"") < 0;
}

bool natural_text_less_t::operator()(const std::wstring* a, const std::wstring* b) const
{
    return (*this)(*a, *b);
}

bool short_code_name_less(const short_code_t& a, const short_code_t& b)
{
    return compare_natural_nocase(a.name, b.name) < 0;
}

bool short_code_named_less(const short_code_t& a, const short_code_t& b)
{
    if ((a.flags & short_code_t::name_e) && (b.flags & short_code_t::name_e) && a.name != b.name)
        return a.name.compare(b.name) < 0;
    return a.address < b.address;
}

bool is_path_separator(wchar_t c) noexcept { return c == L'/'; }

} // namespace plant
