#include "modular/program_dispatch.hpp"

#include "aspects/modular_panels.hpp"
#include "base/text.hpp"
#include "devtypes/programming_helper.hpp"
#include "modular/access_codes.hpp"
#include "modular/can_programming.hpp"
#include "modular/modular_tarn_programming.hpp"

namespace plant {

modular_programs_t& modular_programs()
{
    static modular_programs_t programs;
    return programs;
}

bool program_modular_node(node_physical_t& node, net::programming_helper_t& helper, vertex_handle_t vertex)
{
    if (auto* tarn = dynamic_cast<node_modular_tarn_t*>(&node))
        return program_modular_tarn_panel(*tarn, helper, vertex);
    if (auto* lite = dynamic_cast<node_modular_audio_lite_tarn_t*>(&node))
        return program_modular_lite_panel(*lite, helper, vertex);
    if (auto* can = dynamic_cast<node_modular_can_t*>(&node))
        return program_modular_can(*can, helper, vertex);
    if (auto* zefra = dynamic_cast<node_modular_zefra_t*>(&node); zefra && modular_programs().zefra)
        return modular_programs().zefra(*zefra, helper, vertex);
    helper.note_left_out(translate(L"Modular panel settings"));
    return false;
}

void install_modular_programming()
{
    modular_program_services().program = program_modular_node;
    net::install_access_code_writers();
}

} // namespace plant
