// Programming and session of the Tarn block. Not built yet: each fails with a clear error.
#include "blocks/block_nodes.hpp"

#include <stdexcept>

#include "base/text.hpp"

namespace plant {

namespace {

[[noreturn]] void tarn_block_unavailable()
{
    throw std::runtime_error(to_utf8(translate(L"Tarn block programming is not available in this version")));
}

} // namespace

bool node_blocktarn_t::program(net::programming_helper_t&, vertex_handle_t) { tarn_block_unavailable(); }
bool node_blocktarn_t::run_session_sequence(net::programming_helper_t&) { tarn_block_unavailable(); }
void node_blocktarn_t::open_and_read_plates(net::programming_helper_t&) { tarn_block_unavailable(); }

} // namespace plant
