#include "blocks/install.hpp"

#include "blocks/block_nodes.hpp"

namespace plant {

void install_blocks()
{
    register_block_export_keys();
}

} // namespace plant
