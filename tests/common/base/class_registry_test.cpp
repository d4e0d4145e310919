// Entries by class: the most-derived registered class wins whatever the order of registration,
// and a class's entries follow those of its bases.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "base/class_registry.hpp"

namespace {

struct root_t {
    virtual ~root_t() = default;
};
struct middle_t : root_t {};
struct leaf_t : middle_t {};
struct other_t {
    virtual ~other_t() = default;
};
// Several bases, one of them virtual and one not public.
struct mixed_t : middle_t, virtual other_t {};
struct hidden_t : private other_t, public root_t {};
struct below_mixed_t : mixed_t {};

TEST(class_registry, a_class_derives_from_its_bases_through_every_kind_of_inheritance)
{
    struct case_t {
        const std::type_info& derived;
        const std::type_info& base;
        bool expected;
    };
    const case_t cases[] = {
        {typeid(leaf_t), typeid(leaf_t), true},
        {typeid(leaf_t), typeid(middle_t), true},
        {typeid(leaf_t), typeid(root_t), true},
        {typeid(root_t), typeid(leaf_t), false},
        {typeid(leaf_t), typeid(other_t), false},
        {typeid(mixed_t), typeid(other_t), true},
        {typeid(below_mixed_t), typeid(root_t), true},
        {typeid(below_mixed_t), typeid(other_t), true},
        {typeid(hidden_t), typeid(other_t), true},
        {typeid(int), typeid(root_t), false},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(lz::derives_from(c.derived, c.base), c.expected) << c.derived.name() << " / " << c.base.name();
}

using registry_t = lz::class_registry_t<std::string>;

std::string winner(const registry_t& registry, const std::type_info& type)
{
    const std::string* entry = registry.most_derived(type);
    return entry ? *entry : "none";
}

TEST(class_registry, the_most_derived_registered_class_wins_whichever_was_registered_first)
{
    registry_t derived_last;
    derived_last.add<root_t>("root");
    derived_last.add<middle_t>("middle");
    registry_t derived_first;
    derived_first.add<middle_t>("middle");
    derived_first.add<root_t>("root");
    for (const registry_t* registry : {&derived_last, &derived_first}) {
        EXPECT_EQ(winner(*registry, typeid(root_t)), "root");
        EXPECT_EQ(winner(*registry, typeid(middle_t)), "middle");
        // A class not registered takes the entry of its nearest registered base.
        EXPECT_EQ(winner(*registry, typeid(leaf_t)), "middle");
        EXPECT_EQ(winner(*registry, typeid(below_mixed_t)), "middle");
        EXPECT_EQ(winner(*registry, typeid(other_t)), "none");
    }
    // Of two registered bases neither of which derives from the other, the one added first.
    derived_first.add<other_t>("other");
    EXPECT_EQ(winner(derived_first, typeid(mixed_t)), "middle");
    registry_t other_first;
    other_first.add<other_t>("other");
    other_first.add<root_t>("root");
    EXPECT_EQ(winner(other_first, typeid(hidden_t)), "other");
}

TEST(class_registry, a_class_added_again_keeps_its_place_and_takes_the_new_entry)
{
    registry_t registry;
    registry.add<root_t>("root");
    registry.add<middle_t>("middle");
    registry.add<root_t>("root again");
    ASSERT_EQ(registry.rows().size(), 2u);
    EXPECT_EQ(*registry.rows()[0].type, typeid(root_t));
    EXPECT_EQ(winner(registry, typeid(root_t)), "root again");
    EXPECT_EQ(winner(registry, typeid(leaf_t)), "middle");
}

std::vector<std::string> all(const registry_t& registry, const std::type_info& type)
{
    std::vector<std::string> out;
    for (const std::string* entry : registry.all_of(type))
        out.push_back(*entry);
    return out;
}

TEST(class_registry, every_matching_class_gives_its_entries_after_those_of_its_bases)
{
    registry_t registry;
    registry.add<leaf_t>("leaf");
    registry.add<other_t>("other");
    registry.add<middle_t>("middle");
    registry.add<root_t>("root");
    EXPECT_EQ(all(registry, typeid(leaf_t)), (std::vector<std::string>{"root", "middle", "leaf"}));
    // Unrelated classes keep the order in which they were added.
    EXPECT_EQ(all(registry, typeid(below_mixed_t)), (std::vector<std::string>{"other", "root", "middle"}));
    EXPECT_EQ(all(registry, typeid(int)), (std::vector<std::string>{}));
}

} // namespace
