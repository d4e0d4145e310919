// The programming of the Plim panel (also the Vrel panel's): the pool sent once, and the
// settings read back afterwards.
//
// The read-back runs on the programming worker. The door-open time read there is handed to
// the GUI thread, which stores it as one undoable update; the worker never writes into the
// live node. A caller that reads into a copy of the node (and commits the copy itself) gets
// the time in the copy.
#include "panel_catalogue/panel_nodes.hpp"

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/prog_value.hpp"
#include "link/wire.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panels/panel_utils.hpp"
#include "programming/pool_sender.hpp"

#include <memory>
#include <vector>

namespace plant {

namespace {

// The largest packet of a Plim or Vrel panel's pool: at most 32 bytes of items.
constexpr std::uint32_t plim_packet_bytes = 32;
// The most records of the list read back after programming.
constexpr std::size_t plim_max_list_records = 40;

// Tells the run's status line how far the panel's pool has gone.
class plim_progress_t : public net::prog_feedback_t {
public:
    plim_progress_t(net::programming_helper_t& helper, std::wstring panel) : helper_(helper), panel_(std::move(panel))
    {
    }
    void progress(std::size_t values_left) override
    {
        helper_.set_status(format_t(translate(L"%1: %2 values left")) % panel_ % values_left);
    }

private:
    net::programming_helper_t& helper_;
    std::wstring panel_;
};

// Hands the door-open time read from the panel at `vertex` to the GUI thread, which stores
// it through one undoable update unless the panel is gone or already holds it.
void post_read_door_open_time(net::programming_helper_t& helper, vertex_handle_t vertex, std::int32_t seconds)
{
    doc::document_t* document = &helper.get_document();
    const std::uint32_t id = helper.get_plant().get_vertex_id(vertex);
    helper.post_to_gui([document, id, seconds] {
        vertex_handle_t panel_vertex = document->plant_.find_vertex(id);
        if (!panel_vertex)
            return;
        const auto* panel = dynamic_cast<const node_plate_plim_t*>(&document->plant_.data(panel_vertex));
        if (!panel || panel->door_open_time_ == seconds)
            return;
        doc::transaction_t transaction(*document);
        document->run_command(std::make_shared<doc::command_value_update_t<node_plate_t, std::int32_t>>(
            panel_vertex, doc::member_setter(&node_plate_t::door_open_time_), seconds));
    });
}

} // namespace

bool node_plate_plim_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    net::prog_pool_t pool;
    // The on-screen display is the panel's own only on the models that have it, and only
    // where no Ossel block can take it over.
    const bool own_osd = is_special_code_model(*this) && !doc::document_offers_block_ossel(helper.get_document());
    const std::uint32_t osd = own_osd ? osd_enabled_ : 0;
    write_programming_values(helper, vertex, pool, osd);
    plim_progress_t progress(helper, get_name());
    pool.send(helper, plim_packet_bytes, &progress);
    const std::wstring osd_warning = osd_text_left_out(*this, osd) ? osd_text_left_out_warning() : std::wstring();
    try {
        check_unsupported_settings(helper, vertex, pool);
    } catch (const net::programming_warning_t& warning) {
        if (osd_warning.empty())
            throw;
        throw net::programming_warning_t(warning.message() + L"\n" + osd_warning);
    }
    if (!osd_warning.empty())
        throw net::programming_warning_t(osd_warning);
    return true;
}

bool node_plate_plim_t::after_programming(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    net::prog_pool_step_t step(helper);
    std::uint16_t door_open_time = 0;
    if (!step.request_u16(net::wire::plim_read_door_time, door_open_time))
        return false;
    const plant_t& plant = helper.get_plant();
    if (vertex && plant.contains(vertex) && &plant.data(vertex) == this)
        post_read_door_open_time(helper, vertex, door_open_time);
    else
        door_open_time_ = door_open_time;
    // The records are read as the device expects, and dropped.
    std::vector<net::panel_list_record_t> records;
    return net::read_panel_list(step, records, plim_max_list_records);
}

} // namespace plant
