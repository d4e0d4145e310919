#include "users/user_pages.hpp"

namespace plant {

void install_user_pages()
{
}

} // namespace plant
