#pragma once
// The messages between the program and its script host (the child process that interprets
// resource scripts). Header-only: the program and the host both build on it.
//
// Every message is a 32-bit little-endian length and that many bytes; the first byte names
// the message. The program reads what the host sends as hostile: every field is checked and
// a message that does not decode whole is refused.
//
// program -> host
//   start   : budget ms (u32), budget already used by other runs ms (u32), allocation limit
//             bytes (u64), command count (u8) and each name (str), the script text (str)
//   reply   : status (u8: reply_value / reply_empty / reply_failed), value (i32), budget used
//             by other runs ms (u32)
// host -> program
//   form    : reading (u8: 1 before a form is read, 0 before it is evaluated), the byte
//             position (u64: where reading starts, or the position after the form)
//   command : slot (u8), CPU ms used so far (u32), argument count (u8), each argument:
//             kind (u8: 0 integer, 1 string, 2 other, 3 number), integer (i64), bytes (str)
//             (an integer is exact and within 64 bits; a number is any other: a fraction, an
//             inexact number or a larger integer, its bytes its printed form; an other
//             value's bytes are its printed form too, a list or vector only as its kind)
//   end     : ending (u8: end_ok / end_error / end_limit), position (u64), CPU ms used (u32)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resources::channel {

enum message_e : std::uint8_t {
    start_e = 'S',
    reply_e = 'R',
    form_e = 'F',
    command_e = 'C',
    end_e = 'E',
};
enum reply_status_e : std::uint8_t { reply_value = 0, reply_empty = 1, reply_failed = 2 };
enum ending_e : std::uint8_t { end_ok = 0, end_error = 1, end_limit = 2 };

// The host's exit status when its watchdog ends an interpreter that stays past the budget
// (inside one long primitive).
constexpr int exit_budget_spent = 3;

// The largest message either side accepts (a script text, a command's data).
constexpr std::uint32_t max_message = std::uint32_t(32) << 20;
// The most arguments of one command and the most commands of a run.
constexpr std::size_t max_arguments = 8;
constexpr std::size_t max_commands = 24;

enum argument_kind_e : std::uint8_t {
    integer_arg = 0,
    string_arg = 1,
    other_arg = 2,
    number_arg = 3
};

struct argument_t {
    std::uint8_t kind = other_arg;
    std::int64_t integer = 0;
    std::string bytes;
};

struct start_t {
    std::uint32_t budget_ms = 0;
    std::uint32_t others_ms = 0;
    std::uint64_t allocation_bytes = 0;
    std::vector<std::string> commands;
    std::string text;
};

struct command_t {
    std::uint8_t slot = 0;
    std::uint32_t cpu_ms = 0;
    std::vector<argument_t> arguments;
};

struct end_t {
    std::uint8_t ending = end_error;
    std::uint64_t position = 0;
    std::uint32_t cpu_ms = 0;
};

struct reply_t {
    std::uint8_t status = reply_empty;
    std::int32_t value = 0;
    std::uint32_t others_ms = 0;
};

// ---- writing ----------------------------------------------------------------------------

class writer_t {
public:
    explicit writer_t(message_e kind) : bytes_(4, '\0') { u8(kind); }
    writer_t& u8(std::uint8_t v) { return raw(&v, 1); }
    writer_t& u32(std::uint32_t v) { return little(v, 4); }
    writer_t& i32(std::int32_t v) { return little(static_cast<std::uint32_t>(v), 4); }
    writer_t& u64(std::uint64_t v) { return little(v, 8); }
    writer_t& i64(std::int64_t v) { return little(static_cast<std::uint64_t>(v), 8); }
    writer_t& str(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes_.append(s.data(), s.size());
        return *this;
    }
    // The framed message.
    const std::string& finish() {
        const auto length = static_cast<std::uint32_t>(bytes_.size() - 4);
        for (int i = 0; i < 4; ++i)
            bytes_[std::size_t(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
        return bytes_;
    }

private:
    writer_t& raw(const void* p, std::size_t n) {
        bytes_.append(static_cast<const char*>(p), n);
        return *this;
    }
    writer_t& little(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    std::string bytes_;
};

inline std::string encode(const start_t& m) {
    writer_t w(start_e);
    w.u32(m.budget_ms).u32(m.others_ms).u64(m.allocation_bytes).u8(static_cast<std::uint8_t>(m.commands.size()));
    for (const auto& name : m.commands)
        w.str(name);
    w.str(m.text);
    return w.finish();
}
inline std::string encode(const reply_t& m) {
    return writer_t(reply_e).u8(m.status).i32(m.value).u32(m.others_ms).finish();
}
inline std::string encode_form(bool reading, std::uint64_t position) {
    return writer_t(form_e).u8(reading ? 1 : 0).u64(position).finish();
}
inline std::string encode(const command_t& m) {
    writer_t w(command_e);
    w.u8(m.slot).u32(m.cpu_ms).u8(static_cast<std::uint8_t>(m.arguments.size()));
    for (const auto& a : m.arguments)
        w.u8(a.kind).i64(a.integer).str(a.bytes);
    return w.finish();
}
inline std::string encode(const end_t& m) {
    return writer_t(end_e).u8(m.ending).u64(m.position).u32(m.cpu_ms).finish();
}

// ---- reading ----------------------------------------------------------------------------

// Reads one message body (without its length); every read fails once the body is short.
class reader_t {
public:
    explicit reader_t(std::string_view body) : body_(body) {}
    bool ok() const { return ok_; }
    bool done() const { return ok_ && at_ == body_.size(); }
    std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(little(4))); }
    std::uint64_t u64() { return little(8); }
    std::int64_t i64() { return static_cast<std::int64_t>(little(8)); }
    std::string str() {
        const std::uint32_t n = u32();
        if (!ok_ || n > body_.size() - at_) {
            ok_ = false;
            return {};
        }
        std::string s(body_.substr(at_, n));
        at_ += n;
        return s;
    }

private:
    std::uint64_t little(std::size_t n) {
        if (!ok_ || n > body_.size() - at_) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= std::uint64_t(static_cast<unsigned char>(body_[at_ + i])) << (8 * i);
        at_ += n;
        return v;
    }
    std::string_view body_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The message length in a 4-byte head.
inline std::uint32_t length_of(const unsigned char* head) {
    return std::uint32_t(head[0]) | std::uint32_t(head[1]) << 8 | std::uint32_t(head[2]) << 16 |
           std::uint32_t(head[3]) << 24;
}

// What the host sends, decoded and checked; nullopt for anything malformed.
struct host_message_t {
    message_e kind = end_e;
    std::uint64_t position = 0; // form, end
    bool reading = false;       // form
    command_t command;          // command
    end_t end;                  // end
};

inline std::optional<host_message_t> decode_host_message(std::string_view body, std::size_t command_count) {
    reader_t r(body);
    host_message_t m;
    const std::uint8_t kind = r.u8();
    if (!r.ok())
        return std::nullopt;
    switch (kind) {
    case form_e:
    {
        m.kind = form_e;
        const std::uint8_t reading = r.u8();
        m.position = r.u64();
        if (reading > 1)
            return std::nullopt;
        m.reading = reading == 1;
        break;
    }
    case command_e: {
        m.kind = command_e;
        m.command.slot = r.u8();
        m.command.cpu_ms = r.u32();
        const std::uint8_t count = r.u8();
        if (!r.ok() || m.command.slot >= command_count || count > max_arguments)
            return std::nullopt;
        for (std::uint8_t i = 0; i < count; ++i) {
            argument_t a;
            a.kind = r.u8();
            a.integer = r.i64();
            a.bytes = r.str();
            if (!r.ok() || a.kind > number_arg)
                return std::nullopt;
            // Strings are zero-terminated texts to the commands.
            if (const auto zero = a.bytes.find('\0'); zero != std::string::npos)
                a.bytes.resize(zero);
            m.command.arguments.push_back(std::move(a));
        }
        break;
    }
    case end_e:
        m.kind = end_e;
        m.end.ending = r.u8();
        m.end.position = r.u64();
        m.end.cpu_ms = r.u32();
        if (m.end.ending > end_limit)
            return std::nullopt;
        m.position = m.end.position;
        break;
    default:
        return std::nullopt;
    }
    if (!r.done())
        return std::nullopt;
    return m;
}

inline std::optional<start_t> decode_start(std::string_view body) {
    reader_t r(body);
    start_t m;
    if (r.u8() != start_e)
        return std::nullopt;
    m.budget_ms = r.u32();
    m.others_ms = r.u32();
    m.allocation_bytes = r.u64();
    const std::uint8_t count = r.u8();
    if (!r.ok() || count > max_commands)
        return std::nullopt;
    for (std::uint8_t i = 0; i < count; ++i)
        m.commands.push_back(r.str());
    m.text = r.str();
    if (!r.done())
        return std::nullopt;
    return m;
}

inline std::optional<reply_t> decode_reply(std::string_view body) {
    reader_t r(body);
    reply_t m;
    if (r.u8() != reply_e)
        return std::nullopt;
    m.status = r.u8();
    m.value = r.i32();
    m.others_ms = r.u32();
    if (!r.done() || m.status > reply_failed)
        return std::nullopt;
    return m;
}

} // namespace resources::channel
