// A stand-in SFTP server on standard input and output (run by the test sshd for one of its
// addresses) whose folder listings never end: every READDIR is answered, after a short pause,
// with more names, never with the end of the folder. INIT, OPENDIR and CLOSE are answered as a
// server does; every other request fails.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint8_t fxp_init = 1, fxp_version = 2, fxp_close = 4, fxp_opendir = 11, fxp_readdir = 12,
                       fxp_status = 101, fxp_handle = 102, fxp_name = 104;
constexpr std::uint32_t names_per_reply = 50;
constexpr std::chrono::milliseconds pause_per_reply{20};

bool read_exact(void* buffer, std::size_t size)
{
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::read(0, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void put32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void put64(std::string& out, std::uint64_t v)
{
    put32(out, static_cast<std::uint32_t>(v >> 32));
    put32(out, static_cast<std::uint32_t>(v));
}

void put_string(std::string& out, const std::string& s)
{
    put32(out, static_cast<std::uint32_t>(s.size()));
    out += s;
}

std::uint32_t get32(const std::string& in, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < in.size(); ++i)
        v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}

bool send_packet(std::uint8_t type, const std::string& body)
{
    std::string packet;
    put32(packet, static_cast<std::uint32_t>(body.size() + 1));
    packet += static_cast<char>(type);
    return write_all(packet + body);
}

bool send_status(std::uint32_t id, std::uint32_t code)
{
    std::string body;
    put32(body, id);
    put32(body, code);
    put_string(body, code == 0 ? "OK" : "Failure");
    put_string(body, "");
    return send_packet(fxp_status, body);
}

} // namespace

int main()
{
    std::uint64_t next_name = 0;
    for (;;) {
        std::uint8_t head[4];
        if (!read_exact(head, 4))
            return 0;
        const std::uint32_t length = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16) |
                                     (std::uint32_t(head[2]) << 8) | head[3];
        if (length == 0 || length > (1u << 20))
            return 1;
        std::string packet(length, '\0');
        if (!read_exact(packet.data(), length))
            return 0;
        const auto type = static_cast<std::uint8_t>(packet[0]);
        const std::uint32_t id = get32(packet, 1);
        bool ok = true;
        if (type == fxp_init) {
            std::string body;
            put32(body, 3);
            ok = send_packet(fxp_version, body);
        } else if (type == fxp_opendir) {
            std::string body;
            put32(body, id);
            put_string(body, "dir1");
            ok = send_packet(fxp_handle, body);
        } else if (type == fxp_readdir) {
            std::this_thread::sleep_for(pause_per_reply);
            std::string body;
            put32(body, id);
            put32(body, names_per_reply);
            for (std::uint32_t i = 0; i < names_per_reply; ++i) {
                const std::string name = "flood-" + std::to_string(++next_name) + ".quor-zefra";
                put_string(body, name);
                put_string(body, "-rw-r--r-- 1 u u 10 Jan 1 00:00 " + name);
                put32(body, 0x1 | 0x4 | 0x8); // size, permissions, times
                put64(body, 10);
                put32(body, 0100644);
                put32(body, 1700000000);
                put32(body, 1700000000);
            }
            ok = send_packet(fxp_name, body);
        } else if (type == fxp_close) {
            ok = send_status(id, 0);
        } else {
            ok = send_status(id, 4);
        }
        if (!ok)
            return 0;
    }
}
