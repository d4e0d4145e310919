#include "blocks/install.hpp"

#include "blocks/block_nodes.hpp"
#include "blocks/block_types.hpp"
#include "blocks/template_node.hpp"
#include "blocks/text_note.hpp"
#include "blocks/translation_page.hpp"

namespace plant {

void install_blocks()
{
    register_block_export_keys();
    doc::register_block_device_types();
    register_template_node();
    register_text_note();
    install_translation_page();
}

} // namespace plant
