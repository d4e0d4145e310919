#pragma once
// Byte transports of the device link: the serial port and the TCP connection to a gateway.
//
// A transport is a plain byte channel; framing and the protocol layers sit on top of it.
// One thread may read while another writes. `cancel` and `close` may be called from any
// thread and end a pending read at once: a reader thread blocked in `read` never keeps a
// stack from being released.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace net {

class packet_t;

// A failure of the link (a port that cannot be opened, a refused connection, a peer that
// went away). what() is a readable UTF-8 text for the user.
class link_error_t : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The peer did not answer within the time given.
class link_timeout_t : public link_error_t {
public:
    using link_error_t::link_error_t;
};

// The link was cancelled or closed by this side while the operation was pending.
class link_cancelled_t : public link_error_t {
public:
    using link_error_t::link_error_t;
};

class transport_t {
public:
    virtual ~transport_t();

    // Sends all bytes; throws link_error_t when they cannot be sent.
    virtual void write(const std::uint8_t* bytes, std::size_t count) = 0;
    void write(const packet_t& packet);

    // Appends up to `max` received bytes to `out` and returns how many. Waits at most
    // `timeout` for the first byte; 0 means nothing arrived in that time. A peer that
    // closed the link, or a device that went away, throws link_error_t; a cancelled or
    // closed transport throws link_cancelled_t.
    virtual std::size_t read(packet_t& out, std::size_t max, std::chrono::milliseconds timeout) = 0;
    // As `read`, but hands out what has come as soon as it is there, for a reader that
    // takes the stream piece by piece (the frame decoder of a stack's reader thread). A
    // transport whose read waits for a quiet line before it returns keeps that quiet in
    // `write` instead, once a reader uses this: the next send still leaves only after the
    // line went quiet, while the reply is already being handled. The base reads.
    virtual std::size_t read_some(packet_t& out, std::size_t max, std::chrono::milliseconds timeout);

    // Ends a pending read or write at once and refuses every further one until the
    // transport is closed.
    virtual void cancel() = 0;
    // Cancels, waits for pending operations to leave and releases the device or socket.
    virtual void close() = 0;
    virtual bool is_open() const = 0;

    // The port or address, for messages and traces.
    virtual std::string name() const = 0;
};

// Reads until `out` has grown by `count` bytes; throws link_timeout_t ("No reply from
// <name>") when they have not all arrived within `timeout`.
void read_exactly(transport_t& link, packet_t& out, std::size_t count, std::chrono::milliseconds timeout);

} // namespace net
