#include "blocks/install.hpp"

#include "blocks/block_nodes.hpp"
#include "blocks/translation_page.hpp"

namespace plant {

void install_blocks()
{
    register_block_export_keys();
    install_translation_page();
}

} // namespace plant
