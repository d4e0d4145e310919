// The reading of the hook tables from the code and the check over them that the program's
// hook test runs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hook_tables.hpp"

namespace {

using hook_tables::hook_row_t;
using hook_tables::registry_row_t;
using hook_tables::table_row_t;

struct demo_services_t {
    std::function<void(int)> first;
    int count = 0;
    std::function<bool(const std::string&, int)> second{};
    std::wstring text;
    std::function<int()> third = [] { return 1; };
};

TEST(hook_tables, installed_members_are_the_function_members_in_order)
{
    demo_services_t table;
    table.first = [](int) {};
    EXPECT_EQ(hook_tables::installed_members(table), (std::vector<bool>{true, false, true}));
    table.third = nullptr;
    table.second = [](const std::string&, int) { return true; };
    EXPECT_EQ(hook_tables::installed_members(table), (std::vector<bool>{true, true, false}));
}

const char* const demo_header = R"(#pragma once
// struct commented_t { std::function<void()> x; }; commented_t& commented();
namespace demo {

using reader_t =
    std::function<int()>;

struct demo_services_t {
    // The first; "not_a_member;" in a comment.
    std::function<void(int)> first;
    int count = 0;
    std::function<bool(const std::string& text,
                       int)> second{};
    reader_t third = [] { return 1; };
    static std::function<void()> shared;
    std::function<void()> make() const { return {}; }
    std::function<void()> after;
};
demo_services_t& demo_services();

struct value_t {
    std::function<void()> action;
};

reader_t& demo_reader();
std::function<void(const std::wstring&)>& demo_seam();
void demo_plain();

} // namespace demo
)";

hook_tables::declared_t demo_declared()
{
    return hook_tables::read_declared({{"demo/demo.hpp", demo_header}});
}

TEST(hook_tables, the_code_gives_each_table_with_its_hooks_and_the_free_hooks)
{
    const hook_tables::declared_t declared = demo_declared();
    ASSERT_EQ(declared.tables.size(), 1u);
    EXPECT_EQ(declared.tables[0].type, "demo_services_t");
    EXPECT_EQ(declared.tables[0].accessor, "demo_services");
    EXPECT_EQ(declared.tables[0].header, "demo/demo.hpp");
    EXPECT_EQ(declared.tables[0].members, (std::vector<std::string>{"first", "second", "third", "after"}));
    std::vector<std::string> hooks;
    for (const hook_tables::declared_hook_t& hook : declared.hooks)
        hooks.push_back(hook.accessor);
    EXPECT_EQ(hooks, (std::vector<std::string>{"demo_reader", "demo_seam"}));
}

struct fault_case_t {
    const char* what;
    std::vector<bool> members;     // the table's members as the program has them
    bool table_read;               // the hook test reads the table
    bool seam_read;                // and the free hook demo_seam
    std::set<std::string> fall_backs;
    std::vector<std::string> faults;
};

TEST(hook_tables, every_unset_or_unread_hook_is_a_fault_unless_named_as_a_fall_back)
{
    const std::vector<fault_case_t> cases = {
        {"all installed", {true, true, true, true}, true, true, {}, {}},
        {"a member unset", {true, false, true, true}, true, true, {},
         {"demo_services().second (demo/demo.hpp) is not installed"}},
        {"an unset member named as a fall-back", {true, false, true, true}, true, true, {"demo_services.second"}, {}},
        {"a table the test does not read", {}, false, true, {},
         {"the hook table demo_services_t (demo/demo.hpp, demo_services()) is not read by the hook test"}},
        {"a member added to the code only", {true, true, true}, true, true, {},
         {"demo_services(): 4 hooks in the code, 3 at run time"}},
        {"a free hook the test does not read", {true, true, true, true}, true, false, {},
         {"the hook demo_seam() (demo/demo.hpp) is not read by the hook test"}},
        {"a fall-back the code no longer has", {true, true, true, true}, true, true, {"demo_services.gone"},
         {"the fall-back demo_services.gone is not in the code"}},
    };
    const hook_tables::declared_t declared = demo_declared();
    for (const fault_case_t& c : cases) {
        std::vector<table_row_t> tables;
        if (c.table_read)
            tables.push_back({"demo_services", [&c] { return c.members; }});
        std::vector<hook_row_t> hooks = {{"demo_reader", [] { return true; }}};
        if (c.seam_read)
            hooks.push_back({"demo_seam", [] { return true; }});
        EXPECT_EQ(hook_tables::hook_faults(declared, tables, hooks, c.fall_backs), c.faults) << c.what;
    }
    // A row for a table the code no longer declares.
    std::vector<table_row_t> stale = {{"demo_services", [] { return std::vector<bool>(4, true); }},
                                      {"old_services", [] { return std::vector<bool>{}; }}};
    EXPECT_EQ(hook_tables::hook_faults(declared, stale, {{"demo_reader", [] { return true; }}, {"demo_seam", [] { return true; }}}, {}),
              (std::vector<std::string>{"the hook test reads old_services(), which the code does not declare as a hook table"}));
}

// ---- registries and lz::hook_t members -------------------------------------------------------

const char* const registry_header = R"(#pragma once
namespace demo {

using page_maker_t = std::function<int()>;

struct seam_services_t {
    lz::hook_t<int(const std::string&)> lookup;
    lz::hook_t<void()> notify;
};
seam_services_t& seam_services();

lz::class_registry_t<page_maker_t>& demo_pages();
lz::class_registry_t<std::function<void(int, std::vector<int>&)>>& demo_menus();

} // namespace demo
)";

struct seam_services_t {
    lz::hook_t<int(const std::string&)> lookup;
    lz::hook_t<void()> notify;
};
struct base_t {
    virtual ~base_t() = default;
};
struct derived_t : base_t {};

TEST(hook_tables, hook_members_count_as_hooks_and_registries_are_read_from_the_code)
{
    seam_services_t table;
    table.notify = [] {};
    EXPECT_EQ(hook_tables::installed_members(table), (std::vector<bool>{false, true}));

    const hook_tables::declared_t declared = hook_tables::read_declared({{"demo/registry.hpp", registry_header}});
    ASSERT_EQ(declared.tables.size(), 1u);
    EXPECT_EQ(declared.tables[0].members, (std::vector<std::string>{"lookup", "notify"}));
    std::vector<std::string> registries;
    for (const hook_tables::declared_registry_t& registry : declared.registries)
        registries.push_back(registry.accessor + " " + registry.header);
    EXPECT_EQ(registries, (std::vector<std::string>{"demo_pages demo/registry.hpp", "demo_menus demo/registry.hpp"}));
}

// A table's members declared through an alias of lz::hook_t (the struct's own or one at
// namespace level) are its hooks, and a function returning such an alias by reference is a
// free hook.
TEST(hook_tables, members_and_free_hooks_of_an_alias_of_a_hook_are_hooks)
{
    const char* const header = R"(#pragma once
namespace demo {

using counter_t = lz::hook_t<int()>;

struct action_services_t {
    using action_t = lz::hook_t<void(int id)>;
    action_t open;
    action_t close;
    counter_t count;
    lz::hook_t<void()> reset;
};
action_services_t& action_services();

counter_t& demo_counter();

} // namespace demo
)";
    const hook_tables::declared_t declared = hook_tables::read_declared({{"demo/actions.hpp", header}});
    ASSERT_EQ(declared.tables.size(), 1u);
    EXPECT_EQ(declared.tables[0].accessor, "action_services");
    EXPECT_EQ(declared.tables[0].members, (std::vector<std::string>{"open", "close", "count", "reset"}));
    ASSERT_EQ(declared.hooks.size(), 1u);
    EXPECT_EQ(declared.hooks[0].accessor, "demo_counter");
}

TEST(hook_tables, an_unread_or_empty_registry_or_a_class_without_an_entry_is_a_fault)
{
    const hook_tables::declared_t declared = hook_tables::read_declared({{"demo/registry.hpp", registry_header}});
    const std::vector<table_row_t> tables = {{"seam_services", [] { return std::vector<bool>{true, true}; }}};
    using registry_t = lz::class_registry_t<std::function<int()>>;
    registry_t full;
    full.add<base_t>([] { return 1; });
    full.add<derived_t>([] { return 2; });
    registry_t empty;
    registry_t without_entry = full;
    without_entry.add<derived_t>(nullptr);
    const auto row = [](const char* accessor, const registry_t& registry) {
        return registry_row_t{accessor, [&registry] { return hook_tables::registry_state(registry); }};
    };
    struct case_t {
        const char* what;
        std::vector<registry_row_t> rows;
        std::vector<std::string> faults;
    };
    const std::vector<case_t> cases = {
        {"both read and filled", {row("demo_pages", full), row("demo_menus", full)}, {}},
        {"a registry the test does not read",
         {row("demo_pages", full)},
         {"the registry demo_menus() (demo/registry.hpp) is not read by the hook test"}},
        {"a registry nothing registers in",
         {row("demo_pages", full), row("demo_menus", empty)},
         {"demo_menus() (demo/registry.hpp): no class is registered"}},
        {"a class registered without an entry",
         {row("demo_pages", without_entry), row("demo_menus", full)},
         {"demo_pages() (demo/registry.hpp): (anonymous namespace)::derived_t is registered without an entry"}},
        {"a row for a registry the code does not declare",
         {row("demo_pages", full), row("demo_menus", full), row("old_pages", full)},
         {"the hook test reads old_pages(), which the code does not declare as a registry"}},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(hook_tables::hook_faults(declared, tables, {}, {}, c.rows), c.faults) << c.what;
}

// ---- registries by declared id ----------------------------------------------------------------

const char* const declared_header = R"(#pragma once
namespace demo {

using contributor_t = std::function<void(int)>;
using contributors_t = lz::declared_registry_t<contributor_t>;

lz::declared_registry_t<contributor_t>& demo_contributors();

} // namespace demo
)";

TEST(hook_tables, a_declared_id_no_part_registers_is_a_fault)
{
    const hook_tables::declared_t declared = hook_tables::read_declared({{"demo/declared.hpp", declared_header}});
    ASSERT_EQ(declared.registries.size(), 1u);
    EXPECT_EQ(declared.registries[0].accessor, "demo_contributors");
    using registry_t = lz::declared_registry_t<std::function<void(int)>>;
    struct case_t {
        const char* what;
        std::vector<const char*> registered;
        std::vector<std::string> faults;
    };
    const std::vector<case_t> cases = {
        {"every declared id registered", {"first", "second", "third"}, {}},
        {"one declared id left out",
         {"first", "third"},
         {"demo_contributors() (demo/declared.hpp): second is declared but no part registers it"}},
        {"none registered",
         {},
         {"demo_contributors() (demo/declared.hpp): first is declared but no part registers it",
          "demo_contributors() (demo/declared.hpp): second is declared but no part registers it",
          "demo_contributors() (demo/declared.hpp): third is declared but no part registers it"}},
    };
    for (const case_t& c : cases) {
        registry_t registry{"first", "second", "third"};
        for (const char* id : c.registered)
            registry.add(id, [](int) {});
        const std::vector<registry_row_t> rows = {
            {"demo_contributors", [&registry] { return hook_tables::registry_state(registry); }}};
        EXPECT_EQ(hook_tables::hook_faults(declared, {}, {}, {}, rows), c.faults) << c.what;
    }
    // An id registered with an empty function is no contribution either.
    registry_t registry{"first", "second", "third"};
    for (const char* id : {"first", "second", "third"})
        registry.add(id, [](int) {});
    registry.add("second", nullptr);
    EXPECT_EQ(hook_tables::hook_faults(declared, {}, {}, {},
                                       {{"demo_contributors", [&registry] { return hook_tables::registry_state(registry); }}}),
              (std::vector<std::string>{"demo_contributors() (demo/declared.hpp): second is registered without an entry"}));
}

} // namespace
