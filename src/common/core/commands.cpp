#include "core/commands.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"

namespace doc {

namespace {

// The vertex with that id, or a document error when the plant lacks it.
vertex_handle_t vertex_by_id(const document_t& document, std::uint32_t id)
{
    vertex_handle_t vertex = document.plant_.find_vertex(id);
    if (!vertex)
        throw document_exception_simple_t(
            std::wstring(format_t(translate(L"The plant has no vertex with id %1.")) % id));
    return vertex;
}

} // namespace

// ---- errors ------------------------------------------------------------------------------

void document_exception_t::roll_back(document_t& document) { document.end_transaction(document, false, true); }

document_exception_simple_t::document_exception_simple_t(const std::wstring& text) : text_(to_utf8(text)) {}

std::wstring document_exception_simple_t::message(document_t& document) const
{
    roll_back(document);
    return from_utf8(text_);
}

exception_connect_t::exception_connect_t(const plant::plant_t& plant, vertex_handle_t node, vertex_handle_t attached)
    : node_(node), attached_(attached)
{
    if (attached && plant.contains(attached))
        if (device_type_info_t* type = plant.data(attached).get_device_type_info())
            type_name_ = type->get_display_name();
}

std::wstring exception_connect_t::message(document_t& document) const
{
    roll_back(document);
    std::wstring text = translate(L"Cannot insert");
    text += L' ';
    text += type_name_;
    text += L": ";
    text += translate(L"limits reached");
    return text;
}

void throw_document_exception(const std::wstring& text) { throw document_exception_simple_t(text); }
void throw_custom_exception(const std::wstring& text) { throw custom_exception(text); }

// ---- command_t -----------------------------------------------------------------------------

command_t::~command_t() = default;
vertex_handle_t command_t::execute(document_t&) { return nullptr; }
void command_t::undo(document_t&) {}
void command_t::redo(document_t& document) { execute(document); }

// ---- command_seq_t --------------------------------------------------------------------------

bool command_seq_t::remove_last(const command_ptr_t& command)
{
    if (commands_.empty() || commands_.back() != command)
        return false;
    commands_.pop_back();
    return true;
}

namespace {

// Runs forward (execute or redo) over the commands; when one fails, the ones already run
// are undone in reverse order before the error goes on.
template <class Run>
void run_forward(std::vector<command_ptr_t>& commands, document_t& document, Run run)
{
    std::size_t done = 0;
    try {
        for (; done < commands.size(); ++done)
            run(*commands[done]);
    } catch (...) {
        while (done > 0) {
            try {
                commands[--done]->undo(document);
            } catch (...) {
                // Keep putting back what can be put back; the first error is the one reported.
            }
        }
        throw;
    }
}

} // namespace

vertex_handle_t command_seq_t::execute(document_t& document)
{
    vertex_handle_t last = nullptr;
    run_forward(commands_, document, [&](command_t& command) { last = command.execute(document); });
    return last;
}

void command_seq_t::undo(document_t& document)
{
    std::size_t left = commands_.size();
    try {
        for (; left > 0; --left)
            commands_[left - 1]->undo(document);
    } catch (...) {
        for (std::size_t i = left; i < commands_.size(); ++i) {
            try {
                commands_[i]->redo(document);
            } catch (...) {
                // Keep putting back what can be put back; the first error is the one reported.
            }
        }
        throw;
    }
}

void command_seq_t::redo(document_t& document)
{
    run_forward(commands_, document, [&](command_t& command) { command.redo(document); });
}

// ---- command_edge_t -------------------------------------------------------------------------

command_edge_t::command_edge_t(std::uint32_t id_u, std::uint32_t id_v, std::int32_t extra, std::int32_t color)
    : extra_(extra), color_(color), id_u_(id_u), id_v_(id_v), present_(false)
{
}

command_edge_t::command_edge_t(plant::edge_handle_t edge) : edge_(edge), present_(true) {}

vertex_handle_t command_edge_t::execute(document_t& document) { return toggle(document); }
void command_edge_t::undo(document_t& document) { toggle(document); }

vertex_handle_t command_edge_t::toggle(document_t& document)
{
    plant::plant_t& plant = document.plant_;
    if (present_) {
        if (id_u_ && id_v_) {
            vertex_handle_t u = vertex_by_id(document, id_u_);
            vertex_handle_t v = vertex_by_id(document, id_v_);
            // Between the same two vertices, prefer the edge this command made: parallel
            // edges of other colours must stay.
            bool found = false;
            plant::edge_handle_t any{};
            bool found_any = false;
            for (auto [it, end] = plant.incident_edges(u); it != end; ++it) {
                if (plant.far_end(*it) != v)
                    continue;
                const auto& info = plant.graph()[*it];
                if (info.color == color_ && info.extra == extra_) {
                    edge_ = *it;
                    found = true;
                    break;
                }
                if (!found_any) {
                    any = *it;
                    found_any = true;
                }
            }
            if (!found) {
                if (!found_any)
                    throw document_exception_simple_t(std::wstring(
                        format_t(translate(L"The plant has no edge between the vertices %1 and %2.")) % id_u_ %
                        id_v_));
                edge_ = any;
            }
        }
        const auto& info = plant.graph()[edge_];
        extra_ = info.extra;
        color_ = info.color;
        {
            auto [end_u, end_v] = plant.get_edge_ends(edge_);
            vertex_handle_t a = id_u_ ? plant.find_vertex(id_u_) : end_u;
            vertex_handle_t b = id_v_ ? plant.find_vertex(id_v_) : end_v;
            place_ = plant.place_of(edge_, a, b);
            placed_ = true;
        }
        auto [u, v] = plant.remove_edge(edge_);
        if (!id_u_)
            id_u_ = plant.get_vertex_id(u);
        if (!id_v_)
            id_v_ = plant.get_vertex_id(v);
        // The ends as this command names them (the handle may have been seen from v).
        u = plant.find_vertex(id_u_);
        v = plant.find_vertex(id_v_);
        present_ = false;
        document.touch_vertex(u);
        document.touch_vertex(v);
        return v;
    }
    vertex_handle_t v = vertex_by_id(document, id_v_);
    vertex_handle_t u = vertex_by_id(document, id_u_);
    // An edge put back keeps the direction the graph stored it in.
    edge_ = placed_ && !place_.a_first ? plant.add_edge(v, u, extra_, color_) : plant.add_edge(u, v, extra_, color_);
    if (placed_)
        plant.move_edge_to(edge_, u, v, place_);
    present_ = true;
    // Both ends: each one's incident list changed, as when the edge is removed.
    document.touch_vertex(u);
    document.touch_vertex(v);
    return v;
}

// ---- command_vertex_t -------------------------------------------------------------------------

command_vertex_t::command_vertex_t(boost::shared_ptr<plant::vertex_data_t> data) : data_(std::move(data)) {}

command_vertex_t::command_vertex_t(vertex_handle_t vertex, std::uint32_t id) : vertex_(vertex), id_(id) {}

vertex_handle_t command_vertex_t::execute(document_t& document) { return toggle(document); }
void command_vertex_t::undo(document_t& document) { toggle(document); }

vertex_handle_t command_vertex_t::toggle(document_t& document)
{
    plant::plant_t& plant = document.plant_;
    if (data_) {
        vertex_ = plant.add_vertex(data_, id_);
        if (placed_)
            plant.move_vertex_before(vertex_, next_id_);
        if (!id_)
            id_ = plant.get_vertex_id(vertex_);
        data_.reset();
        document.note_added_vertex(vertex_);
    } else {
        if (id_)
            vertex_ = vertex_by_id(document, id_);
        else
            id_ = plant.get_vertex_id(vertex_);
        auto data = plant.get_vertex_data(vertex_);
        next_id_ = plant.id_after(vertex_);
        placed_ = true;
        plant.remove_vertex(vertex_);
        data_ = std::move(data);
        document.forget_changed_vertex(vertex_);
    }
    document.touch_vertex(vertex_);
    return vertex_;
}

// ---- command_vertex_data_t ------------------------------------------------------------------

vertex_handle_t command_vertex_data_t::resolve_vertex(document_t& document)
{
    if (id_)
        vertex_ = vertex_by_id(document, id_);
    else
        id_ = document.plant_.get_vertex_id(vertex_);
    return vertex_;
}

boost::shared_ptr<plant::vertex_data_t> command_vertex_data_t::get_data(document_t& document, vertex_handle_t vertex)
{
    return document.plant_.get_vertex_data(vertex);
}

void touch_command_vertex(document_t& document, vertex_handle_t vertex) { document.touch_vertex(vertex); }

// ---- command_update_t -----------------------------------------------------------------------

vertex_handle_t command_update_t::execute(document_t& document) { return swap(document); }
void command_update_t::undo(document_t& document) { swap(document); }

vertex_handle_t command_update_t::swap(document_t& document)
{
    vertex_handle_t vertex = resolve_vertex(document);
    data_ = document.plant_.replace_vertex_data(vertex, std::move(data_));
    document.touch_vertex(vertex);
    return vertex;
}

} // namespace doc
