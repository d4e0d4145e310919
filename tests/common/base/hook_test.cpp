// A single-function seam: its fall-back while nothing is installed, and the scoped replacement
// tests use.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/hook.hpp"

namespace {

TEST(hook, a_hook_nobody_installed_gives_its_fall_back)
{
    int calls = 0;
    lz::hook_t<void(int&)> notify;
    notify(calls);
    EXPECT_FALSE(notify);
    EXPECT_EQ(lz::hook_t<bool()>{}(), false);
    EXPECT_EQ(lz::hook_t<std::wstring(int)>{}(3), L"");
    EXPECT_EQ(lz::hook_t<const char*()>{}(), nullptr);
    EXPECT_EQ(lz::hook_t<bool(int)>{}.call_or(true, 1), true);
    EXPECT_EQ(lz::hook_t<std::wstring(int)>{nullptr}.call_or(L"the name", 1), L"the name");

    notify = [](int& count) { ++count; };
    notify(calls);
    EXPECT_EQ(calls, 1);
    const lz::hook_t<bool(int)> odd = [](int value) { return value % 2 == 1; };
    EXPECT_EQ(odd.call_or(true, 2), false) << "an installed hook answers itself";
    notify = nullptr;
    notify(calls);
    EXPECT_EQ(calls, 1);
}

TEST(hook, a_scoped_hook_replaces_the_hook_for_its_scope_and_puts_the_previous_back)
{
    lz::hook_t<int(int)> twice = [](int value) { return 2 * value; };
    {
        lz::scoped_hook seam(twice, [](int value) { return value + 100; });
        EXPECT_EQ(twice(1), 101);
    }
    EXPECT_EQ(twice(1), 2);
    try {
        lz::scoped_hook seam(twice, nullptr);
        EXPECT_EQ(twice(1), 0);
        throw std::runtime_error("the test ends early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(twice(1), 2) << "put back when the scope ends by an exception";

    lz::hook_t<void()> none;
    {
        lz::scoped_hook seam(none, [] {});
        EXPECT_TRUE(none);
    }
    EXPECT_FALSE(none);
}

} // namespace
