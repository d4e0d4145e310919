#include "discovery/backup_reader.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/nodes.hpp"
#include "discovery/detected_placement.hpp"
#include "discovery/device_detection.hpp"
#include "gui/aspects.hpp"
#include "gui/container.hpp"
#include "programming/app_layers.hpp"
#include "programming/plant_backup.hpp"
#include "shell/main_window.hpp"
#include "shell/status_msg.hpp"

namespace net {

namespace {

std::uint32_t read_le32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t reply_code(const packet_t& reply)
{
    return reply.size() >= 2 ? static_cast<std::uint16_t>(reply[0] | reply[1] << 8) : 0xFFFF;
}

} // namespace

dialog_read_backup_t::dialog_read_backup_t(doc::document_t& document, gui::widget_factory_t* parent,
                                           plant::node_physical_t* node, vertex_t vertex)
    : dialog_layer3_simple_t(document, parent, node, vertex, translate(L"Loading backup file..."))
{
}

dialog_read_backup_t::~dialog_read_backup_t()
{
    stop_worker();
    cancel();
    end_worker();
}

void dialog_read_backup_t::on_finished()
{
    dialog_layer3_simple_t::on_finished();
    if (backup_)
        end(0);
}

std::shared_ptr<protocol_t> dialog_read_backup_t::make_protocol(std::shared_ptr<protocol_t> lower)
{
    return make_application_programming_protocol(std::move(lower), 0);
}

void dialog_read_backup_t::add_controls(gui::container_t& container, void*)
{
    if (gauge_ == nullptr)
        gauge_ = container.factory().make_progress();
    container << gui::push_context << gui::height(26) << gauge_ << gui::newline << gui::pop_context;
}

void dialog_read_backup_t::cannot_contact()
{
    std::wstring name;
    if (plant::node_physical_t* node = target_node())
        name = node->get_name();
    post_status(translate_string(L"Cannot contact node") + L" " + name);
}

void dialog_read_backup_t::show_remaining(std::uint32_t remaining)
{
    post_to_gui([this, remaining] {
        if (gauge_ != nullptr)
            gauge_->set_value(static_cast<int>(remaining), std::wstring(), nullptr);
    });
}

void dialog_read_backup_t::run_request(helper_t& helper)
{
    // However the exchange ends, the session is closed (the close frame carries the byte 0).
    struct session_close_t {
        helper_t& helper;
        ~session_close_t()
        {
            try {
                helper.send(packet_t());
            } catch (...) {
                // A link that failed has no session left to close.
            }
        }
    } session_close{helper};

    // Identification: a device that does not answer may still hand out its memory.
    {
        auto request = helper.make_packet_out(0);
        request << le16_t(identify_request) << u8_t(0);
        request.flush();
    }
    packet_t reply;
    if (helper.wait_reply(reply, identify_wait_ms)) {
        std::wstring identity;
        if (reply_code(reply) == identify_code && reply.size() > 3)
            identity = from_utf8(std::string(reinterpret_cast<const char*>(reply.data()) + 3, reply.size() - 3));
        set_text(format_t(translate(L"Device %1 contacted, getting backup file.")) % identity);
    } else {
        cannot_contact();
    }

    std::uint32_t remaining = read_size;
    std::uint32_t address = backup::base_address;
    std::vector<std::uint8_t> image;
    bool header_read = false;
    std::size_t filled = 0;
    while (remaining != 0) {
        const std::uint32_t count = std::min(remaining, read_size);
        {
            auto request = helper.make_packet_out(0);
            request << le16_t(read_request) << u8_t(5) << le32_t(address) << u8_t(static_cast<std::uint8_t>(count));
            request.flush();
        }
        reply = packet_t();
        if (!helper.wait_reply(reply, read_wait_ms))
            return cannot_contact();
        // An answer without data bytes would ask for the same piece for ever.
        if (reply_code(reply) != read_reply || reply.size() <= read_data_offset)
            return post_status(translate(L"Backup packet reading error"));
        std::uint32_t at = read_data_offset;
        if (!header_read) {
            if (reply.size() < read_data_offset + backup::header_size)
                return post_status(translate(L"Backup data reading error"));
            const std::uint32_t signature = read_le32(reply.data() + at);
            const std::uint32_t length = read_le32(reply.data() + at + 4);
            if (signature == backup::erased_signature)
                return post_status(translate(L"No backup on device"));
            if (signature != backup::signature || length > backup::max_stream)
                return post_status(translate(L"Backup data reading error"));
            header_read = true;
            image.assign(length, 0);
            remaining = length;
            address += backup::header_size;
            at += backup::header_size;
        }
        for (; at < reply.size() && remaining != 0; ++at, --remaining, ++address)
            image[filled++] = reply[at];
        show_remaining(remaining);
    }
    set_text(translate(L"Backup file retrieved, loading data.."));

    auto output = std::make_shared<std::vector<std::uint8_t>>();
    switch (details::inflate_backup(image.data(), static_cast<std::uint32_t>(image.size()), *output)) {
    case details::inflate_result_e::ok:
        backup_length_ = static_cast<std::uint32_t>(output->size());
        backup_ = std::move(output);
        post_status(translate(L"Backup file retrieved."));
        break;
    case details::inflate_result_e::invalid:
        post_status(translate(L"Retrieved backup file invalid."));
        break;
    case details::inflate_result_e::too_large:
        post_status(translate(L"Backup file rerieval failed."));
        break;
    }
}

doc::document_t* read_plant_backup(doc::document_t& document)
{
    detected_list_t found;
    if (!run_device_detection(document, [&found](const detected_device_t& device) { found.push_back(device); }))
        return nullptr;
    try {
        const plant::vertex_handle_t block = place_detected_devices(document, found);
        auto* node = dynamic_cast<plant::node_physical_t*>(document.plant_.get_vertex_data(block).get());
        if (!node)
            doc::throw_document_exception(translate_string(L"No backup device detected."));
        status_msg_t(1) << translate(L"Devices detected.");
        dialog_read_backup_t dialog(document, gui::application_t::get_instance().get_main_factory(), node, block);
        dialog.show_modal();
        const auto& backup = dialog.backup();
        if (!backup)
            return nullptr;
        // Whole UTF-16 code units only: an odd last byte is dropped.
        const std::size_t bytes = std::min<std::size_t>(dialog.backup_length(), backup->size()) / 2 * 2;
        if (bytes == 0)
            return nullptr;
        return doc::load_document_from_bytes(std::string(backup->begin(), backup->begin() + bytes)).release();
    } catch (const std::exception& e) {
        status_msg_t(1) << from_utf8(e.what());
        return nullptr;
    }
}

} // namespace net
