#pragma once
// The resource senders that run a package's "script.txt" for an entrance panel:
//
// - parser_prog_pool_t turns every device operation of the script into items of a program
//   pool (item form: le16 id, u8 length, payload; numbers little-endian) and hands the pool to
//   the send dialog on "send":
//     0x0025 data write   le32 start, le32 total, le32 offset of the piece, u8 n, n bytes
//                         (pieces of at most 64 bytes, fewer where the bus framing would
//                         escape many of them: 0x1B, 0x82 and 0x83 count twice, a piece is
//                         cut where the count passes 72, down to a multiple of 16)
//     0x002E / 0x0044     le32 address, block ("flash" / "flush")
//     0x402E erase        le32 first, le32 end
//     0x802E read         le32 address, u8 count (1..32)
//     0x0013 / 0x0014 / 0x0015 / 0x0017   the firmware update of "update": le32 size;
//                         le32 address, u8 sum of the block, block; le32 Adler-32 (seeded 0);
//                         nothing
// - parser_scp_sender_t, for IP panels with an address, uploads each block image handed to
//   write_commands as "capsa.bin" over SCP with the service account; its "send" sends nothing.
//
//   auto sender = std::make_unique<gui::parser_prog_pool_t>(document, vertex_id, vfs::open_file_system(path));
//   sender->cmd_file(L"script.txt", 0);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devtypes/prog_value.hpp"
#include "firmware/resource_parser.hpp"
#include "programming/prog_pool_dialog.hpp"

namespace doc {
class document_t;
}

namespace gui {

class parser_prog_pool_t : public resources::parser_sender_t {
public:
    // Item ids; those the send dialog itself acts on are its own.
    static constexpr std::uint16_t update_size_id = net::details::pool_transfer_t::image_size_id; // 0x0013
    static constexpr std::uint16_t update_block_id = 0x0014;
    static constexpr std::uint16_t update_check_id = 0x0015;
    static constexpr std::uint16_t update_end_id = net::details::pool_transfer_t::final_id; // 0x0017
    static constexpr std::uint16_t data_write_id = 0x0025;
    static constexpr std::uint16_t flash_id = net::memory_item::write_id;
    static constexpr std::uint16_t flush_id = net::details::pool_transfer_t::streamed_id; // 0x0044
    static constexpr std::uint16_t erase_id = net::memory_item::erase_id;
    static constexpr std::uint16_t read_id = net::memory_item::read_id;
    // The largest blocks whose items fit the 8-bit length: "flash"/"flush" (address + block)
    // and "update" (address + sum + block).
    static constexpr int max_write_block = 251;
    static constexpr int max_update_block = 250;
    static constexpr int max_data_piece = 64;
    static constexpr int max_read_piece = 32;
    // The most items and data bytes a script may collect in the pool before a "send": the
    // script ends with a message naming the file when it asks for more.
    static constexpr std::size_t max_pool_items = std::size_t(1) << 20;
    static constexpr std::size_t max_pool_bytes = std::size_t(32) << 20;
    // The most a package may keep in its save folder: entries (files, and temporaries a crash
    // left) and bytes of its files. Saved files stay until the user removes them.
    static constexpr std::size_t max_saved_files = 64;
    static constexpr std::uint64_t max_saved_bytes = std::uint64_t(64) << 20;

    // `node_key`: the vertex id of the target; 0 sends on the configured serial port without a
    // node. The document is not owned and must outlive the sender (it may be null for a sender
    // that never sends or saves).
    parser_prog_pool_t(doc::document_t* document, std::uint32_t node_key,
                       std::unique_ptr<vfs::file_system_t> file_system);

    // resources::show_script_message: 1 for OK, 0 for Cancel or a closed box (the script goes
    // on with the answer).
    int cmd_message(const std::wstring& text, int question) override;
    void cmd_erase(int first, int end) override;
    // The file (resolved against the running script's folder) as 0x002E / 0x0044 blocks.
    void cmd_flash(const std::wstring& file, int address, int block) override;
    void cmd_flush(const std::wstring& file, int address, int block) override;
    void cmd_read(int address, int count) override;
    // Writes the data the last send read back ("flash-data" of the document) under that file
    // name into the package's folder inside the scripts' save folder
    // (vfs::get_script_save_folder: never one of the program's own files; the sender of no
    // package writes into the save folder itself), replacing it atomically, mode 0600; without
    // data "No buffer to save". No link is followed on the way: the save folder and the
    // package's folder are opened each from the one before without following a link, and the
    // file is written as a temporary in the package's folder and renamed over the name. A
    // name that is empty, holds a folder or drive part, a control character, a line or
    // paragraph separator or a text direction mark, or begins with a dot; a link in the place
    // of a folder; a link or folder of that name; a package's folder that would pass
    // max_saved_files entries or max_saved_bytes; and a failed write end the script with
    // "The script cannot save "NAME": " and the cause.
    void cmd_save(const std::wstring& file) override;
    // The package whose script runs (its path): its saves go into a folder of the package's
    // file name inside the save folder ("package" for a name a saved file could not have).
    void set_save_package(const std::wstring& package);
    // Called by each save between its checks and its write (tests widen that window);
    // returns the previous hook.
    static std::function<void()> set_save_window_hook(std::function<void()> hook);
    // The file of exactly that name at the package root, as the update sequence.
    void cmd_update(const std::wstring& file, int address, int block) override;
    // Sends the pool in the send dialog, then empties it; the dialog's result.
    int cmd_send(const std::wstring& text) override;
    void write_data(int address, const char* data, int length) override;
    void write_commands(const std::string& data, int address, int code, int block) override;

    net::prog_pool_t& pool() { return pool_; }
    doc::document_t* document() const { return document_; }
    std::uint32_t node_key() const { return node_key_; }

protected:
    // The transmission of "send": net::send_prog_pool to the node of the key.
    virtual int transmit(const std::wstring& text);

private:
    void write_file(const std::wstring& file, int address, int block, std::uint16_t id);
    // Appends an item the script asked for, within max_pool_items and max_pool_bytes.
    void add_item(net::prog_value_t item);

    net::prog_pool_t pool_;
    // The data bytes of the items in the pool.
    std::size_t pool_bytes_ = 0;
    // The package's folder inside the save folder; empty: the save folder itself.
    std::wstring save_package_;
    doc::document_t* document_;
    std::uint32_t node_key_;
};

class parser_scp_sender_t : public parser_prog_pool_t {
public:
    // The remote file each block image replaces.
    static constexpr const char* remote_file = "capsa.bin";

    // `device_address`: the panel's dotted IPv4 address, the SSH host.
    parser_scp_sender_t(doc::document_t* document, std::uint32_t node_key,
                        std::unique_ptr<vfs::file_system_t> file_system, std::string device_address);

    // Nothing is transmitted; 0.
    int cmd_send(const std::wstring& text) override;
    // One connect-upload-disconnect of the bytes as "capsa.bin" with the service account
    // (settings "console-user", "console-port", "console-password"; host key checked). An
    // address that is not a plain dotted IPv4 address ends the script with
    // "failed to connect!" before any connection. Address, code and block are not used.
    void write_commands(const std::string& data, int address, int code, int block) override;

    const std::string& device_address() const { return device_address_; }

private:
    std::string device_address_;
};

} // namespace gui
