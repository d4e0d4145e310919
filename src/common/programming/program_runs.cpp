// The program dialog behind the programming commands.
#include "programming/program_commands.hpp"

namespace net {

void install_program_dialog() {}

} // namespace net
