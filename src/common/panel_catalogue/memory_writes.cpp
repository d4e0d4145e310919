#include "panel_catalogue/memory_writes.hpp"

namespace net {

void push_memory_write_commands(prog_pool_t& pool, const std::string& data, std::uint32_t start)
{
    std::size_t end = data.size();
    while (end > 0) {
        const std::size_t count = end > memory_write_piece ? memory_write_piece : end;
        end -= count;
        packet_t bytes;
        bytes << le32_t(static_cast<std::uint32_t>(start + end));
        bytes.append_bytes(std::string_view(data).substr(end, count));
        pool.push_back(prog_value_t(memory_write_id, bytes));
    }
}

} // namespace net
