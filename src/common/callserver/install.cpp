#include "callserver/install.hpp"

namespace plant {

void install_callserver()
{
}

} // namespace plant
