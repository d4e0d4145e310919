#include "users/user_wizards.hpp"

namespace gui {

doc::build_wizard_t* make_user_wizard(const std::wstring& key)
{
    (void)key;
    return nullptr;
}

} // namespace gui
