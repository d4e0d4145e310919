#pragma once
// The firmware update of one device: the command behind every "Firmware update" entry and
// the discovery window's "Device recovery", and the worker dialog that runs the transfer.
//
// The command picks the device's firmware tag, asks for a file and sends a ".bin" image or a
// ".zip" package through the dialog (a capsa package goes to the resource-script sender,
// when one is installed). The dialog reaches the device (over the plant's link: the Plim
// bus, the panel of a plug-in module, the Tarn bus; without a device the PC's serial port),
// checks or chooses the image against the version the device reports, and sends it:
//
//   start    13 00 04 <size le32>
//   block    14 00 <n+5> <offset le32> <sum of the n bytes> <n bytes>     acknowledged 16 00 xx <ok>
//   end      15 00 04 <Adler-32 of the image, started from 0, le32>
//   restart  17 00 00
//
// Replies: code 1 "Unsupported modular bus command!", 45 "Device returned an error!", 22 the
// acknowledgement (status 0: refused). A block without acknowledgement is sent again after
// 5, 10 and 15 one-second ticks; after 20 the update ends with "Connection timed out".
//
// Threads: the reply handlers run on the link's reader thread, the tick and the buttons on
// the GUI thread, the waits of the restart and the Tarn route on the dialog's worker. They
// share the transfer state under one mutex that no wait holds. Widgets change only on the
// GUI thread. An update ends with exactly one status text ("Update completed!" for
// success); an end other than success after the first block, the boot request or the
// end-of-session broadcast adds the line that the device may be left half-flashed.
//
// Packages are unpacked into a private folder (mode 0700) under the user's state folder,
// by absolute path, and removed at every end; the working directory never changes.
#include "base/hook.hpp"
#include "programming/run_types.hpp"
#include "link/packet.hpp"
#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_helper_imp.hpp"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace doc {
class document_t;
} // namespace doc

namespace plant {
class node_named_t;
class plant_t;
} // namespace plant

namespace net {

class protocol_t;

// The capsa road of the update: sends a ".quor-capsa" package to the device of the vertex.
// Installed by the resource-script layer; while it is empty the update offers no capsa
// files and answers "Unrecognized file." for one.
using firmware_capsa_sender_t = lz::hook_t<void(doc::document_t& document, std::uint32_t vertex_id,
                                                const std::wstring& path)>;
firmware_capsa_sender_t& firmware_capsa_sender();

// The command: `vertex_id` 0 runs without a device (device recovery).
void update_firmware_of_node(doc::document_t& document, std::uint32_t vertex_id);

// The line added to the status of an update that ended, other than by success, after the
// device began taking the new firmware.
std::wstring incomplete_firmware_text();

// The largest ".bin" image the command accepts.
inline constexpr std::uint64_t max_firmware_image = std::uint64_t(16) << 20;

// ---- packages and image check ------------------------------------------------------------

namespace firmware_package {

inline constexpr std::uint64_t max_package_size = std::uint64_t(64) << 20;
inline constexpr std::size_t max_entries = 256;
inline constexpr std::uint64_t max_entry_size = std::uint64_t(16) << 20;

// What the last 64-byte chunk of an image says: byte 32 (0xFF: no signature) and the
// hardware signature at bytes 40-43 ("HwP1").
struct trailer_t {
    std::uint8_t byte32 = 0;
    std::string signature;
    bool unsigned_image() const { return byte32 == 0xFF; }
};

// Reads the whole stream from its start in pieces of `piece` bytes (1..64) into a 64-byte
// chunk buffer, as the devices check it: the trailer comes from the buffer after the last
// read, the rest of a short last piece still holding the piece before.
trailer_t read_trailer(std::istream& image, std::uint32_t piece);

// The three selection rules (h hardware id, r hardware revision, m Tarn hardware major).
bool accept_direct(const trailer_t& t, unsigned h);
bool accept_plim_block(const trailer_t& t, unsigned h, unsigned r);
bool accept_tarn(const trailer_t& t, unsigned m);
// The check of a single image sent to a device reached directly: true refuses it.
bool refuse_single_image(const trailer_t& t, unsigned h);

// A private folder (0700) made with mkdtemp under the user's state folder; removed with
// everything in it when the object goes or remove() is called.
class temp_folder_t {
public:
    temp_folder_t() = default;
    ~temp_folder_t();
    temp_folder_t(const temp_folder_t&) = delete;
    temp_folder_t& operator=(const temp_folder_t&) = delete;
    // Makes the folder (once); throws std::runtime_error when it cannot.
    const std::filesystem::path& make();
    void remove();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct selection_t {
    std::wstring error;             // empty on success
    std::filesystem::path path;     // the extracted image
    std::wstring name;              // its entry name
    std::uint64_t size = 0;
};

// Extracts the entries of the package one by one into the folder (emptied before each) and
// keeps the first whose trailer `accept` takes. Errors: "Cannot open zip file correctly!"
// (unreadable package, a name with a folder part, the caps), "Size = 0!" (no entries),
// "Device doesn't support this FW Update!" (no entry fits).
selection_t select_entry(const std::wstring& package, temp_folder_t& folder, std::uint32_t piece,
                         const std::function<bool(const trailer_t&)>& accept);

} // namespace firmware_package

// The block size of the transfers: "fw-block-size", or 64 when outside 1..64.
std::uint32_t firmware_block_size();

// ---- the dialog ----------------------------------------------------------------------------

class dialog_firmware_update_t;

template <>
class programming_helper_imp_t<dialog_firmware_update_t> : public details::programming_helper_link_t {
public:
    programming_helper_imp_t(dialog_firmware_update_t& host, std::shared_ptr<protocol_t> protocol);

    const plant::plant_t& get_plant() const override;
    doc::document_t& get_document() const override;
    void log_line(const std::wstring& text) override;
    void set_status(const std::wstring& text) override;
    void post_to_gui(std::function<void()> call) override;
    void post_to_session(std::function<void()> call) override;
    details::programming_options_t get_link_settings() const override;

private:
    dialog_firmware_update_t& host_;
};

class dialog_firmware_update_t : public gui::dialog_thread_t {
public:
    using sleeper_t = std::function<void(int ms)>;

    // `node` null: device recovery. The image stream belongs to the caller and stays open
    // while the dialog runs.
    dialog_firmware_update_t(doc::document_t& document, gui::widget_factory_t* parent,
                             boost::shared_ptr<plant::node_named_t> node, details::vertex_t vertex, std::istream& image,
                             std::wstring file_name);
    ~dialog_firmware_update_t() override;

    void start(gui::container_t& container, void* parameter) override;
    virtual void create_content(gui::container_t& container);
    // Posts the new status text to the GUI thread. Any thread.
    virtual void set_status(const std::wstring& text);
    // Ends the update (empty: success). Any thread; the first end counts.
    void finish(const std::wstring& text);

    // ---- buttons and tick (GUI thread) ----
    void on_start();
    void on_cancel();
    void on_proceed();
    void on_tick();

    // ---- reader thread ----
    void on_reply(const packet_t& packet);
    void on_version_reply(const packet_t& packet);
    void on_address_reply(const packet_t& packet);
    void on_tarn_version_reply(const packet_t& packet);
    void on_plim_service(std::shared_ptr<protocol_t> stack, std::uint32_t address);
    void on_module_service(std::shared_ptr<protocol_t> stack, std::uint32_t address);
    void on_tarn_service(std::uint32_t address);

    // ---- host of the programming helper ----
    const plant::plant_t& get_plant() const;
    doc::document_t& get_document() const { return *document_; }
    using gui::dialog_thread_base_t::post_to_gui;

    // ---- for tests ----
    // The waits (reply delay, the restart waits, the 4000 ms after the restart command); the
    // default sleeps.
    void set_sleeper(sleeper_t sleeper) { sleeper_ = std::move(sleeper); }
    // Without the GUI timer: the test calls on_tick itself.
    void set_manual_tick(bool manual) { manual_tick_ = manual; }
    std::wstring status_text() const;
    bool is_finished() const { return finished_.load(); }
    // The update ended, or was cancelled, after the device began taking the new firmware.
    bool left_incomplete() const { return incomplete_.load(); }
    int retry_budget() const;
    bool direct_connection() const { return direct_.load(); }
    // The package folder of this update (empty before an extraction).
    std::filesystem::path package_folder() const;

    static std::wstring shorten_path(const std::wstring& path, std::size_t limit);

private:
    struct reply_t {
        std::uint16_t code = 0;
        std::uint8_t status = 0;
    };
    static bool read_reply(const packet_t& packet, reply_t& reply);

    void on_finished(const std::wstring& text);
    // GUI thread: the gauge or the Start button, laid out again.
    void show_transfer_widgets(bool transferring);
    void show_warning(const std::wstring& text);
    // Codes 1 and 45 end the update with their texts: true when the reply was one.
    bool end_on_error_code(const reply_t& reply);
    void on_block_reply(const reply_t& reply);
    void on_final_reply(const reply_t& reply);
    // Under the mutex: resets the counters, rewinds the image; the start command to send.
    packet_t make_start_locked();
    // Under the mutex: reads the next block into the current frame.
    void read_next_block_locked();
    void send_start();
    // Sends a packet over the transfer protocol (when it is still there); failures end
    // the update with their text.
    void send_transfer(const packet_t& packet);
    void connect(std::shared_ptr<protocol_t> stack);
    void send_boot_request(std::shared_ptr<protocol_t> stack);
    void wait_for_restart();
    void reconnect();
    void run_tarn_transfer(bool open_device);
    void select_package(const std::function<bool(const firmware_package::trailer_t&)>& accept, bool tarn);
    void set_transfer(std::shared_ptr<protocol_t> stack, void (dialog_firmware_update_t::*handler)(const packet_t&));
    std::shared_ptr<protocol_t> transfer() const;
    void drop_links();
    void sleep(int ms);
    std::wstring node_name() const;
    std::wstring type_key() const;
    std::uint32_t node_identifier() const;

    doc::document_t* document_;
    std::istream* image_;
    std::wstring file_name_;
    std::ifstream extracted_;

    mutable std::mutex mutex_; // the transfer state below
    std::uint32_t image_size_ = 0;
    std::uint32_t bytes_sent_ = 0;
    std::uint32_t checksum_ = 0;
    int retry_budget_ = 20;
    packet_ostream_t frame_;
    std::shared_ptr<protocol_t> service_;
    std::shared_ptr<protocol_t> transfer_;
    std::shared_ptr<protocol_t> connection_;
    bool transferring_ = false; // the reply reader of the blocks is the upper channel

    int reply_delay_ = 0;
    std::uint32_t block_size_ = 64;
    boost::shared_ptr<plant::node_named_t> node_;
    details::vertex_t vertex_;
    std::atomic<bool> direct_{false};
    std::atomic<std::uint32_t> service_address_{0}; // of the device that identified itself
    std::atomic<bool> finished_{false};
    std::atomic<bool> incomplete_{false};
    std::atomic<bool> cancelled_{false};
    bool manual_tick_ = false;
    bool warning_ = false; // GUI thread: Start runs Proceed
    sleeper_t sleeper_;
    details::timed_t tick_;
    gui::widget_factory_t* factory_ = nullptr;
    gui::container_t* container_ = nullptr;
    firmware_package::temp_folder_t folder_;
    mutable std::mutex status_mutex_;
    std::wstring status_;

    gui::label_slot_t title_;
    gui::label_slot_t status_label_;
    gui::progress_t* gauge_ = nullptr;
    gui::button_slot_t start_button_;
    gui::button_slot_t cancel_button_;
};

} // namespace net
