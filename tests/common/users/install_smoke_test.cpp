#include <gtest/gtest.h>

#include "users/install.hpp"
#include "users/type_wizards.hpp"
#include "users/user_wizards.hpp"

// The layer's start-up may run more than once (every fixture calls it).
TEST(users_install, runs_twice)
{
    plant::install_users();
    plant::install_users();
    SUCCEED();
}
