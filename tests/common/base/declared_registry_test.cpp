// Entries by declared id: read in the declared order whatever the order of registration; an id
// the owner did not declare is refused; a scoped entry puts back what was there.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/declared_registry.hpp"

namespace declared_registry_test {

using registry_t = lz::declared_registry_t<std::string>;

std::vector<std::string> in_order(const registry_t& registry)
{
    std::vector<std::string> out;
    for (const registry_t::row_t& row : registry.rows())
        if (row.entry)
            out.push_back(row.id + "=" + *row.entry);
    return out;
}

TEST(declared_registry, entries_come_in_the_declared_order_whatever_the_order_of_registration)
{
    registry_t registry{"first", "second", "third"};
    registry.add("third", "c");
    registry.add("first", "a");
    EXPECT_EQ(in_order(registry), (std::vector<std::string>{"first=a", "third=c"}));
    EXPECT_EQ(registry.missing(), (std::vector<std::string>{"second"}));
    // Registered again, an id keeps its place and takes the new entry.
    registry.add("second", "b");
    registry.add("first", "A");
    EXPECT_EQ(in_order(registry), (std::vector<std::string>{"first=A", "second=b", "third=c"}));
    EXPECT_TRUE(registry.missing().empty());
    ASSERT_NE(registry.find("second"), nullptr);
    EXPECT_EQ(*registry.find("second"), "b");
    registry.remove("second");
    EXPECT_EQ(registry.find("second"), nullptr);
    EXPECT_EQ(registry.find("fourth"), nullptr);
}

TEST(declared_registry, an_undeclared_id_is_refused_and_changes_nothing)
{
    registry_t registry{"first"};
    EXPECT_THROW(registry.add("frist", "a"), std::logic_error);
    EXPECT_THROW(registry.remove("frist"), std::logic_error);
    EXPECT_EQ(registry.rows().size(), 1u);
    EXPECT_EQ(registry.missing(), (std::vector<std::string>{"first"}));
}

TEST(declared_registry, a_scoped_entry_puts_back_what_was_there_also_on_an_exception)
{
    registry_t registry{"first", "second"};
    registry.add("first", "a");
    {
        lz::scoped_entry<std::string> replaced(registry, "first", std::string("x"));
        lz::scoped_entry<std::string> added(registry, "second", std::string("y"));
        EXPECT_EQ(in_order(registry), (std::vector<std::string>{"first=x", "second=y"}));
    }
    EXPECT_EQ(in_order(registry), (std::vector<std::string>{"first=a"}));
    try {
        lz::scoped_entry<std::string> removed(registry, "first", std::nullopt);
        EXPECT_EQ(registry.find("first"), nullptr);
        throw std::runtime_error("test");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(in_order(registry), (std::vector<std::string>{"first=a"}));
}

} // namespace declared_registry_test
