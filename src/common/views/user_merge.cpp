#include "views/user_merge.hpp"

#include <algorithm>
#include <exception>
#include <future>
#include <memory>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_nodes.hpp"
#include "views/merge_dialog.hpp"

namespace plant {

namespace {

void trace_user(const char* what, const node_entry_t& entry)
{
    debug_line_t line;
    line.put_ascii(what);
    line.put_ascii(to_utf8(entry.user_name_).c_str());
}

// The GUI side's share of the hand-off: the worker's wait ends when the last holder lets it
// go (the dialog, and the posted call, run or dropped).
std::future<void> show_dialog_and_wait(net::programming_helper_t& helper, merge_output_t& output)
{
    auto hand_off = std::make_shared<merge_hand_off_t>();
    std::future<void> done = hand_off->done();
    try {
        helper.post_to_gui([hand_off, &output]() mutable { show_merge_dialog(std::move(hand_off), output); });
    } catch (const std::exception&) {
        // Not posted: the call and its share are gone; every conflict keeps its choice.
    }
    return done;
}

} // namespace

bool entry_key_less(const node_entry_t& a, const node_entry_t& b) { return a.vertex_id_ < b.vertex_id_; }

bool entry_same(const node_entry_t& a, const node_entry_t& b)
{
    return a.bus_address_ == b.bus_address_ && a.user_name_ == b.user_name_;
}

std::vector<tool_user_t> collect_tool_users(const plant_t& plant)
{
    std::vector<tool_user_t> users;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        const auto* user = dynamic_cast<const node_badge_user_t*>(&data);
        if (!user || !doc::is_linked_to_root(plant, vertex, &data))
            return;
        users.push_back(tool_user_t{
            make_badge_node_entry(plant, vertex, badge_codes_t{user->rfid_, user->manual_, user->ircode_}, user->get_name()),
            vertex});
    });
    return users;
}

void merge_user_lists(merge_output_t& output, const std::vector<tool_user_t>& tool, const std::vector<node_entry_t>& web)
{
    auto t = tool.begin();
    auto w = web.begin();
    while (t != tool.end()) {
        if (w == web.end()) {
            output.to_add_.push_back(t->entry);
            ++t;
        } else if (w->vertex_id_ == t->entry.vertex_id_) {
            if (entry_same(*w, t->entry))
                output.same_.push_back(*w);
            else
                output.conflicts_.push_back(cv_user_conflict_t{*t, web_user_t{*w, nullptr}, cv_user_conflict_t::unchanged_e});
            ++t;
            ++w;
        } else if (w->vertex_id_ < t->entry.vertex_id_) {
            output.to_remove_.push_back(*w);
            ++w;
        } else {
            output.to_add_.push_back(t->entry);
            ++t;
        }
    }
    output.to_remove_.insert(output.to_remove_.end(), w, web.end());
    for (const auto& entry : output.to_add_)
        trace_user("Adding web user ", entry);
    for (const auto& entry : output.to_remove_)
        trace_user("Removing web user ", entry);
}

void apply_web_user_values(doc::document_t& document, const std::vector<cv_user_conflict_t>& conflicts)
{
    doc::transaction_t transaction(document);
    plant_t& plant = document.plant_;
    const category_mask_t group_mask = make_mask({badge_group_e});
    for (const auto& conflict : conflicts) {
        if (conflict.resolve != cv_user_conflict_t::web_e)
            continue;
        // The user is found again by its key: the plant may have changed since the merge.
        vertex_handle_t user = plant.find_vertex(conflict.tool.entry.vertex_id_);
        if (!user || user != conflict.tool.vertex || !dynamic_cast<node_badge_user_t*>(&plant.data(user)))
            continue;
        if (conflict.tool.entry.user_name_ != conflict.web.entry.user_name_) {
            using command_t = doc::command_value_update_t<node_named_t, std::wstring>;
            document.run_command(std::make_shared<command_t>(
                user, [](node_named_t& node, std::wstring name) { return node.set_name(std::move(name)); },
                conflict.web.entry.user_name_));
        }
        vertex_handle_t group = conflict.web.vertex;
        if (!group || !plant.contains(group))
            continue;
        const edge_position_t attachment = find_parent_edge(plant, user, group_mask);
        vertex_handle_t pad = plant.find_pad(group, badge_group_e);
        if (attachment.first == attachment.second || !pad)
            continue;
        document.remove_edge(*attachment.first);
        document.add_edge(pad, user, 0, attach_color_e);
    }
}

bool merge_web_users(merge_output_t& output, const plant_t& plant, net::programming_helper_t& helper,
                     const std::wstring& device_name, const user_list_limits_t& limits)
{
    output.plant_ = &plant;
    std::vector<node_entry_t> web;
    const user_list_read_t read = read_web_user_records(helper, web, limits);
    if (!read.complete()) {
        output.complete_ = false;
        output.message_ = format_t(translate(L"The user list of %1 is incomplete (%2): the users were not merged "
                                             L"and nothing was written back."))
                          % device_name % describe_user_list_status(read.status);
        helper.log_line(output.message_);
        return false;
    }
    std::sort(web.begin(), web.end(), entry_key_less);
    std::vector<tool_user_t> tool = collect_tool_users(plant);
    std::sort(tool.begin(), tool.end(),
              [](const tool_user_t& a, const tool_user_t& b) { return entry_key_less(a.entry, b.entry); });
    merge_user_lists(output, tool, web);
    output.complete_ = true;

    if (!output.conflicts_.empty())
        show_dialog_and_wait(helper, output).wait();

    const bool take_web = std::any_of(output.conflicts_.begin(), output.conflicts_.end(), [](const auto& c) {
        return c.resolve == cv_user_conflict_t::web_e;
    });
    if (helper.is_physical() && take_web) {
        doc::document_t& document = helper.get_document();
        helper.post_to_session([&document, conflicts = output.conflicts_] { apply_web_user_values(document, conflicts); });
    }
    return true;
}

} // namespace plant
