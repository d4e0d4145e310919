#include "core/document.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/graph_queries.hpp"

namespace doc {

namespace {

update_handler_t& default_update_handler()
{
    static update_handler_t handler;
    return handler;
}

// The node owns a pad that only a plant's root owns (the categories find_root_node looks
// for): it is the root of the plant, whatever its type.
bool owns_root_pad(const plant::plant_t& plant, vertex_handle_t node)
{
    for (plant::category_t category :
         {plant::server_sip_e, plant::ipplant_e, plant::plimplant_e, plant::tarnplant_e, plant::tarnplates_e})
        if (plant.find_pad(node, category))
            return true;
    return false;
}

// The tree parent of a vertex.
vertex_handle_t tree_parent(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return plant::find_parent_node(plant, vertex, plant::tree_categories());
}

} // namespace

// ---- update handler ------------------------------------------------------------------------

update_handler_t::~update_handler_t() = default;
void update_handler_t::cancel() {}
void update_handler_t::on_commit(document_t&) {}
void update_handler_t::follow(document_t&) {}
void update_handler_t::wait_idle() {}
vertex_handle_t update_handler_t::intercept_edit(const plant::plant_t&, vertex_handle_t, plant::vertex_data_t*)
{
    return nullptr;
}

// ---- command_handler_t ---------------------------------------------------------------------

command_handler_t::~command_handler_t() = default;
void command_handler_t::on_command(int, int) {}

// ---- command_handler_imp_t -------------------------------------------------------------------

command_handler_imp_t::command_handler_imp_t() = default;
command_handler_imp_t::~command_handler_imp_t() = default;

bool command_handler_imp_t::can_undo() const { return !undo_list_.empty(); }
bool command_handler_imp_t::can_redo() const { return !redo_list_.empty(); }

void command_handler_imp_t::undo(document_t& document) { move_command(document, true); }
void command_handler_imp_t::redo(document_t& document) { move_command(document, false); }

void command_handler_imp_t::move_command(document_t& document, bool undo)
{
    auto& source = undo ? undo_list_ : redo_list_;
    auto& target = undo ? redo_list_ : undo_list_;
    if (source.empty() && !has_open_transaction()) {
        msg_box_t box(mb_ok_e);
        box << translate(undo ? L"Nothing to undo" : L"Nothing to redo");
        return;
    }
    // A command of the open transaction ran after the last committed one: undoing the
    // latter first would run it on a plant it was not made for.
    if (has_open_transaction()) {
        end_transaction(document, true, true);
        if (source.empty()) {
            msg_box_t box(mb_ok_e);
            box << translate(undo ? L"Nothing to undo" : L"Nothing to redo");
            return;
        }
    }
    command_ptr_t command = source.back();
    source.pop_back();
    try {
        if (undo)
            command->undo(document);
        else
            command->redo(document);
    } catch (...) {
        // The command stays where it was; cached vertex lists no longer fit the plant.
        source.push_back(command);
        flush_changes();
        refresh_all_views();
        throw;
    }
    target.push_back(command);
    // Cached vertex lists were computed for the plant before this step.
    flush_changes();
    refresh_all_views();
}

bool command_handler_imp_t::is_saved() const { return undo_list_.size() == saved_position_; }

std::wstring command_handler_imp_t::get_title() const { return std::wstring(); }

command_ptr_t command_handler_imp_t::push_command(command_ptr_t command)
{
    LZ_ASSERT(command != nullptr);
    if (!open_) {
        open_ = command;
    } else if (auto sequence = std::dynamic_pointer_cast<command_seq_t>(open_)) {
        sequence->add(command);
    } else {
        auto joined = std::make_shared<command_seq_t>();
        joined->add(open_);
        joined->add(command);
        open_ = joined;
    }
    return command;
}

std::size_t command_handler_imp_t::open_command_count() const
{
    if (!open_)
        return 0;
    if (auto sequence = std::dynamic_pointer_cast<command_seq_t>(open_))
        return sequence->commands().size();
    return 1;
}

void command_handler_imp_t::commit_transaction()
{
    if (!has_open_transaction())
        return;
    carried_ = 0;
    command_ptr_t transaction = std::move(open_);
    open_.reset();
    append_undo_step(std::move(transaction));
}

void command_handler_imp_t::add_to_last_step(command_ptr_t command)
{
    LZ_ASSERT(command != nullptr);
    if (undo_list_.empty()) {
        append_undo_step(std::move(command));
        return;
    }
    // A new sequence: the committed step may be held elsewhere (a redo of it must not
    // change under its holder).
    auto joined = std::make_shared<command_seq_t>();
    if (auto sequence = std::dynamic_pointer_cast<command_seq_t>(undo_list_.back())) {
        for (const command_ptr_t& part : sequence->commands())
            joined->add(part);
    } else {
        joined->add(undo_list_.back());
    }
    joined->add(std::move(command));
    undo_list_.back() = std::move(joined);
    // Every state from the last step on now holds the change: a saved state among them can
    // no longer be reached (one before it still can).
    if (saved_position_ >= undo_list_.size())
        saved_position_ = unreachable_position;
}

void command_handler_imp_t::append_undo_step(command_ptr_t transaction)
{
    // The redo list no longer fits the plant (redoing its commands would replay them on a
    // plant they were not made for), and a saved state that lay in it is gone.
    if (saved_position_ > undo_list_.size())
        saved_position_ = unreachable_position;
    undo_list_.push_back(std::move(transaction));
    redo_list_.clear();
}

bool command_handler_imp_t::take_back_steps(document_t& document, const std::vector<command_ptr_t>& steps)
{
    if (steps.empty())
        return true;
    if (has_open_transaction() || undo_list_.size() < steps.size() ||
        !std::equal(steps.begin(), steps.end(), undo_list_.end() - static_cast<std::ptrdiff_t>(steps.size())))
        return false;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        undo_list_.pop_back();
        try {
            (*step)->undo(document);
        } catch (...) {
            // The step stays in the history, as a failed undo leaves it.
            undo_list_.push_back(*step);
            flush_changes();
            refresh_all_views();
            throw;
        }
    }
    flush_changes();
    refresh_all_views();
    return true;
}

void command_handler_imp_t::withdraw_command(const command_ptr_t& command)
{
    if (!open_ || !command)
        return;
    if (open_ == command) {
        open_.reset();
        return;
    }
    if (auto sequence = std::dynamic_pointer_cast<command_seq_t>(open_))
        sequence->remove_last(command);
}

void command_handler_imp_t::end_transaction(document_t& document, bool commit, bool notify)
{
    if (!has_open_transaction())
        return;
    if (!commit && carried_ != 0) {
        roll_back_after_carried(document, notify);
        finish_transaction(document, notify);
        return;
    }
    carried_ = 0;
    command_ptr_t transaction = std::move(open_);
    open_.reset();
    if (commit) {
        append_undo_step(std::move(transaction));
    } else {
        try {
            transaction->undo(document);
        } catch (...) {
            // The failed undo put its commands back: keep them as an undo step.
            append_undo_step(std::move(transaction));
            finish_transaction(document, notify);
            throw;
        }
    }
    finish_transaction(document, notify);
}

void command_handler_imp_t::commit_apart_from_carried(document_t& document, bool notify)
{
    if (!has_open_transaction())
        return;
    if (carried_ == 0) {
        end_transaction(document, true, notify);
        return;
    }
    // With carried-over changes and later commands, the transaction is always a sequence.
    auto sequence = std::dynamic_pointer_cast<command_seq_t>(open_);
    LZ_ASSERT(sequence != nullptr);
    const auto& commands = sequence->commands();
    auto kept = std::make_shared<command_seq_t>();
    auto step = std::make_shared<command_seq_t>();
    for (std::size_t i = 0; i < commands.size(); ++i)
        (i < carried_ ? kept : step)->add(commands[i]);
    open_ = std::move(kept);
    append_undo_step(std::move(step));
    finish_transaction(document, notify);
}

// Undoes the commands pushed after the carried-over ones, which stay open.
void command_handler_imp_t::roll_back_after_carried(document_t& document, bool notify)
{
    // With carried-over changes and later commands, the transaction is always a sequence.
    auto sequence = std::dynamic_pointer_cast<command_seq_t>(open_);
    LZ_ASSERT(sequence != nullptr);
    const auto& commands = sequence->commands();
    auto kept = std::make_shared<command_seq_t>();
    auto dropped = std::make_shared<command_seq_t>();
    for (std::size_t i = 0; i < commands.size(); ++i)
        (i < carried_ ? kept : dropped)->add(commands[i]);
    try {
        dropped->undo(document);
    } catch (...) {
        // As for any failed roll-back: what is in the plant is kept as an undo step.
        carried_ = 0;
        command_ptr_t transaction = std::move(open_);
        open_.reset();
        append_undo_step(std::move(transaction));
        finish_transaction(document, notify);
        throw;
    }
    open_ = kept;
}

void command_handler_imp_t::finish_transaction(document_t& document, bool notify)
{
    refresh_all_views();
    if (update_handler_ && notify)
        update_handler_->on_commit(document);
    changed_.clear();
    flush_changes();
}

void command_handler_imp_t::refresh_all_views() {}

void command_handler_imp_t::mark_saved()
{
    saved_position_ = static_cast<std::uint32_t>(undo_list_.size());
}

void command_handler_imp_t::set_update_handler(std::shared_ptr<update_handler_t> handler)
{
    update_handler_ = std::move(handler);
}

update_handler_t& command_handler_imp_t::get_update_handler() const
{
    return update_handler_ ? *update_handler_ : default_update_handler();
}

void command_handler_imp_t::note_changed_vertex(const plant::plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex || changed_.count(vertex) || !plant.contains(vertex))
        return;
    boost::shared_ptr<plant::vertex_data_t> data = plant.get_vertex_data(vertex);
    if (!data)
        return;
    changed_.insert(vertex);
    const bool is_pad = data->type() == plant::pad_e;
    const std::int32_t follow = is_pad ? plant::own_pad_color_e : plant::attach_color_e;
    std::vector<vertex_handle_t> next;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it)
        if (plant.edge_color(*it) == follow)
            next.push_back(plant.far_end(*it));
    for (vertex_handle_t far : next)
        note_changed_vertex(plant, far);
    if (!is_pad)
        set_edited(vertex, data.get(), true);
}

void command_handler_imp_t::flush_changes() {}

void command_handler_imp_t::carry_loaded_changes() { carried_ = open_command_count(); }

// ---- cache_handler_t -------------------------------------------------------------------------

cache_handler_t::cache_data_t::~cache_data_t() = default;
bool cache_handler_t::cache_data_t::expires_on_change() const { return true; }

cache_handler_t::cache_handler_t() = default;
cache_handler_t::~cache_handler_t() = default;

void cache_handler_t::flush_changes()
{
    std::vector<std::wstring> expired;
    for (const auto& [key, entry] : cache_)
        if (!entry || entry->expires_on_change())
            expired.push_back(key);
    for (const auto& key : expired)
        cache_.erase(key);
}

// ---- view_handler_t --------------------------------------------------------------------------

view_handler_t::view_handler_t() = default;
view_handler_t::~view_handler_t() = default;

void view_handler_t::refresh_all_views()
{
    const std::vector<view_ptr_t> views = views_;
    for (const auto& view : views)
        view->refresh(touched_);
    touched_.clear();
    update_caption();
}

std::wstring view_handler_t::get_system_title() const { return std::wstring(); }

const device_type_ref_t* view_handler_t::get_device_types() const { return nullptr; }

void view_handler_t::create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t*, void*)
{
    set_view_targets(parent_frame, view_parent);
    update_caption();
}

void view_handler_t::set_view_targets(caption_sink_t* parent_frame, void* view_parent)
{
    parent_frame_ = parent_frame;
    view_parent_ = view_parent;
}

void view_handler_t::notify_active_view(void* a, void* b)
{
    if (active_view_)
        active_view_->set_status_targets(a, b);
}

void view_handler_t::add_view(view_ptr_t view)
{
    if (!view)
        return;
    views_.push_back(view);
    set_active_view(view.get());
}

void view_handler_t::remove_view(const view_t* view)
{
    auto pos = std::find_if(views_.begin(), views_.end(), [view](const view_ptr_t& v) { return v.get() == view; });
    if (pos == views_.end())
        return;
    // Kept alive until it has been deactivated.
    view_ptr_t removed = *pos;
    views_.erase(pos);
    if (views_.empty()) {
        if (active_view_ == removed.get()) {
            active_view_->notify(0);
            active_view_->activate(nullptr);
        }
        active_view_ = nullptr;
        return;
    }
    set_active_view(views_.front().get());
    // A nameless first view cannot become active; never keep pointing at the removed one.
    if (active_view_ == removed.get())
        active_view_ = nullptr;
}

void view_handler_t::close_views()
{
    std::vector<view_ptr_t> views;
    views.swap(views_);
    if (view_t* active = active_view_) {
        active_view_ = nullptr;
        active->notify(0);
        active->activate(nullptr);
    }
    parent_frame_ = nullptr;
    view_parent_ = nullptr;
    // The views go last: a view's destructor may still ask the document for its views.
    views.clear();
}

void view_handler_t::set_active_view(view_t* view)
{
    if (!view || view->get_name().empty())
        return;
    if (active_view_) {
        active_view_->notify(0);
        active_view_->activate(nullptr);
    }
    active_view_ = view;
    view->activate(view_parent_);
    view_services().status_message(L" ");
}

void view_handler_t::refresh_views(int code)
{
    const std::vector<view_ptr_t> views = views_;
    for (const auto& view : views)
        view->notify(code);
}

void view_handler_t::update_caption()
{
    if (!parent_frame_)
        return;
    std::wstring title = translate(L"Lumo/Zefra");
    title += L" - ";
    title += get_system_title();
    title += L" - ";
    title += get_title();
    if (!is_saved())
        title += L"*";
    parent_frame_->set_title(title);
}

void view_handler_t::touch_vertex(vertex_handle_t vertex)
{
    note_touched_data(vertex);
    if (touched_.empty() || touched_.back() != vertex)
        touched_.push_back(vertex);
}

void view_handler_t::note_touched_data(vertex_handle_t) {}

void document_t::note_touched_data(vertex_handle_t vertex) { plant_.note_data_changed(vertex); }

// ---- doc_typeinfo_handler_t -----------------------------------------------------------------

doc_typeinfo_handler_t::doc_typeinfo_handler_t() = default;
doc_typeinfo_handler_t::~doc_typeinfo_handler_t() = default;

void doc_typeinfo_handler_t::add_typeinfo(const std::wstring& key, std::shared_ptr<typeinfo_record_t> record)
{
    typeinfos_.emplace_back(key, std::move(record));
    std::stable_sort(typeinfos_.begin(), typeinfos_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

typeinfo_record_t* doc_typeinfo_handler_t::find_typeinfo(const std::wstring& key) const
{
    auto pos = std::lower_bound(typeinfos_.begin(), typeinfos_.end(), key,
                                [](const auto& entry, const std::wstring& k) { return entry.first < k; });
    if (pos == typeinfos_.end() || pos->first != key)
        return nullptr;
    return pos->second.get();
}

// ---- document_t ------------------------------------------------------------------------------

document_t::document_t() = default;
document_t::~document_t() = default;

std::wstring document_t::get_title() const
{
    if (file_.empty())
        return translate(L"unnamed");
    const std::size_t slash = file_.find_last_of(L"\\/:");
    std::wstring name = slash == std::wstring::npos ? file_ : file_.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}

void document_t::set_edited(vertex_handle_t vertex, plant::vertex_data_t* data, bool flag)
{
    auto* node = dynamic_cast<plant::node_physical_t*>(data);
    if (!node || node->edited_ == flag)
        return;
    auto command = std::make_shared<command_value_update_t<plant::node_physical_t, bool>>(
        vertex, member_setter(&plant::node_physical_t::edited_), flag);
    run_command(command);
}

void document_t::set_edited_in_last_step(vertex_handle_t vertex, plant::vertex_data_t* data, bool flag)
{
    auto* node = dynamic_cast<plant::node_physical_t*>(data);
    if (!node || node->edited_ == flag)
        return;
    auto command = std::make_shared<command_value_update_t<plant::node_physical_t, bool>>(
        vertex, member_setter(&plant::node_physical_t::edited_), flag);
    if (has_open_transaction()) {
        run_command(command);
        return;
    }
    if (get_open_transaction()) {
        // Only changes carried over from reading are open: the flag goes with them into the
        // first step the user makes, after them as it was made.
        run_command(command);
        carry_loaded_changes();
        set_modified();
    } else {
        command->execute(*this);
        add_to_last_step(command);
    }
    refresh_all_views();
}

std::wstring document_t::get_created_version() const
{
    return software_version_.empty() ? std::wstring(L"N/A") : software_version_.front();
}

std::wstring document_t::get_saved_version() const
{
    return software_version_.empty() ? std::wstring(L"N/A") : software_version_.back();
}

std::wstring document_t::get_file_filter() const { return std::wstring(); }

std::size_t document_t::collect_top_devices(vertex_handle_t vertex, vertex_list_t& out)
{
    const vertex_handle_t root = plant::find_root_node(plant_);
    const plant::category_mask_t& mask = plant::tree_categories();
    auto qualifies = [this](vertex_handle_t x) {
        if (!x || !plant_.contains(x))
            return false;
        auto data = plant_.get_vertex_data(x);
        if (!data)
            return false;
        return !data->get_identifier().empty() || vertex_type_key(data.get()) == typeinfo::plate_gsm;
    };
    if (vertex) {
        vertex_handle_t x = vertex;
        for (std::size_t steps = 0;; ++steps) {
            vertex_handle_t parent = plant::find_parent_node(plant_, x, mask);
            if (!parent || steps > plant_.num_vertices())
                return 0;
            if (parent == root)
                break;
            x = parent;
        }
        if (qualifies(x))
            out.push_back(x);
    } else if (root) {
        for (vertex_handle_t child : plant::get_child_nodes(plant_, root, mask))
            if (qualifies(child))
                out.push_back(child);
    }
    return out.size();
}

vertex_handle_t document_t::first_top_device(vertex_handle_t) { return nullptr; }

std::shared_ptr<net::protocol_t> document_t::connect(vertex_handle_t) { return connect(); }

std::size_t document_t::collect_top_devices_or_null(vertex_handle_t vertex, vertex_list_t& out)
{
    const std::size_t before = out.size();
    document_t::collect_top_devices(vertex, out);
    if (out.size() == before)
        out.push_back(nullptr);
    return out.size();
}

bool document_t::save_as(const std::wstring& path)
{
    return document_services().save_as(*this, path);
}

bool document_t::save()
{
    if (auto& writer = document_services().save)
        return writer(*this);
    return file_.empty() ? false : save_as(file_);
}

void document_t::reload_from_devices() {}

void document_t::add_current_version()
{
    if (!new_document_ && software_version_.empty())
        software_version_.push_back(L"N/A");
    if (get_saved_version() != program_version())
        software_version_.push_back(program_version());
}

document_t* document_t::on_loaded()
{
    // Reading the plant built its indexes.
    return this;
}

// -- edit operations --

vertex_handle_t document_t::run_command(const command_ptr_t& command)
{
    push_command(command);
    try {
        return command->execute(*this);
    } catch (...) {
        // The commands change nothing when they fail, so there is nothing to undo.
        withdraw_command(command);
        throw;
    }
}

void document_t::run_update_strategy(vertex_handle_t u, vertex_handle_t v, update_strategy_t* strategy)
{
    vertex_handle_t vertex = v;
    vertex_handle_t pad = u;
    if (plant_.data(v).type() == plant::pad_e) {
        vertex = u;
        pad = v;
    }
    if (strategy) {
        strategy->on_change(*this, vertex, pad);
        return;
    }
    if (device_type_info_t* type = plant_.data(vertex).get_device_type_info())
        type->get_update_strategy().on_change(*this, vertex, pad);
}

plant::edge_handle_t document_t::add_edge(vertex_handle_t u, vertex_handle_t v, std::int32_t extra,
                                          std::int32_t color, update_strategy_t* strategy)
{
    LZ_ASSERT(u && v);
    auto command = std::make_shared<command_edge_t>(plant_.get_vertex_id(u), plant_.get_vertex_id(v), extra, color);
    run_command(command);
    run_update_strategy(u, v, strategy);
    return command->edge();
}

vertex_handle_t document_t::remove_edge(plant::edge_handle_t edge, update_strategy_t* strategy)
{
    auto [u, v] = plant_.get_edge_ends(edge);
    run_update_strategy(u, v, strategy);
    auto command = std::make_shared<command_edge_t>(edge);
    return run_command(command);
}

vertex_handle_t document_t::add_vertex(boost::shared_ptr<plant::vertex_data_t> data)
{
    LZ_ASSERT(data);
    auto command = std::make_shared<command_vertex_t>(std::move(data));
    vertex_handle_t vertex = run_command(command);
    flag_vertex(vertex, true, true);
    return vertex;
}

vertex_handle_t document_t::remove_vertex(vertex_handle_t vertex)
{
    LZ_ASSERT(vertex && plant_.contains(vertex));
    auto command = std::make_shared<command_vertex_t>(vertex, plant_.get_vertex_id(vertex));
    return run_command(command);
}

void document_t::update_vertex(vertex_handle_t vertex, boost::shared_ptr<plant::vertex_data_t> data,
                               update_strategy_t* strategy)
{
    LZ_ASSERT(vertex && data);
    plant::vertex_data_t* raw = data.get();
    auto command = std::make_shared<command_update_t>(vertex, std::move(data));
    run_command(command);
    if (device_type_info_t* type = raw->get_device_type_info())
        type->get_update_strategy().mark_vertex(*this, vertex, raw);
    if (strategy)
        strategy->mark_vertex(*this, vertex, raw);
}

void document_t::update_identifier(vertex_handle_t vertex, identifier_setter_t setter, std::wstring text)
{
    LZ_ASSERT(vertex && setter);
    run_command(std::make_shared<command_value_update_t<plant::node_physical_t, std::wstring>>(
        vertex, std::move(setter), std::move(text)));
}

void document_t::update_signature_value(vertex_handle_t pad, signature_command_t::setter_t setter,
                                        net::details::signature_t signature)
{
    LZ_ASSERT(pad && setter);
    run_command(std::make_shared<signature_command_t>(pad, std::move(setter), std::move(signature)));
}

void document_t::update_addressable_value(vertex_handle_t vertex, addressable_value_command_t::setter_t setter,
                                          std::uint32_t value)
{
    LZ_ASSERT(vertex && setter);
    run_value_update<plant::node_addressable_t, std::uint32_t>(vertex, std::move(setter), nullptr, value);
}

void document_t::update_pad_key_type(vertex_handle_t vertex, pad_key_type_command_t::setter_t setter,
                                     plant::pad_plate_key_t::type_e type)
{
    LZ_ASSERT(vertex && setter);
    run_value_update<plant::pad_plate_key_t, plant::pad_plate_key_t::type_e>(vertex, std::move(setter), nullptr, type);
}

void document_t::delete_node(vertex_handle_t vertex, bool force, update_strategy_t* strategy)
{
    LZ_ASSERT(vertex && plant_.contains(vertex));
    boost::shared_ptr<plant::vertex_data_t> data = plant_.get_vertex_data(vertex);
    const bool is_node = data->type() == plant::node_e;
    std::vector<plant::edge_handle_t> edges;
    std::unordered_set<const void*> seen;
    std::vector<std::uint32_t> pads;
    for (auto [it, end] = plant_.incident_edges(vertex); it != end; ++it) {
        if (seen.insert(it->get_property()).second)
            edges.push_back(*it);
        if (is_node && plant_.edge_color(*it) == plant::own_pad_color_e)
            pads.push_back(plant_.get_vertex_id(plant_.far_end(*it)));
    }
    for (const auto& edge : edges)
        remove_edge(edge, strategy);
    if (force || !node_has_identifier(*data))
        remove_vertex(vertex);
    for (std::uint32_t id : pads)
        if (vertex_handle_t pad = plant_.find_vertex(id))
            delete_node(pad, force, strategy);
}

bool document_t::attach_to_pad(vertex_handle_t node, vertex_handle_t vertex, plant::category_t category)
{
    vertex_handle_t pad = plant_.find_pad(node, category);
    if (!pad)
        return false;
    if (!plant::can_attach_to_pad(plant_, pad))
        throw exception_connect_t(plant_, node, vertex);
    add_edge(pad, vertex, 0, plant::attach_color_e, nullptr);
    return true;
}

void document_t::flag_vertex(vertex_handle_t vertex, bool flag, bool use_strategy)
{
    plant::vertex_data_t* data = plant_.get_vertex_data(vertex).get();
    if (flag && use_strategy) {
        if (device_type_info_t* type = data ? data->get_device_type_info() : nullptr)
            type->get_update_strategy().mark_vertex(*this, vertex, data);
        return;
    }
    set_edited(vertex, data, flag);
}

void document_t::attach_view(view_ptr_t view, void* view_parent, view_selector_t* selector, void*)
{
    if (!view)
        return;
    if (get_views().empty()) {
        set_active_view_pointer(view.get());
        view->activate(view_parent);
    } else {
        view->activate(nullptr);
    }
    views().push_back(view);
    if (selector) {
        std::weak_ptr<view_t> weak = view;
        selector->add_choice(view, [this, weak] {
            if (auto chosen = weak.lock())
                set_active_view(chosen.get());
        });
    }
}

// ---- helpers --------------------------------------------------------------------------------

bool is_device_type_allowed(const document_t& document, const std::wstring& key)
{
    const device_type_ref_t* table = document.get_device_types();
    if (!table)
        return false;
    for (; table->key; ++table)
        if (key == table->key)
            return true;
    return false;
}

bool is_block_ossel_key(const std::wstring& key) { return key == L"block_ossel"; }

bool document_offers_block_ossel(const document_t& document)
{
    return is_device_type_allowed(document, L"block_ossel");
}

bool ask_save_changes(document_t* document)
{
    if (!document || document->is_saved())
        return true;
    msg_box_t box(mb_yes_no_e | mb_cancel_e | mb_question_e);
    box << translate(L"The document has been changed. Do you want to save it?");
    switch (box.show()) {
    case mb_result_yes_e:
        return document->save();
    case mb_result_no_e:
        return true;
    default:
        return false;
    }
}

void find_vertices_of_types(document_t& document, const std::vector<std::wstring>& keys, vertex_list_t& out)
{
    out.clear();
    if (keys.empty())
        return;
    const std::wstring cache_key = keys.front() + L"-CACHE";
    const plant::plant_t& plant = document.plant_;
    // Each vertex with its id: a vertex removed later in the transaction (its handle may
    // even be reused) is left out instead of being handed on as a dangling handle.
    using cached_t = std::vector<std::pair<vertex_handle_t, std::uint32_t>>;
    cached_t found;
    if (!document.find_cache_data(cache_key, found)) {
        // The plant's type index gives the vertices of each key; merged into plant order.
        vertex_list_t typed;
        for (auto key = keys.begin(); key != keys.end(); ++key)
            if (!key->empty() && std::find(keys.begin(), key, *key) == key)
                plant.vertices_of_type(*key, typed);
        if (keys.size() > 1)
            plant.sort_in_plant_order(typed);
        for (vertex_handle_t vertex : typed)
            if (is_linked_to_root(plant, vertex, plant.get_vertex_data(vertex).get()))
                found.emplace_back(vertex, plant.get_vertex_id(vertex));
        document.store_cache_data(cache_key, found, true);
    }
    for (const auto& [vertex, id] : found)
        if (plant.find_vertex(id) == vertex)
            out.push_back(vertex);
}

void find_vertices_of_type(document_t& document, const std::wstring& key, vertex_list_t& out)
{
    find_vertices_of_types(document, {key}, out);
}

void update_server_nodes(document_t& document)
{
    vertex_list_t servers;
    find_vertices_of_types(document, {L"server_sip", L"brakka-loc", L"brakka-sip"}, servers);
    for (vertex_handle_t server : servers)
        document.flag_vertex(server, true, false);
}

void update_switchboards_of_user(document_t& document, vertex_handle_t vertex)
{
    vertex_list_t switchboards;
    find_vertices_of_type(document, L"drassa-sb", switchboards);
    const plant::plant_t& plant = document.plant_;
    for (vertex_handle_t switchboard : switchboards) {
        const vertex_handle_t block =
            plant::find_self_or_ancestor_of_types(plant, switchboard, {L"block_plim", L"block_tarn"});
        if (plant::is_ancestor_or_self(plant, block, vertex))
            document.flag_vertex(switchboard, true, false);
    }
}

std::wstring vertex_type_key(const plant::vertex_data_t* data)
{
    if (!data)
        return std::wstring();
    device_type_info_t* type = data->get_device_type_info();
    return type ? type->get_type_key() : std::wstring();
}

bool is_system_device_node(const plant::vertex_data_t* data)
{
    device_type_info_t* type = data ? data->get_device_type_info() : nullptr;
    if (!type)
        return false;
    const system_kind_t kind = type->get_system_kind();
    return kind.test(kind_ip_e) || kind.test(kind_plim_e) || kind.test(kind_tarn_e);
}

bool node_has_identifier(const plant::vertex_data_t& data)
{
    if (auto& test = document_services().has_identifier)
        return test(data);
    return !data.get_identifier().empty();
}

bool is_linked_to_root(const plant::plant_t& plant, vertex_handle_t vertex, const plant::vertex_data_t* data)
{
    for (std::size_t steps = 0; steps <= plant.num_vertices(); ++steps) {
        if (!vertex)
            return true;
        if (!data)
            data = plant.get_vertex_data(vertex).get();
        const std::wstring key = vertex_type_key(data);
        if (key == L"devroot" || key == L"area")
            return true;
        vertex_handle_t parent = tree_parent(plant, vertex);
        // A system device needs only a parent; anything else needs a linked one, unless it
        // is the plant's root itself (whatever its type).
        if (is_system_device_node(data))
            return parent != nullptr;
        if (!parent)
            return owns_root_pad(plant, vertex);
        vertex = parent;
        data = nullptr;
    }
    return false;
}

document_services_t& document_services()
{
    static document_services_t services;
    return services;
}

} // namespace doc
