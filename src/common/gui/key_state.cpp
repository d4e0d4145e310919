#include "gui/key_state.hpp"

#include "gui/hook.hpp"

namespace gui {

namespace {

hook_t<std::function<bool()>>& query_hook()
{
    static hook_t<std::function<bool()>> hook;
    return hook;
}

} // namespace

std::function<bool()> set_control_key_query(std::function<bool()> query)
{
    return query_hook().exchange(std::move(query));
}

bool is_control_key_held()
{
    auto query = query_hook().get();
    return query && query();
}

} // namespace gui
