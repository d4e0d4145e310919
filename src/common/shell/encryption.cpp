#include "shell/encryption.hpp"

#include "base/text.hpp"
#include "core/input_file.hpp"
#include "core/safe_file.hpp"
#include "shell/folders.hpp"

#include <mbedtls/aes.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace vfs {

namespace {

constexpr std::uint8_t k_seed = 0xA7;
// A key file holds 64 digits; anything much larger is no key file.
constexpr std::size_t key_file_limit = 4096;

// The program's key table; the key is derived from it at run time. Changing a byte
// makes every stored secret unreadable.
constexpr std::uint8_t k_table[256] = {
    0xC2, 0xC3, 0x81, 0x68, 0x0E, 0x87, 0xC3, 0x0F, 0xD9, 0x2A, 0xD8, 0x59, 0x26, 0x11, 0xB7, 0xD5,
    0x96, 0xD4, 0xA1, 0x3B, 0x2B, 0x97, 0xF1, 0x0E, 0x14, 0xF5, 0xE8, 0x78, 0x1D, 0xAF, 0x3E, 0x80,
    0xA5, 0x07, 0xCC, 0x8C, 0x34, 0xEB, 0x5F, 0x5E, 0x4B, 0xF1, 0x96, 0x82, 0xB5, 0xF5, 0x16, 0xB1,
    0x04, 0x4C, 0x00, 0x7B, 0x33, 0x07, 0x40, 0x41, 0xE7, 0xEB, 0x51, 0x33, 0xE9, 0x21, 0x3E, 0x5C,
    0x44, 0x1B, 0xDC, 0x7D, 0xE9, 0x01, 0x63, 0x2E, 0xF5, 0xA0, 0x1B, 0x7B, 0x61, 0x27, 0x53, 0x88,
    0x0E, 0xC4, 0x66, 0x61, 0x40, 0xD2, 0x8E, 0x0B, 0x4B, 0x77, 0x4B, 0x89, 0xA5, 0x42, 0xFD, 0xEE,
    0x93, 0x95, 0x94, 0x96, 0xF6, 0xB9, 0x62, 0x79, 0x47, 0x24, 0x98, 0x1D, 0x97, 0xB8, 0x7C, 0xA7,
    0xD3, 0x8A, 0xCC, 0xEF, 0x8B, 0x98, 0x1A, 0x65, 0x0D, 0x47, 0x5B, 0x18, 0x37, 0xC7, 0x17, 0x93,
    0xB5, 0x25, 0x44, 0xE5, 0x41, 0x2E, 0x46, 0xF7, 0x5A, 0x41, 0x10, 0x13, 0xE6, 0x1E, 0xD2, 0xBF,
    0x94, 0x4C, 0x94, 0x78, 0xD2, 0x98, 0x3B, 0x19, 0x55, 0x7E, 0xD5, 0xBE, 0x4A, 0xFC, 0xB2, 0x85,
    0xF7, 0x43, 0xE0, 0xCB, 0xEB, 0x27, 0x3D, 0x7B, 0xA6, 0x2D, 0xA7, 0xE6, 0x4A, 0x10, 0xD4, 0xBC,
    0xB7, 0x66, 0x9D, 0xEF, 0x07, 0x2D, 0x9E, 0x6B, 0x6A, 0xF0, 0xDD, 0x2A, 0xFB, 0x0F, 0xBB, 0x6A,
    0x9D, 0xED, 0xFF, 0xE5, 0x7E, 0xCD, 0xCE, 0x80, 0xBC, 0x36, 0xC4, 0x25, 0xA3, 0x5D, 0x53, 0xEC,
    0x7E, 0x2E, 0xD0, 0x3E, 0x55, 0x9C, 0x35, 0xF1, 0xE9, 0x6F, 0xA4, 0xD0, 0xCB, 0xD8, 0xAA, 0x3B,
    0x5F, 0x00, 0x0C, 0x90, 0x91, 0xEF, 0xA0, 0xA1, 0x2D, 0x64, 0x03, 0x83, 0x36, 0x24, 0x3B, 0x71,
    0x88, 0xDF, 0x87, 0x3F, 0xE4, 0xD5, 0x81, 0x17, 0x97, 0xD0, 0x3E, 0x67, 0x00, 0xA3, 0x6E, 0xC6,
};

std::mutex& key_mutex()
{
    static std::mutex m;
    return m;
}

std::optional<cipher_key_t>& key_setting()
{
    static std::optional<cipher_key_t> key;
    return key;
}

// Overwrites secret bytes in a way the compiler keeps.
void wipe(void* data, std::size_t length)
{
    volatile auto* p = static_cast<volatile unsigned char*>(data);
    while (length--)
        *p++ = 0;
}

class aes_t {
public:
    aes_t(bool encrypt)
    {
        mbedtls_aes_init(&ctx_);
        cipher_key_t key = current_encryption_key();
        const int rc = encrypt ? mbedtls_aes_setkey_enc(&ctx_, key.data(), 256)
                               : mbedtls_aes_setkey_dec(&ctx_, key.data(), 256);
        wipe(key.data(), key.size());
        ok_ = rc == 0;
        mode_ = encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;
    }
    ~aes_t() { mbedtls_aes_free(&ctx_); }
    aes_t(const aes_t&) = delete;
    aes_t& operator=(const aes_t&) = delete;
    // Transforms one 16-byte block; a failure leaves zero bytes.
    void block(const unsigned char in[16], unsigned char out[16])
    {
        if (!ok_ || mbedtls_aes_crypt_ecb(&ctx_, mode_, in, out) != 0)
            std::memset(out, 0, 16);
    }

private:
    mbedtls_aes_context ctx_;
    int mode_;
    bool ok_;
};

std::optional<cipher_key_t> parse_key_text(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (start == std::string::npos || end - start + 1 != 64)
        return std::nullopt;
    cipher_key_t key;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int hi = hex_digit_value(static_cast<unsigned char>(text[start + 2 * i]));
        const int lo = hex_digit_value(static_cast<unsigned char>(text[start + 2 * i + 1]));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return key;
}

} // namespace

void derive_cipher_key(const std::uint8_t* table, std::uint8_t* out)
{
    std::uint8_t running = k_seed;
    for (int i = 0; i < 256; ++i) {
        running = static_cast<std::uint8_t>(((running << 1) | (running >> 7)) ^ table[i]);
        out[i] = running;
    }
}

cipher_key_t default_cipher_key()
{
    std::uint8_t derived[256];
    derive_cipher_key(k_table, derived);
    cipher_key_t key;
    std::memcpy(key.data(), derived, key.size());
    wipe(derived, sizeof derived);
    return key;
}

void set_encryption_key(const cipher_key_t& key)
{
    std::lock_guard<std::mutex> lock(key_mutex());
    key_setting() = key;
}

void reset_encryption_key()
{
    std::lock_guard<std::mutex> lock(key_mutex());
    key_setting().reset();
}

cipher_key_t current_encryption_key()
{
    {
        std::lock_guard<std::mutex> lock(key_mutex());
        if (key_setting())
            return *key_setting();
    }
    return default_cipher_key();
}

std::wstring encrypt_text(const std::wstring& clear)
{
    if (clear.empty())
        return std::wstring();
    aes_t aes(true);
    // The original stored form: the text's 16-bit units, low byte first.
    std::string bytes = to_utf16le(clear);
    bytes.resize((bytes.size() + 15) / 16 * 16, '\0');
    std::wstring stored;
    stored.reserve(bytes.size() * 2);
    unsigned char out[16];
    for (std::size_t pos = 0; pos < bytes.size(); pos += 16) {
        aes.block(reinterpret_cast<const unsigned char*>(bytes.data() + pos), out);
        for (unsigned char b : out) {
            stored += digit_to_char(b >> 4);
            stored += digit_to_char(b & 0x0F);
        }
    }
    wipe(bytes.data(), bytes.size());
    return stored;
}

std::wstring decrypt_text(const std::wstring& stored)
{
    if (stored.empty())
        return std::wstring();
    aes_t aes(false);
    std::string bytes;
    bytes.reserve((stored.size() + 31) / 32 * 16);
    unsigned char in[16];
    unsigned char out[16];
    for (std::size_t p = 0; p < stored.size(); p += 32) {
        for (std::size_t i = 0; i < 16; ++i) {
            if (p + 2 * i + 1 >= stored.size()) {
                in[i] = 0;
                continue;
            }
            const int value = hex_digit_value(stored[p + 2 * i]) * 16 + hex_digit_value(stored[p + 2 * i + 1]);
            in[i] = static_cast<unsigned char>(value);
        }
        aes.block(in, out);
        bytes.append(reinterpret_cast<const char*>(out), 16);
    }
    wipe(out, sizeof out);
    // Drop the trailing NUL units.
    std::size_t units = bytes.size() / 2;
    while (units > 0 && bytes[2 * units - 2] == 0 && bytes[2 * units - 1] == 0)
        --units;
    std::string used = bytes.substr(0, 2 * units);
    wipe(bytes.data(), bytes.size());
    std::wstring clear = from_utf16le(used);
    wipe(used.data(), used.size());
    return clear;
}

key_file_result_e load_encryption_key(const std::wstring& key_file)
{
    const std::string path = to_utf8(key_file);
    // A link is refused, whatever it points at (the key must come from the user's own
    // file); a FIFO or device in its place is refused without waiting for a writer.
    stdext::input_file_t file(path, key_file_limit, stdext::input_file_t::links_e::refuse_e);
    if (!file)
        return file.error_number() == ENOENT ? key_file_result_e::absent_e : key_file_result_e::invalid_e;
    std::string text;
    const bool ok = file.read_all(text);
    struct stat st;
    if (ok && ::fstat(file.fd(), &st) == 0 && (st.st_mode & 077) != 0)
        ::fchmod(file.fd(), S_IRUSR | S_IWUSR); // a secret-bearing file stays private
    std::optional<cipher_key_t> key = ok ? parse_key_text(text) : std::nullopt;
    wipe(text.data(), text.size());
    if (!key)
        return key_file_result_e::invalid_e;
    set_encryption_key(*key);
    wipe(key->data(), key->size());
    return key_file_result_e::loaded_e;
}

std::wstring get_encryption_key_file() { return get_user_config_root() + L"/.quor/stored-text.key"; }

key_file_result_e load_encryption_key() { return load_encryption_key(get_encryption_key_file()); }

bool save_encryption_key(const std::wstring& key_file, const cipher_key_t& key)
{
    const std::string path = to_utf8(key_file);
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    std::string text;
    static const char digits[] = "0123456789ABCDEF";
    for (std::uint8_t b : key) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    text += '\n';
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    wipe(text.data(), text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

void wipe_text(std::wstring& text)
{
    wipe(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

} // namespace vfs
