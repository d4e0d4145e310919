#include "blocks/install.hpp"

#include "blocks/block_nodes.hpp"
#include "blocks/block_types.hpp"
#include "blocks/template_node.hpp"
#include "blocks/text_note.hpp"

namespace plant {

void install_blocks()
{
    register_block_export_keys();
    doc::register_block_device_types();
    register_template_node();
    register_text_note();
}

} // namespace plant
