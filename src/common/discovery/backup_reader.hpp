#pragma once
// "Reload from" → "TL08": reads the plant backup (programming/plant_backup.hpp) back from the
// Plim block of a plant and opens it as a new document.
//
// net::read_plant_backup runs on the GUI thread over a temporary document of the plant type:
// the device search (net::run_device_detection), the placement of what it found
// (detected_placement.hpp), then the backup dialog on the block, then the loading of the
// stream form (doc::load_document_from_bytes: only the project's classes, a checked graph,
// no file path, so Save asks where).
//
// The backup dialog (a layer-3 dialog on the Plim route, application-programming layer with
// close flag 0), on its worker thread:
//   identify  02 80 00, 200 ms: "Device %1 contacted, getting backup file." (the identity text
//             when the answer's code is 2, else empty), or "Cannot contact node <name>" and
//             the reads go on
//   read      2E 80 05 <address, 32 bits> <count <= 32>, 3000 ms each, from 0x60000; the
//             answer {2E 00, flag, 32 bits, data from offset 7}. The first answer holds the
//             image header: FF FF FF FF is "No backup on device", another signature or a
//             length above 0x20000 "Backup data reading error".
//   inflate   bzip2 into L x 12, 24, 48, 96 + 65 536 bytes in turn: "Backup file retrieved."
//             or "Retrieved backup file invalid." or, when even the last is too small,
//             "Backup file rerieval failed."
// A dialog that holds a backup ends by itself (result 0); every failure stays on the screen
// until the user presses "Close".
#include <cstdint>
#include <memory>
#include <vector>

#include "programming/layer3_dialog.hpp"
#include "programming/plant_backup.hpp" // inflate_backup

namespace doc {
class document_t;
} // namespace doc

namespace gui {
class progress_t;
} // namespace gui

namespace net {


class dialog_read_backup_t : public dialog_layer3_simple_t {
public:
    static constexpr std::uint32_t identify_wait_ms = 200;
    static constexpr std::uint32_t read_wait_ms = 3000;
    static constexpr std::uint16_t identify_request = 0x8002;
    static constexpr std::uint16_t identify_code = 2;
    static constexpr std::uint16_t read_request = memory_item::read_id;
    static constexpr std::uint16_t read_reply = memory_item::write_id;
    static constexpr std::uint32_t read_size = 32;
    // The data of a read answer begins after its code, flag and 32 bits.
    static constexpr std::uint32_t read_data_offset = 7;

    dialog_read_backup_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_physical_t* node,
                         vertex_t vertex);
    ~dialog_read_backup_t() override;

    // The simple dialog's ending; then, with a backup held, the dialog ends with 0.
    void on_finished() override;
    std::shared_ptr<protocol_t> make_protocol(std::shared_ptr<protocol_t> lower) override;
    void run_request(helper_t& helper) override;
    // The gauge, a full-width row.
    void add_controls(gui::container_t& container, void* parameter) override;

    // After show_modal: the stream form read (empty when none), and its length in bytes.
    const std::shared_ptr<std::vector<std::uint8_t>>& backup() const { return backup_; }
    std::uint32_t backup_length() const { return backup_length_; }
    gui::progress_t* gauge() const { return gauge_; }

private:
    void cannot_contact();
    void show_remaining(std::uint32_t remaining);

    gui::progress_t* gauge_ = nullptr;
    std::shared_ptr<std::vector<std::uint8_t>> backup_;
    std::uint32_t backup_length_ = 0;
};

// Reads the plant backup of the plant's Plim block (see above) with the temporary document;
// a new document owned by the caller, or null. Failures are shown as status messages (level
// 1) or in the dialogs.
doc::document_t* read_plant_backup(doc::document_t& document);

} // namespace net
