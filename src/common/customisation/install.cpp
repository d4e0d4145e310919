#include "customisation/install.hpp"

#include "customisation/package_lists.hpp"

namespace plant {

void install_customisation()
{
    resources::install_package_lists(); // the language names of the package lists
}

} // namespace plant
