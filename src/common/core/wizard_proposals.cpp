#include "core/wizard_proposals.hpp"

#include <mutex>
#include <utility>
#include <vector>

namespace doc {

namespace {

struct kept_t {
    std::function<void()> restart;
    // Empty for a bare restart (nothing to save).
    std::function<std::function<void()>()> save;
};

struct restarts_t {
    std::mutex mutex;
    std::vector<kept_t> list;
};

restarts_t& restarts()
{
    static restarts_t instance;
    return instance;
}

std::vector<kept_t> registered()
{
    restarts_t& r = restarts();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.list;
}

} // namespace

void add_proposal_restart(std::function<void()> restart) { add_kept_proposal(std::move(restart), nullptr); }

void add_kept_proposal(std::function<void()> restart, std::function<std::function<void()>()> save)
{
    restarts_t& r = restarts();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.list.push_back(kept_t{std::move(restart), std::move(save)});
}

void restart_wizard_proposals()
{
    for (const kept_t& kept : registered())
        kept.restart();
}

saved_proposals_t save_wizard_proposals()
{
    saved_proposals_t saved;
    for (const kept_t& kept : registered())
        saved.put_back_.push_back(kept.save ? kept.save() : std::function<void()>());
    return saved;
}

void restore_wizard_proposals(const saved_proposals_t& saved)
{
    const std::vector<kept_t> list = registered();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i >= saved.put_back_.size())
            list[i].restart();
        else if (saved.put_back_[i])
            saved.put_back_[i]();
    }
}

} // namespace doc
