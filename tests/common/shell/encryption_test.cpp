#include "shell/encryption.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/text.hpp"

namespace {

bool is_upper_hex(const std::wstring& text)
{
    return text.find_first_not_of(L"0123456789ABCDEF") == std::wstring::npos;
}

std::wstring lower(std::wstring text)
{
    for (auto& c : text)
        if (c >= L'A' && c <= L'F')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

class encryption_test : public ::testing::Test {
protected:
    void SetUp() override { vfs::reset_encryption_key(); }
    void TearDown() override { vfs::reset_encryption_key(); }
};

} // namespace

// The stored form is pinned: these vectors were made independently with
// `openssl enc -aes-256-ecb -nopad` over the UTF-16LE bytes padded with NUL units.
// A change here makes every stored password and code unreadable.
TEST_F(encryption_test, fixed_vectors_pin_the_stored_form)
{
    const vfs::cipher_key_t key = vfs::default_cipher_key();
    std::string key_hex;
    for (auto b : key) {
        static const char d[] = "0123456789ABCDEF";
        key_hex += d[b >> 4];
        key_hex += d[b & 15];
    }
    EXPECT_EQ(key_hex, "8DD830081EBBB4661500D8E8F7FE4A4114FC588B3CEF2E52B094C1FBEA7ACA15");

    struct vector_t {
        std::wstring clear;
        std::wstring stored;
    };
    const vector_t vectors[] = {
        {L"abc", L"8D6BC4C6D14205E73BD47B1529007885"},
        {L"12345678", L"0696F2367ECB7BFA1B0AC938D1C226CF"},
        {L"123456789", L"0696F2367ECB7BFA1B0AC938D1C226CF3BACE0ACA525F5F8386FAD4FFD3BCC2B"},
        // Outside the basic plane: the emoji takes a surrogate pair, as 16-bit units.
        {L"P\u00E4ssw\u00F6rd \U0001F600\u20AC", L"5C373E15794A102E8E554965B5DBBFDB32351CA8AB3E52CFA592B4195FBD965E"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(vfs::encrypt_text(v.clear), v.stored);
        EXPECT_EQ(vfs::decrypt_text(v.stored), v.clear);
        EXPECT_EQ(vfs::decrypt_text(lower(v.stored)), v.clear);
    }
}

// FIPS-197 appendix C.3: AES-256 with the key 00 01 .. 1F turns the block 00 11 22 .. FF
// into 8E A2 B7 CA 51 67 45 BF EA FC 49 90 4B 49 60 89. Read as UTF-16LE the plain block is
// the units 1100 3322 5544 7766 9988 BBAA DDCC FFEE (a lone surrogate passes as it is).
TEST_F(encryption_test, aes_256_known_answer)
{
    vfs::cipher_key_t key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i);
    vfs::set_encryption_key(key);
    const std::wstring plain{L'\u1100', L'\u3322', L'\u5544', L'\u7766', L'\u9988', L'\uBBAA', wchar_t(0xDDCC), L'\uFFEE'};
    EXPECT_EQ(vfs::encrypt_text(plain), L"8EA2B7CA516745BFEAFC49904B496089");
    EXPECT_EQ(vfs::decrypt_text(L"8EA2B7CA516745BFEAFC49904B496089"), plain);
    EXPECT_EQ(vfs::decrypt_text(L"8ea2b7ca516745bfeafc49904b496089"), plain);
}

TEST_F(encryption_test, lengths_and_round_trips)
{
    EXPECT_EQ(vfs::encrypt_text(L""), L"");
    EXPECT_EQ(vfs::decrypt_text(L""), L"");
    for (const std::wstring& clear : {std::wstring(L"x"), std::wstring(8, L'k')}) {
        const std::wstring stored = vfs::encrypt_text(clear);
        EXPECT_EQ(stored.size(), 32u);
        EXPECT_TRUE(is_upper_hex(stored));
    }
    EXPECT_EQ(vfs::encrypt_text(std::wstring(9, L'k')).size(), 64u);
    // Characters outside the basic plane count as two units each: 4 fill one block.
    const std::wstring astral = L"\U0001F511\U00010437\U0001D11E\U0010FFFD";
    EXPECT_EQ(vfs::encrypt_text(astral).size(), 32u);
    EXPECT_EQ(vfs::encrypt_text(astral + L"a").size(), 64u);

    for (const std::wstring& clear : {astral, astral + L"a", std::wstring(L"1234"), std::wstring(L"\u00FCber 12 \U0001F600")})
        EXPECT_EQ(vfs::decrypt_text(vfs::encrypt_text(clear)), clear);

    // Deterministic, block by block.
    EXPECT_EQ(vfs::encrypt_text(L"same-text"), vfs::encrypt_text(L"same-text"));
    EXPECT_EQ(vfs::encrypt_text(L"abcdefghXYZ").substr(0, 32), vfs::encrypt_text(L"abcdefgh123").substr(0, 32));
    // Trailing NUL units are lost; other text survives.
    EXPECT_EQ(vfs::decrypt_text(vfs::encrypt_text(std::wstring(L"ab\0\0", 4))), L"ab");
    // Damaged input gives other text, never a failure: a missing digit ends the byte as 0, an
    // invalid digit counts as -1, a short last group is completed with zero bytes.
    const std::wstring stored = vfs::encrypt_text(L"abc");
    std::wstring truncated;
    ASSERT_NO_THROW(truncated = vfs::decrypt_text(stored.substr(0, 31)));
    EXPECT_NE(truncated, L"abc");
    EXPECT_LE(truncated.size(), 8u);
    EXPECT_EQ(truncated, vfs::decrypt_text(stored.substr(0, 30) + L"00"));

    std::wstring shifted;
    ASSERT_NO_THROW(shifted = vfs::decrypt_text(L"zz" + stored));
    EXPECT_LE(shifted.size(), 16u);
    EXPECT_NE(shifted.substr(0, 3), L"abc");
    EXPECT_EQ(shifted, vfs::decrypt_text(L"EF" + stored));  // (-1 * 16 + -1) & 0xFF
    EXPECT_EQ(shifted, vfs::decrypt_text(L"zz" + stored + std::wstring(30, L'0')));
    EXPECT_NE(shifted, vfs::decrypt_text(L"zz" + stored + L"01"));
}

TEST_F(encryption_test, derive_rotates_and_mixes_every_table_byte)
{
    std::uint8_t zeros[256] = {};
    std::uint8_t out[256];
    vfs::derive_cipher_key(zeros, out);
    // With a zero table the running byte only rotates: it comes back every 8 bytes.
    for (int i = 8; i < 256; ++i)
        EXPECT_EQ(out[i], out[i - 8]);
    std::uint8_t table[256] = {};
    table[3] = 0x01;
    std::uint8_t mixed[256];
    vfs::derive_cipher_key(table, mixed);
    EXPECT_EQ(mixed[2], out[2]);
    EXPECT_EQ(mixed[3], out[3] ^ 0x01);
    EXPECT_EQ(mixed[4], out[4] ^ 0x02); // the change rotates along
}

// The key is a setting whose default is the built-in key; a private key file in the
// user's configuration folder replaces it.
TEST_F(encryption_test, key_file_replaces_the_built_in_key)
{
    char dir_template[] = "/tmp/enc_testXXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::wstring key_file = std::wstring(dir.begin(), dir.end()) + L"/stored-text.key";

    EXPECT_EQ(vfs::load_encryption_key(key_file), vfs::key_file_result_e::absent_e);
    EXPECT_EQ(vfs::encrypt_text(L"abc"), L"8D6BC4C6D14205E73BD47B1529007885");

    vfs::cipher_key_t key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(vfs::save_encryption_key(key_file, key));
    struct stat st;
    ASSERT_EQ(stat((dir + "/stored-text.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(vfs::load_encryption_key(key_file), vfs::key_file_result_e::loaded_e);
    EXPECT_EQ(vfs::encrypt_text(L"abc"), L"ADC7F5FBA59CD880472AC54E173BCA84"); // openssl, key 00..1F
    EXPECT_EQ(vfs::decrypt_text(L"ADC7F5FBA59CD880472AC54E173BCA84"), L"abc");

    // A key file others could read is made private when it is read.
    chmod((dir + "/stored-text.key").c_str(), 0644);
    vfs::reset_encryption_key();
    EXPECT_EQ(vfs::load_encryption_key(key_file), vfs::key_file_result_e::loaded_e);
    ASSERT_EQ(stat((dir + "/stored-text.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file without a key leaves the built-in key in use.
    vfs::reset_encryption_key();
    std::ofstream(dir + "/stored-text.key") << "not a key\n";
    EXPECT_EQ(vfs::load_encryption_key(key_file), vfs::key_file_result_e::invalid_e);
    EXPECT_EQ(vfs::encrypt_text(L"abc"), L"8D6BC4C6D14205E73BD47B1529007885");

    std::filesystem::remove_all(dir);
}

// The key must come from the user's own file: a link in its place is not followed (it could
// lead to a key of someone else's choosing), and a FIFO does not stop the start-up. Saving
// replaces a link with the user's own private file and leaves whatever it pointed at alone.
TEST_F(encryption_test, key_file_links_are_not_followed)
{
    char dir_template[] = "/tmp/enc_linkXXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string key_path = dir + "/stored-text.key";
    const std::wstring key_file = from_utf8(key_path);
    const std::string other_key = std::string(64, 'A') + "\n";
    std::ofstream(dir + "/other.key") << other_key;
    const std::wstring built_in = L"8D6BC4C6D14205E73BD47B1529007885";

    const struct {
        const char* what;
        std::function<void()> make;
    } refused[] = {
        {"a link to a key file", [&] { std::filesystem::create_symlink(dir + "/other.key", key_path); }},
        {"a dangling link", [&] { std::filesystem::create_symlink(dir + "/missing.key", key_path); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(key_path.c_str(), 0600), 0); }},
        {"a folder", [&] { std::filesystem::create_directory(key_path); }},
    };
    for (const auto& c : refused) {
        std::filesystem::remove_all(key_path);
        c.make();
        vfs::reset_encryption_key();
        EXPECT_EQ(vfs::load_encryption_key(key_file), vfs::key_file_result_e::invalid_e) << c.what;
        EXPECT_EQ(vfs::encrypt_text(L"abc"), built_in) << c.what;
    }

    vfs::cipher_key_t key;
    key.fill(0x11);
    const auto saved_over = [&](const std::string& link_at, const std::string& victim) {
        std::filesystem::remove_all(key_path);
        std::filesystem::remove_all(key_path + ".tmp");
        std::filesystem::create_symlink(victim, link_at);
        EXPECT_TRUE(vfs::save_encryption_key(key_file, key)) << link_at;
        EXPECT_FALSE(std::filesystem::is_symlink(key_path));
        struct stat st;
        EXPECT_EQ(::lstat(key_path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    };
    saved_over(key_path, dir + "/other.key");        // the key file itself is a link
    saved_over(key_path + ".tmp", dir + "/other.key"); // its temporary is
    std::ifstream in(dir + "/other.key");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), other_key);
    EXPECT_FALSE(std::filesystem::exists(key_path + ".tmp"));
    vfs::reset_encryption_key();
    EXPECT_EQ(vfs::load_encryption_key(key_file), vfs::key_file_result_e::loaded_e);

    std::filesystem::remove_all(dir);
}
