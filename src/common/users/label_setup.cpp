#include "users/label_setup.hpp"

namespace plant {

void install_label_setup()
{
}

} // namespace plant
