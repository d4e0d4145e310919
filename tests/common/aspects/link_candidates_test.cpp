// The walk that offers the nodes a pad may be linked to, with its special vertex and key list.
#include "aspects/link_candidates.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linked_fixture.hpp"

namespace candidates_test {

using plant::vertex_handle_t;
using namespace linked_test;

// Top
//   A - A1
//   S (plate-na-can) - S1 - S2
//   B - D (plate-can-rfid) - D1
struct candidates_plant_t : linked_test::plant_t {
    candidates_plant_t()
    {
        top = branch(plain_key, L"Top");
        a = branch(plain_key, L"A", below(top));
        node(plain_key, L"A1", below(a));
        s = branch(na_can_key, L"S", below(top));
        auto s1 = branch(plain_key, L"S1", below(s));
        node(plain_key, L"S2", below(s1));
        auto b = branch(plain_key, L"B", below(top));
        d = branch(can_rfid_key, L"D", below(b));
        node(plain_key, L"D1", below(d));
    }
    std::vector<std::wstring> offers(vertex_handle_t start, vertex_handle_t special,
                                     const std::optional<std::vector<std::wstring>>& keys)
    {
        std::vector<std::wstring> out;
        plant::collect_link_candidates(
            graph(), [&](const plant::plant_t& p, vertex_handle_t v) { out.push_back(p.data(v).get_name()); }, start,
            special, keys ? &*keys : nullptr);
        return out;
    }
    vertex_handle_t top, a, s, d;
};

enum class start_e { top, s, none };
enum class special_e { s, d };

struct candidates_case_t {
    const char* name;
    start_e start;
    special_e special;
    std::optional<std::vector<std::wstring>> keys;
    std::vector<std::wstring> offered;
};

class link_candidates_walk : public ::testing::TestWithParam<candidates_case_t> {};

TEST_P(link_candidates_walk, offers_the_tree_below_the_start)
{
    const candidates_case_t& c = GetParam();
    candidates_plant_t p;
    const vertex_handle_t start = c.start == start_e::top ? p.top : c.start == start_e::s ? p.s : nullptr;
    const vertex_handle_t special = c.special == special_e::s ? p.s : p.d;
    EXPECT_EQ(p.offers(start, special, c.keys), c.offered);
}

const std::vector<std::wstring> na_can{L"plate-na-can"};
const candidates_case_t candidates_cases[] = {
    {"special_start_without_keys", start_e::s, special_e::s, std::nullopt, {L"S1", L"S2"}},
    {"special_start_with_an_empty_list", start_e::s, special_e::s, std::vector<std::wstring>{}, {L"S1", L"S2"}},
    {"special_start_with_its_key", start_e::s, special_e::s, na_can, {L"S", L"S1", L"S2"}},
    {"special_child_with_its_key",
     start_e::top,
     special_e::s,
     std::vector<std::wstring>{L"plate-can-rfid", L"plate-na-can"},
     {L"Top", L"A", L"A1", L"S", L"S1", L"S2", L"B", L"D", L"D1"}},
    {"special_child_without_its_key",
     start_e::top,
     special_e::s,
     std::vector<std::wstring>{L"plate-can-rfid"},
     {L"Top", L"A", L"A1", L"B", L"D", L"D1"}},
    {"special_child_without_keys", start_e::top, special_e::s, std::nullopt, {L"Top", L"A", L"A1", L"B", L"D", L"D1"}},
    {"special_two_levels_down_is_never_offered",
     start_e::top,
     special_e::d,
     std::vector<std::wstring>{L"plate-can-rfid"},
     {L"Top", L"A", L"A1", L"S", L"S1", L"S2", L"B"}},
    {"key_twice_offers_a_special_start_twice",
     start_e::s,
     special_e::s,
     std::vector<std::wstring>{L"plate-na-can", L"plate-na-can"},
     {L"S", L"S", L"S1", L"S2"}},
    {"key_twice_walks_a_special_child_twice",
     start_e::top,
     special_e::s,
     std::vector<std::wstring>{L"plate-na-can", L"plate-na-can"},
     {L"Top", L"A", L"A1", L"S", L"S", L"S1", L"S2", L"S", L"S", L"S1", L"S2", L"B", L"D", L"D1"}},
    {"null_start_offers_nothing", start_e::none, special_e::s, na_can, {}},
};

INSTANTIATE_TEST_SUITE_P(cases, link_candidates_walk, ::testing::ValuesIn(candidates_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(link_candidates_trace, describes_the_start_and_each_child_and_nothing_for_a_null_start)
{
    candidates_plant_t p;
    {
        trace_capture_t trace;
        p.offers(nullptr, p.s, std::nullopt);
        EXPECT_TRUE(trace.lines().empty());
    }
    trace_capture_t trace;
    p.offers(p.a, nullptr, std::nullopt);
    // The start, then its child seen from the start and again as the start of its walk.
    const std::vector<std::string> lines = trace.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("A(", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("A1(", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], lines[1]);
}

} // namespace candidates_test
