#pragma once
// The four resource transfer dialogs: a font or an image to the display module of a modular
// panel, the language audio or the vocal messages (three WAV files each) to its push-button
// and audio module.
//
// Where each part lives:
//   transfer_dialogs.cpp   remembered paths, language table, constructors and destructors,
//                          build, file pickers, start_transfer, set_status_text, the tick,
//                          the show_* commands and their installation
//   graphics_protocol.*    protocol_modularbus_graphics_t and the module codes
//   transfer_steps.cpp     start commands, mode switch, start_graphics_transfer,
//                          start_exchange, block steps, transfer control (finish_transfer,
//                          on_tick, on_link_packet, on_modular_bus_reply, next_message),
//                          convert_bitmap
//   transfer_routes.cpp    start_download, wait_for_restart, reconnect, start_bus_link,
//                          on_bus_link_reply, build_ip_transfer
//   message_files.*        deliver_message_file, message_file_path, the JSON text
//
// Wire (numbers little-endian), payloads under the modular-bus frame 'M' 00 L code:
//   mode switch  0F 00 00 00 00 00              ("pozz-zefra" modules only)
//   start        53 40 07 <size le32> <kind> <parameter> <message>
//   block        53 00 <n+4> <offset le32> <n bytes, n <= 32>
//   end          54 00 04 <Adler-32 started from 0, le32>
//   reply        <code le16> xx <status>   83 acknowledges (status 0: start refused or
//                                          block asked again), 45 device error,
//                                          1 unsupported command; after the end
//                                          command 45, 1 and 83 with status 0 are
//                                          failures, any other answer is success
// An IP panel takes the same commands as records with id 77 ('M'): module byte (6 display,
// 9 audio), then the command; the records go to the panel as one JSON message file.
//
// Threads: the buttons and the one-second tick run on the GUI thread, the replies on the
// link's reader thread, the waits (mode switch, restart) on the dialog's worker. The
// transfer state (ticks_left, bytes_sent, bytes_total, checksum, out_packet, link, source,
// image_bytes, message_step, message_index) is guarded by `mutex`; nothing that sends on a
// link or shows a window runs with it held (pause_ms waits on it, released). Widgets change only on the GUI thread
// (set_status_text posts there). A transfer ends exactly once, through finish_transfer;
// "Update completed!" means success.
#include "devtypes/prog_value.hpp"
#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/packet.hpp"
#include "programming/program_dialog.hpp"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace doc {
class document_t;
} // namespace doc

namespace net {
class protocol_t;
namespace details {
class programming_clock_t;
} // namespace details
} // namespace net

namespace gui {

// ---- remembered file paths -------------------------------------------------------------
// Eight process-wide paths, empty at start, one per file button; the pickers write them, the
// transfers read them, each dialog's build empties some. Any thread.
enum class remembered_path_e {
    font,
    image,
    language_busy,
    language_open_door,
    language_call_incoming,
    vocal_busy,
    vocal_open_door,
    vocal_call_incoming,
};
std::wstring remembered_path(remembered_path_e which);
void set_remembered_path(remembered_path_e which, const std::wstring& path);

// The language list of the language-audio dialog: 18 rows {untranslated text, value}, then
// a null row (the table of combo_handler_t).
struct transfer_language_t {
    const wchar_t* text;
    int value;
};
const transfer_language_t* transfer_languages();
inline constexpr int transfer_language_count = 18;

// The largest font or audio file a transfer takes.
inline constexpr std::uint64_t max_transfer_file = std::uint64_t(8) << 20;
// The largest converted image the direct route sends.
inline constexpr std::uint32_t max_transfer_image = 8192;
// Data bytes per block.
inline constexpr std::uint32_t transfer_block_size = 32;
// One-second ticks a step waits for its answer.
inline constexpr int transfer_tick_budget = 20;
// Id of the IP panel's records.
inline constexpr std::uint16_t transfer_record_id = 77;

// ---- the shared base -------------------------------------------------------------------

class transfer_dialog_base_t : public dialog_thread_t {
public:
    // One file row: button caption, path-label caption, picker filter, remembered path.
    struct file_row_t {
        const wchar_t* button;
        const wchar_t* path_caption;
        const wchar_t* filter_description;
        const wchar_t* extension;
        remembered_path_e path;
    };
    // What tells the four dialogs apart (untranslated texts).
    struct traits_t {
        const wchar_t* heading;             // "Font resource:"
        const wchar_t* status_caption;      // "Select font file"
        const wchar_t* start_button;        // "Download" / "Update"
        const wchar_t* start_title;         // "Downloading font resource... "
        const wchar_t* oversize_text;       // "Image too large!" / "File too large!"
        const wchar_t* missing_path_text;   // start_download's text for an empty path
        std::uint8_t module_byte;           // records of the IP route: 6 or 9
        const wchar_t* local_file_name;     // "font_msg.json"
        const char* remote_path;            // "/home/lumozefra/font_msg.json" (under the
                                            // remote folder setting, see message_files)
        std::vector<file_row_t> files;      // 1 or 3, busy first
        std::vector<remembered_path_e> emptied_at_build;
        bool language_list = false;
        // Status text when the start button is pressed before the first file is chosen;
        // null: missing_path_text. A one-file dialog also keeps its start button disabled
        // until a file is chosen.
        const wchar_t* choose_first_text = nullptr;
    };
    // The start command's fields after the size.
    struct start_fields_t {
        std::uint8_t kind = 0;
        std::uint8_t parameter = 0;
        std::uint8_t message = 0;
    };

    // Constructors store the document and the node's vertex id; nothing is built.
    transfer_dialog_base_t(doc::document_t& document, std::uint32_t node_key, widget_factory_t* parent);
    // Detaches the reply channel and waits for the reader and the worker before the members go.
    ~transfer_dialog_base_t() override;

    virtual const traits_t& traits() const = 0;

    // ---- controls (GUI thread) ----
    // Registers the window's handlers and lays out the controls (heading, language list,
    // file rows, status line, buttons); then empties the remembered paths of the table.
    void build_content(container_t& container) override;
    // The rows between the heading and the file rows (the language list); the base: none.
    virtual void build_choices(container_t& container) {}
    // Status line: posted to the GUI thread; any thread. The last text is kept for tests.
    virtual void set_status_text(const std::wstring& text);
    // The picker of file row `row`: a chosen path goes into the row's label and its
    // remembered path (and enables the start button); a cancelled picker changes nothing.
    void choose_file(std::size_t row);
    // "Download" / "Update": begin_transfer, then start_download.
    void start_transfer();
    // The first half of start_transfer: the choices (check_choices), the first file chosen
    // (otherwise choose_first_text in the status line), the size of every chosen file (over max_transfer_file: the oversize text), then the first file opened
    // ("Cannot open file <path>" in a message box when it cannot be), title, ticks_left 20,
    // the status line; true when a transfer now runs.
    bool begin_transfer();
    // Starts the one-second tick that calls on_tick (GUI thread); nothing with a manual tick.
    void start_tick();
    // A one-file dialog: the start button enabled exactly when its file is chosen (GUI thread).
    void update_start_button();

    // ---- start commands and links ----
    // Builds the link for the module of the node over `stack` and starts the exchange:
    // "pozz-zefra" posts send_mode_switch to the worker; a module code puts the graphics
    // layer on top; then start_exchange.
    void start_graphics_transfer(std::shared_ptr<net::protocol_t> stack);
    // `link` = stack, on_link_packet as its reader, ticks_left 20, send_start_command. The
    // direct route, the reconnect after the mode switch and start_graphics_transfer use it.
    void start_exchange(std::shared_ptr<net::protocol_t> stack);
    // Direct route: resets checksum and bytes_sent, rewinds `source` (the image dialog
    // converts), sends the start command on `link`. False when nothing was sent (a refused
    // image: the transfer has ended with "Unsupported bitmap format"; no link).
    bool send_start_command();
    // IP route: the same reset and conversion, then appends the start record to
    // record_queue. False when the image was refused (the transfer has ended with
    // "Unsupported bitmap format"; nothing queued): the caller queues and delivers nothing.
    bool queue_start_record();
    // Worker thread: sends the mode switch on `stack`, waits 500 ms on the clock, posts
    // wait_for_restart, sets ticks_left to 20.
    void send_mode_switch(std::shared_ptr<net::protocol_t> stack);

    // ---- block steps (the caller checks bytes_sent < bytes_total) ----
    // Next block into out_packet: status with the percentage before it, checksum, offset.
    void send_next_block();
    // Next block appended to record_queue as a record (module byte first).
    void queue_next_block();
    // The end record (module byte, 54 00 04, checksum) appended to record_queue.
    void queue_end_record();

    // ---- transfer control ----
    // Ends the running transfer once: closes `source`, shows `message` ("Update completed!"
    // when empty), stops the tick, releases `link`. Any thread; nothing when none runs.
    void finish_transfer(const std::wstring& message);
    // GUI thread, every second: "Connection timed out" when ticks_left reaches 0.
    void on_tick();
    // Reader of `link`.
    void on_link_packet(const net::packet_t& packet);
    void on_modular_bus_reply(const net::packet_t& packet);
    // After the end command's answer: font and image finish; the audio dialogs start the
    // next message (next_message).
    virtual void on_message_done();
    // Opens the file of message `step` (0 busy, 1 open door, 2 call incoming) for the
    // audio dialogs: message_index, title, `source`, bytes_total; a file that cannot be
    // opened shows "Cannot open file <path>" in a message box and answers false; an opened
    // one shows the title as status. Step 0 is the file start_transfer opened. The base
    // (font, image) only knows step 0.
    virtual bool open_message(int step);
    // Messages of the dialog: 1, or 3 for the audio dialogs.
    int message_count() const { return static_cast<int>(traits().files.size()); }

    // ---- routes (transfer_routes.cpp) ----
    // GUI thread, from start_transfer: checks the files (an empty path: finish_transfer with
    // the dialog's missing_path_text, no link, no tick), picks the route, starts the tick.
    void start_download();
    // Worker thread after the mode switch: drops service_link and lower_link, posts reconnect.
    void wait_for_restart();
    // Worker thread: waits 10 s on the clock, opens the configured serial port, start_exchange.
    void reconnect();
    // Service handler of the modular-item route (reader thread).
    void start_bus_link(std::shared_ptr<net::protocol_t> stack, std::uint32_t reported_address);
    // Reader of the Plim MAC query.
    void on_bus_link_reply(const net::packet_t& packet);
    // Service handler of the IP route: fills record_queue, then deliver_message_file.
    void build_ip_transfer(std::shared_ptr<net::protocol_t> stack, std::uint32_t reported_address);

    // ---- message files (message_files.cpp) ----
    void deliver_message_file(const std::wstring& text);
    std::wstring message_file_path(const std::wstring& file_name) const;

    // ---- per dialog ----
    // Before start_transfer opens anything: false stops it (the language-audio dialog
    // without a chosen language).
    virtual bool check_choices() { return true; }
    // The kind, parameter and message of the start command.
    virtual start_fields_t start_fields() const = 0;
    // Before a start command: the image dialog converts its BMP (bytes_total becomes the
    // converted size); false refuses the start. `direct` applies the 8192-byte limit. Called
    // with `mutex` held.
    virtual bool prepare_data(bool direct);
    // Copies up to `count` bytes of the data at offset bytes_sent into `into`; the count
    // read. The base reads `source`; the image dialog its converted bytes. `mutex` held.
    virtual std::size_t read_data(std::uint8_t* into, std::size_t count);

    // ---- waits (worker thread) ----
    // Waits `ms` on the clock; returns early with false once the transfer has ended or the
    // dialog is closing (Exit does not wait out a 10-s pause).
    bool pause_ms(std::uint32_t ms);

    // ---- tests ----
    void set_clock(net::details::programming_clock_t& clock) { clock_ = &clock; }
    net::details::programming_clock_t& clock() const { return *clock_; }
    // Without the window's timer: the test calls on_tick itself.
    void set_manual_tick(bool manual) { manual_tick_ = manual; }
    std::wstring status_text() const;
    // A transfer runs (started, not yet finished).
    bool transfer_running() const;
    std::shared_ptr<net::protocol_t> current_link() const;

    // ---- members ----
    std::wstring panel_address;
    std::wstring title;
    std::uint32_t checksum = 0;
    net::prog_pool_t record_queue;
    std::ifstream source;
    int ticks_left = 0;
    net::packet_ostream_t out_packet;
    std::uint32_t bytes_sent = 0;
    std::uint32_t bytes_total = 0;
    std::shared_ptr<net::protocol_t> link;
    std::shared_ptr<net::protocol_t> lower_link;
    std::shared_ptr<net::protocol_t> service_link;
    doc::document_t* document;
    std::uint32_t node_key;
    // Guards the transfer state (see the top of this file).
    mutable std::mutex mutex;

protected:
    // Under `mutex`: (re)opens `source` on `path` in binary mode and sets bytes_total to its
    // size; false when it cannot be opened. A file over max_transfer_file counts as opened
    // with `oversize` set.
    bool open_source_locked(const std::wstring& path, bool& oversize);
    // Shows "Cannot open file <path>" in a message box on the GUI thread.
    void report_unopened(const std::wstring& path);
    // Sends a packet on the current link; a failure ends the transfer with its text.
    void send_on_link(const std::shared_ptr<net::protocol_t>& stack, const net::packet_t& packet);
    // Under `mutex`: the next block's command (after the module byte on the IP route) into
    // `out`, checksum and bytes_sent advanced.
    void append_next_block_locked(net::packet_t& out);
    // Under `mutex`: the start command into `out`.
    void append_start_command_locked(net::packet_t& out) const;
    // Under `mutex`: the end command into `out`.
    void append_end_command_locked(net::packet_t& out) const;
    // Stops the tick (posted to the GUI thread; any thread).
    void stop_tick();
    // Ends the transfer without a status, wakes a pause, waits for the worker, detaches and
    // joins the links. Each dialog's destructor calls it first (replies must not reach a
    // half-destroyed dialog); again: nothing.
    void shut_down();
    // Detaches the reply channel from `stack` and waits for a delivery in progress on
    // another thread.
    static void release_link(std::shared_ptr<net::protocol_t> stack);

    std::array<button_slot_t, 3> file_buttons;
    std::array<label_slot_t, 3> path_labels;
    label_slot_t heading_label;
    label_slot_t status_label;
    button_slot_t start_button;
    button_slot_t exit_button;
    bool running = false; // under `mutex`

private:
    net::details::programming_clock_t* clock_;
    bool manual_tick_ = false;
    net::details::timed_t tick_;
    mutable std::mutex status_mutex_;
    std::wstring status_;
    std::condition_variable pause_wake_; // with `mutex`
    bool shut_ = false;                  // under `mutex`
};

// ---- the four dialogs ------------------------------------------------------------------

class dialog_font_customization_t : public transfer_dialog_base_t {
public:
    dialog_font_customization_t(doc::document_t& document, std::uint32_t node_key, widget_factory_t* parent);
    ~dialog_font_customization_t() override;
    const traits_t& traits() const override;
    start_fields_t start_fields() const override;
    void choose_font_file() { choose_file(0); }
};

class dialog_image_customization_t : public transfer_dialog_base_t {
public:
    dialog_image_customization_t(doc::document_t& document, std::uint32_t node_key, widget_factory_t* parent);
    ~dialog_image_customization_t() override;
    const traits_t& traits() const override;
    start_fields_t start_fields() const override;
    bool prepare_data(bool direct) override;
    std::size_t read_data(std::uint8_t* into, std::size_t count) override;
    void choose_image_file() { choose_file(0); }

    // Converts the BMP in `source` (from its start) into the panel's one-bit image:
    // image_bytes and bytes_total set; null (image_bytes emptied, bytes_total 0) when the
    // file is refused; the start operations then end the transfer with "Unsupported bitmap
    // format". `mutex` held by the caller.
    const std::vector<std::uint8_t>* convert_bitmap();
    // The conversion alone: the panel image of a BMP file's bytes; false when refused.
    static bool convert_bitmap_bytes(const std::string& file, std::vector<std::uint8_t>& image);

    // The converted image (owned); empty before a conversion or after a refusal.
    std::unique_ptr<std::vector<std::uint8_t>> image_bytes;
};

// The two audio dialogs: three messages (busy, open door, call incoming) one after the other.
class audio_transfer_dialog_t : public transfer_dialog_base_t {
public:
    using transfer_dialog_base_t::transfer_dialog_base_t;
    void on_message_done() override;
    bool open_message(int step) override;
    // Direct route: opens and starts the next message, or finishes after the third.
    void next_message();
    void choose_busy_file() { choose_file(0); }
    void choose_open_door_file() { choose_file(1); }
    void choose_call_incoming_file() { choose_file(2); }

    int message_step = 0;
    int message_index = 0;
};

class dialog_plate_language_audio_customization_t : public audio_transfer_dialog_t {
public:
    dialog_plate_language_audio_customization_t(doc::document_t& document, std::uint32_t node_key,
                                                widget_factory_t* parent);
    ~dialog_plate_language_audio_customization_t() override;
    const traits_t& traits() const override;
    start_fields_t start_fields() const override;
    void build_choices(container_t& container) override;
    // The language list's handler: the chosen row becomes language_index; no row chosen
    // shows "Select one item from the drop-down menu" and answers false.
    bool on_language_selected();
    bool check_choices() override { return on_language_selected(); }

    int language_index = 0;
    combo_slot_t language_list;
    label_slot_t language_label;
};

class dialog_plate_vocal_customization_t : public audio_transfer_dialog_t {
public:
    dialog_plate_vocal_customization_t(doc::document_t& document, std::uint32_t node_key, widget_factory_t* parent);
    ~dialog_plate_vocal_customization_t() override;
    const traits_t& traits() const override;
    start_fields_t start_fields() const override;
};

// ---- commands ----------------------------------------------------------------------------
// Each opens its dialog modally on the node (vertex id) over the main window's factory.
void show_font_customization(doc::document_t& document, std::uint32_t node_key);
void show_image_customization(doc::document_t& document, std::uint32_t node_key);
void show_plate_language_audio_customization(doc::document_t& document, std::uint32_t node_key);
void show_plate_vocal_customization(doc::document_t& document, std::uint32_t node_key);

// Installs the four commands in the module menus (plant::module_customization_services).
void install_transfer_dialogs();

} // namespace gui
