// The wizards' kept proposals: each value registered goes back to what it held when it was
// registered, at every restart, and only then.
#include "core/wizard_proposals.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(wizard_proposals, a_restart_brings_every_kept_value_back_to_its_first_state)
{
    // Kept values live as long as the process (the restarts hold references to them).
    static std::wstring name = L"Unit";
    static std::map<std::wstring, int> counts{{L"block_plim", 1}};
    static const bool kept = doc::keep_per_plant(name) && doc::keep_per_plant(counts);
    ASSERT_TRUE(kept);
    name = L"Unit 3";
    counts[L"block_plim"] = 4;
    counts[L"block-ip"] = 2;
    EXPECT_EQ(name, L"Unit 3") << "nothing restarts before it is asked";
    doc::restart_wizard_proposals();
    EXPECT_EQ(name, L"Unit");
    EXPECT_EQ(counts, (std::map<std::wstring, int>{{L"block_plim", 1}}));
    name = L"Unit 1";
    doc::restart_wizard_proposals();
    EXPECT_EQ(name, L"Unit") << "every restart, not only the first";
}
