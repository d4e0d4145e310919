#include "devtypes/io_module_programs.hpp"

#include "base/text.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/programming_helper.hpp"

namespace plant {

io_module_programs_t& io_module_programs()
{
    static io_module_programs_t programs;
    return programs;
}

bool node_module_tsn08_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    if (const auto& program = io_module_programs().program_tsn08)
        return program(*this, helper, vertex);
    helper.note_left_out(translate(L"Relay module settings"));
    return false;
}

bool node_gresk3plim_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    if (const auto& program = io_module_programs().program_gresk3)
        return program(*this, helper, vertex);
    helper.note_left_out(translate(L"I/O module settings"));
    return false;
}

bool node_gresk3plim_t::after_programming(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    if (const auto& read = io_module_programs().read_gresk3)
        return read(*this, helper, vertex);
    helper.note_left_out(translate(L"I/O module read-back"));
    return false;
}

} // namespace plant
