#include "core/wizard_proposals.hpp"

#include <mutex>
#include <utility>
#include <vector>

namespace doc {

namespace {

struct restarts_t {
    std::mutex mutex;
    std::vector<std::function<void()>> list;
};

restarts_t& restarts()
{
    static restarts_t instance;
    return instance;
}

} // namespace

void add_proposal_restart(std::function<void()> restart)
{
    restarts_t& r = restarts();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.list.push_back(std::move(restart));
}

void restart_wizard_proposals()
{
    std::vector<std::function<void()>> list;
    {
        restarts_t& r = restarts();
        std::lock_guard<std::mutex> lock(r.mutex);
        list = r.list;
    }
    for (const std::function<void()>& restart : list)
        restart();
}

} // namespace doc
