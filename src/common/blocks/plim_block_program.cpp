// Programming and read-back of the Plim block. Not built yet: both fail with a clear error.
#include "blocks/block_nodes.hpp"

#include <stdexcept>

#include "base/text.hpp"

namespace plant {

bool node_blockplim_t::program(net::programming_helper_t&, vertex_handle_t)
{
    throw std::runtime_error(to_utf8(translate(L"Plim block programming is not available in this version")));
}

bool node_blockplim_t::after_programming(net::programming_helper_t&, vertex_handle_t)
{
    throw std::runtime_error(to_utf8(translate(L"Plim block read-back is not available in this version")));
}

} // namespace plant
