#include "programming/tarn_transfer.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/reply_check.hpp"
#include "programming/tarn_bus.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"

#include <boost/crc.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace net {

namespace {

constexpr std::uint8_t bus_command = tarn::broadcast;
constexpr std::uint8_t start_code = 28;
constexpr std::uint8_t end_chunk_code = 24;
constexpr std::uint8_t ack_code = 25;
constexpr std::uint8_t slow_write_code = 4;
constexpr std::uint8_t register_c_code = 12;
constexpr std::size_t max_text_words = 6;

// The four bytes of one data packet.
using data_bytes_t = std::array<std::uint8_t, 4>;

data_bytes_t bytes_of(const tarn_parameter_t& word)
{
    return {static_cast<std::uint8_t>(word.value >> 8), static_cast<std::uint8_t>(word.value & 0xFF), word.subaddr,
            word.code};
}

void send_command(programming_helper_t& helper, const std::array<std::uint8_t, 5>& bytes)
{
    auto out = helper.make_packet_out(tarn_programming_data_t::command_pause_ms);
    for (const auto b : bytes)
        out << u8_t(b);
    out.flush();
}

void send_bus_word(programming_helper_t& helper, std::uint16_t value, std::uint8_t subaddr, std::uint8_t code)
{
    send_command(helper, {bus_command, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF),
                          subaddr, code});
}

// One line of the transfer's debug trace: the text, then the retries left.
void trace(const char* text, int retries)
{
    debug_line_t line;
    line.put_ascii(text);
    line.put_int(retries, 10);
    line.end_line();
}

bool is_folded_successor(std::uint8_t code)
{
    return code == 11 || code == 68 || code == 71;
}

// Text words: two bytes a word, the first high; an odd last byte is paired with 0.
void add_byte_words(std::vector<tarn_parameter_t>& words, std::uint8_t code, const std::string& bytes,
                    std::size_t max_words, bool stop_after_padding)
{
    for (std::size_t at = 0, count = 0; at < bytes.size() && count < max_words; at += 2, ++count) {
        const auto high = static_cast<std::uint8_t>(bytes[at]);
        const auto low = at + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[at + 1]) : std::uint8_t(0);
        words.push_back({static_cast<std::uint16_t>((high << 8) | low), tarn_programming_data_t::device_subaddr, code});
        if (stop_after_padding && (high == 0xFF || (at + 1 < bytes.size() && low == 0xFF)))
            break;
    }
}

// A badge code's words: see tarn_programming_data_t::add_badge.
void add_badge_code(std::vector<tarn_parameter_t>& words, std::uint8_t code, const std::wstring& text)
{
    if (text.empty())
        return;
    if (text.size() > 16)
        throw std::invalid_argument("Invalid badge code");
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        const int digit = hex_digit_value(c);
        if (digit < 0)
            throw std::invalid_argument("Invalid badge code");
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    const std::size_t parts = text.size() <= 8 ? 2 : text.size() == 10 ? 3 : 4;
    for (std::size_t i = parts; i-- > 0;)
        words.push_back({static_cast<std::uint16_t>((value >> (16 * i)) & 0xFFFF),
                         tarn_programming_data_t::device_subaddr, code});
}

} // namespace

tarn_password_failed_t::tarn_password_failed_t()
    : doc::document_exception_simple_t(std::wstring(translate(L"Password check failed.")))
{
}

namespace {

std::wstring data_refused_text(int times_in_row)
{
    return translate_string(L"Too many errors") + L": " +
           (times_in_row == 1 ? translate_string(L"the device refused the data")
                              : static_cast<std::wstring>(format_t(translate(L"the device refused the data %1 times in a row")) %
                                                          std::to_wstring(times_in_row)));
}

} // namespace

tarn_data_refused_t::tarn_data_refused_t(int times_in_row)
    : doc::document_exception_simple_t(data_refused_text(times_in_row)), times_in_row_(times_in_row)
{
}

std::uint16_t tarn_checksum(std::span<const std::uint8_t> bytes, std::uint16_t crc)
{
    boost::crc_optimal<16, 0x1021, 0, 0, false, false> engine(crc);
    engine.process_bytes(bytes.data(), bytes.size());
    return engine.checksum();
}

tarn_send_options_t tarn_send_options_t::current()
{
    tarn_send_options_t options;
    options.wait_after_ms = static_cast<std::uint32_t>(std::max(0, opt::wait_after_ms.get()));
    options.debug = opt::debug_tarn.get();
    options.legacy = cfg::get_legacy_dusko();
    return options;
}

void tarn_programming_data_t::add_parameter(std::uint8_t code, std::uint16_t value, std::uint8_t subaddr)
{
    words.push_back({value, subaddr, code});
}

void tarn_programming_data_t::add_parameter32(std::uint8_t code, std::uint32_t value)
{
    add_parameter(code, static_cast<std::uint16_t>(value >> 16));
    add_parameter(static_cast<std::uint8_t>(code + 1), static_cast<std::uint16_t>(value & 0xFFFF));
}

void tarn_programming_data_t::add_parameter40(std::uint8_t code, std::uint64_t value)
{
    const std::uint64_t shifted = value << 8;
    add_parameter(code, static_cast<std::uint16_t>(shifted >> 32));
    add_parameter(code, static_cast<std::uint16_t>(shifted >> 16));
    add_parameter(static_cast<std::uint8_t>(code + 1), static_cast<std::uint16_t>(shifted));
}

void tarn_programming_data_t::add_parameter64(std::uint8_t code, std::uint64_t value)
{
    const std::uint64_t shifted = value << 8;
    add_parameter(code, static_cast<std::uint16_t>(shifted >> 48));
    add_parameter(code, static_cast<std::uint16_t>(shifted >> 32));
    add_parameter(code, static_cast<std::uint16_t>(shifted >> 16));
    add_parameter(static_cast<std::uint8_t>(code + 1), static_cast<std::uint16_t>(shifted));
}

void tarn_programming_data_t::add_text(std::uint8_t code, const std::string& text)
{
    add_byte_words(words, code, text, max_text_words, true);
}

void tarn_programming_data_t::add_short_code(std::uint8_t flags, std::uint16_t address, const std::wstring& text)
{
    if ((flags & 2) == 0 || text.empty())
        return;
    add_parameter(code_address, address);
    const std::string bytes = to_utf8(text);
    add_byte_words(words, code_short, bytes, bytes.size(), false);
}

void tarn_programming_data_t::add_numeric_short_code(std::uint16_t address, const std::wstring& code)
{
    constexpr std::size_t max_digits = 8;
    if (code.empty() || code.size() > max_digits || !std::all_of(code.begin(), code.end(), is_decimal_digit))
        return;
    std::uint32_t number = 0;
    for (const wchar_t digit : code)
        number = (number << 4) | static_cast<std::uint32_t>(digit == L'0' ? 0xA : digit - L'0');
    add_parameter(code_address, address);
    add_parameter(code_number_high, static_cast<std::uint16_t>(number >> 16));
    add_parameter(code_number_low, static_cast<std::uint16_t>(number & 0xFFFF));
}

void tarn_programming_data_t::add_badge(const tarn_badge_t& badge)
{
    std::vector<tarn_parameter_t> added;
    added.push_back({badge.number, device_subaddr, code_address});
    add_badge_code(added, code_badge, badge.code);
    add_badge_code(added, code_badge2, badge.second_code);
    words.insert(words.end(), added.begin(), added.end());
}

void tarn_programming_data_t::build_packets()
{
    if (words.empty())
        return;
    std::vector<tarn_parameter_t> list = std::move(words);
    words.clear();
    list.push_back({0, device_subaddr, code_address}); // the last word's successor

    std::uint16_t a = 0, b = 0, c = 0;
    auto emit = [this](const tarn_parameter_t& word) {
        const auto bytes = bytes_of(word);
        packets.emplace_back(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    };
    auto fold = [&emit](tarn_parameter_t word, const tarn_parameter_t& next, std::uint16_t& reg) {
        if (is_folded_successor(next.code)) {
            const std::uint16_t d = next.value != reg ? 1 : 0;
            reg = static_cast<std::uint16_t>(reg + d);
            word.code = static_cast<std::uint8_t>(word.code + 1 + d);
        }
        emit(word);
    };

    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const auto& word = list[i];
        const auto& next = list[i + 1];
        if (word.subaddr != device_subaddr) {
            emit(word);
            continue;
        }
        switch (word.code) {
        case code_address:
            if (word.value != a)
                emit(word);
            a = word.value;
            break;
        case register_c_code:
            if (word.value != c)
                emit(word);
            c = word.value;
            break;
        case 13:
        case 17:
        case 21:
        case code_short:
            fold(word, next, a);
            break;
        case code_badge:
            fold(word, next, b);
            break;
        case code_badge2:
            fold(word, next, c);
            break;
        default:
            emit(word);
            break;
        }
    }
}

bool tarn_programming_data_t::send(programming_helper_t& helper, int retries)
{
    return send(helper, retries, tarn_send_options_t::current());
}

bool tarn_programming_data_t::send(programming_helper_t& helper, int retries, const tarn_send_options_t& options)
{
    build_packets();
    if (packets.empty())
        return true;

    int left = retries;
    trace("START DATA, TENTATIVI RIMANENTI ", left);
    send_bus_word(helper, static_cast<std::uint16_t>(chunk_packets), device_subaddr, start_code);

    std::uint32_t extra_wait = 0;
    int refused_in_row = 0;
    while (!packets.empty()) {
        trace("START CHUNK DATA, TENTATIVI RIMANENTI ", left);
        std::uint32_t base_wait = options.wait_after_ms;
        std::uint16_t crc = 0;
        const std::size_t count = std::min(chunk_packets, packets.size());
        for (std::size_t i = 0; i < count; ++i) {
            const auto& packet = packets[i];
            const std::span<const std::uint8_t> bytes(packet.data(), packet.size());
            crc = tarn_checksum(bytes, crc);
            auto out = helper.make_packet_out(command_pause_ms);
            out << u8_t(bus_command);
            for (const auto byte : bytes)
                out << u8_t(byte);
            out.flush();
            if (packet.size() >= 4 && bytes[3] == slow_write_code)
                base_wait = slow_chunk_wait_ms;
        }
        if (helper.is_physical()) {
            packet_t stale;
            while (helper.wait_reply(stale, drain_ms)) {
            }
        }
        trace("END CHUNK DATA, TENTATIVI RIMANENTI ", left);
        send_bus_word(helper, crc, device_subaddr, end_chunk_code);

        bool password_failed = false;
        bool accepted = true;
        if (!options.debug) {
            auto ack = receive(helper, ack_timeout_ms);
            expect_byte(ack, bus_command);
            password_failed = ack.read_u8() != 0;
            accepted = ack.read_u8() != 0;
            expect_byte(ack, device_subaddr);
            expect_byte(ack, ack_code);
            helper.wait(after_ack_ms);
            if (options.legacy)
                send_bus_word(helper, 0, tarn::legacy_flag_code, 0);
        }

        if (accepted) {
            trace("SEND CHUNK DATA OK, TENTATIVI RIMANENTI ", left);
            packets.erase(packets.begin(), packets.begin() + static_cast<std::ptrdiff_t>(count));
            if (password_failed)
                throw tarn_password_failed_t();
            extra_wait = error_wait_ms;
            left = std::max(left, min_retries);
            refused_in_row = 0;
        } else {
            trace("ERROR SEND CHUNK DATA, TENTATIVO N. ", left);
            ++refused_in_row;
            if (--left < 0) {
                send_bus_word(helper, 0, tarn::stop_code, 0);
                // The device answered every time: it refused the data (no link failed).
                throw tarn_data_refused_t(refused_in_row);
            }
            extra_wait += error_wait_ms;
        }
        helper.wait(base_wait + extra_wait);
    }
    trace("END DATA, TENTATIVI RIMANENTI ", left);
    return true;
}

} // namespace net
