#pragma once
// Encryption of stored secrets (the start-up password, plant and device passwords,
// access codes and badges).
//
// Stored form: AES-256, each 16-byte block on its own (ECB), over the text as UTF-16LE
// code units padded with NUL units to whole blocks; written as upper-case hexadecimal,
// 32 digits per block. The form is deterministic so equal secrets compare equal in
// stored form. Characters outside the basic plane take a surrogate pair (two units).
//
// The key is a setting: by default the one derived from the program's built-in table;
// a 0600 key file in the per-user configuration folder replaces it (load_encryption_key).
// Keys and clear texts are never logged.
#include <array>
#include <cstdint>
#include <string>

namespace vfs {

using cipher_key_t = std::array<std::uint8_t, 32>;

std::wstring encrypt_text(const std::wstring& clear);
// Overwrites a clear text before its memory is released, then empties it.
void wipe_text(std::wstring& text);
// The inverse; trailing NUL units are dropped. Bad input gives a wrong text, never an
// error (lower-case digits are accepted; a short last group counts as zero bytes).
std::wstring decrypt_text(const std::wstring& stored);

// Fills `out` (256 bytes) from `table` (256 bytes): a running byte starts at the
// program's seed; for each table byte it is rotated left by one bit and XORed with
// the byte, giving the next output byte.
void derive_cipher_key(const std::uint8_t* table, std::uint8_t* out);
// The built-in key: the first 32 bytes derived from the program's table.
cipher_key_t default_cipher_key();

// Process-wide key setting (thread-safe).
void set_encryption_key(const cipher_key_t& key);
void reset_encryption_key(); // back to the built-in default
cipher_key_t current_encryption_key();

enum class key_file_result_e {
    absent_e,  // no key file: the built-in default is used
    loaded_e,  // the file's key is used
    invalid_e, // the file exists but holds no key: the built-in default is used
};
// Key file: 64 hexadecimal digits (blanks and line ends around them ignored). Reads
// the file when present and sets the key; a file readable by others is made 0600.
key_file_result_e load_encryption_key(const std::wstring& key_file);
// The key file in the per-user configuration folder ("stored-text.key" in the brand
// folder under $XDG_CONFIG_HOME or ~/.config).
std::wstring get_encryption_key_file();
// load_encryption_key of get_encryption_key_file(); called once at start-up.
key_file_result_e load_encryption_key();
// Writes the key file (mode 0600, replaced atomically). True on success.
bool save_encryption_key(const std::wstring& key_file, const cipher_key_t& key);

} // namespace vfs
