#pragma once
// A device that takes a programming pool item by item (the pool dialog of the programming
// services) and answers each item as a script says. In-process tests hand its `answer` to
// emulator_t::add_responder.
//
// Where the items travel:
//   bare         the frame payload is the item {id (16 bits, low byte first), length, bytes};
//                replies are bare too (the serial port of the configuration, no selector)
//   self_test    selector 5, then 91 33, then the item; replies the same way (the direct
//                route of a device reached on its own link)
//   application  selector 1, the 32-bit layer-3 address, then an application-programming
//                frame {code (16 bits), length (32 bits), payload}: 0D opens, 0F closes, 0E
//                carries the item; replies are 0E frames behind the same address (the Plim
//                route)
// A reply is {code (16 bits, low byte first), 0, payload}; an empty reply has no bytes.
//
// With keep_memory the device also keeps a memory, as a panel's resource memory: write items
// 002E {address (32 bits), bytes} store the bytes, erase items 402E {first, end (32 bits
// each)} blank [first, end), and read items 802E {address (32 bits), count (8 bits)} are
// answered with data(the count bytes there; FF where nothing was stored), unless a script
// answers them. The other items keep their scripted or usual answers. The memory holds at
// most max_memory bytes; writes to further addresses are dropped.
#include "link/packet.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace emu {

class pool_device_t {
public:
    enum class form_e { bare, self_test, application };
    using bytes_t = std::vector<std::uint8_t>;
    // The replies to one item, in order: none leaves the item unanswered.
    using answer_t = std::vector<bytes_t>;
    static constexpr std::size_t max_memory = 4u << 20;

    // The replies of the pool protocol.
    static bytes_t empty() { return bytes_t{}; }
    static bytes_t status(std::uint8_t value) { return bytes_t{22, 0, 0, value}; }
    static bytes_t unrecognized(std::uint16_t id)
    {
        return bytes_t{1, 0, 0, std::uint8_t(id), std::uint8_t(id >> 8)};
    }
    static bytes_t command_error() { return bytes_t{45, 0, 0}; }
    // A data reply: four bytes of the device's own (zeros) before the data at offset 7.
    static bytes_t data(const bytes_t& bytes);
    static answer_t silence() { return answer_t{}; }

    explicit pool_device_t(form_e form) : form_(form) {}

    // The answers to the items with that id, used in turn; the last one repeats.
    void script(std::uint16_t id, std::vector<answer_t> answers);
    // The answer to items without a script (at start: an empty reply).
    void otherwise(answer_t answer);

    // Keeps a memory (see above); off at start.
    void keep_memory(bool on);
    // `count` bytes of the memory from `address` (FF where nothing was stored), and a write.
    bytes_t memory(std::uint32_t address, std::size_t count) const;
    void write_memory(std::uint32_t address, const bytes_t& bytes);

    // Takes a frame in the device's form (true) and queues the answer; other frames are
    // left to the rest of the emulator (false).
    bool answer(const net::packet_t& request, std::vector<net::packet_t>& replies);

    struct item_t {
        std::uint16_t id = 0;
        bytes_t bytes;
        std::chrono::steady_clock::time_point at;
    };
    // The items taken so far, in order.
    std::vector<item_t> items() const;
    std::vector<std::uint16_t> ids() const;
    // The application frames other than data frames (opens and closes), in order.
    std::vector<bytes_t> frames() const;

private:
    net::packet_t wrap(const bytes_t& reply) const;
    // The memory's part in an item (under the lock): its answer when it answers the item.
    std::optional<answer_t> use_memory(const item_t& item);
    bytes_t read_memory(std::uint32_t address, std::size_t count) const;
    void store(std::uint32_t address, std::uint8_t byte);

    const form_e form_;
    mutable std::mutex mutex_;
    std::map<std::uint16_t, std::vector<answer_t>> scripts_;
    std::map<std::uint16_t, std::size_t> used_;
    answer_t otherwise_{empty()};
    std::vector<item_t> items_;
    std::vector<bytes_t> frames_;
    bytes_t address_; // the layer-3 address of the last application frame
    bool keep_memory_ = false;
    std::map<std::uint32_t, std::uint8_t> memory_; // the bytes stored, by address
};

} // namespace emu
