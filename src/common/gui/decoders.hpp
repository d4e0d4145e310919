#pragma once
// Decoders for text files the user imports (CSV lists of devices): UTF-8, UTF-16 with a
// byte-order mark, or one of the single-byte Windows code pages 1250, 1251, 1252 and
// 1253, read from a narrow byte stream one character at a time. The reader does its own
// splitting into lines and fields.
//
//   auto decoder = gui::make_text_encoding(file, kind);
//   for (;;) {
//       int c = decoder->get();
//       if (decoder->at_end()) break;   // the value of this last get is not a character
//       ...
//   }
#include <deque>
#include <istream>
#include <memory>

namespace gui {

// The character given for a malformed UTF-8 sequence.
constexpr int replacement_character = 0xFFFD;

class text_encoding_t {
public:
    virtual ~text_encoding_t() = default;
    // True once a read went past the end of the input (or the stream failed otherwise).
    virtual bool at_end() const = 0;
    // Reads and decodes the next character (a code point). Never throws.
    virtual int get() = 0;
};

// A decoder over a narrow stream it does not own.
class text_encoding_imp_t : public text_encoding_t {
public:
    explicit text_encoding_imp_t(std::istream& stream) : stream_(&stream) {}
    bool at_end() const override { return stream_->fail(); }

protected:
    std::istream* stream_;
};

// One entry of a code-page table: a byte and its character; character 0 marks a byte
// the code page leaves undefined.
struct code_pair_t {
    int byte;
    int character;
};

// A single-byte code page. The table lists, sorted by byte, only the bytes whose
// character differs from the byte's own value, and ends with a pair whose byte is 0.
class text_encoding_tabled_t : public text_encoding_imp_t {
public:
    text_encoding_tabled_t(std::istream& stream, const code_pair_t* table);
    int get() override;

private:
    const code_pair_t* table_;
    const code_pair_t* table_end_;
};

// UTF-8. A byte-order mark at the start is skipped. A malformed sequence gives
// U+FFFD and consumes only its valid part, so the byte that broke it is read next.
class text_encoding_utf8_t : public text_encoding_imp_t {
public:
    explicit text_encoding_utf8_t(std::istream& stream);
    int get() override;

private:
    void skip_byte_order_mark();
    int read_byte();  // -1 past the end (the stream fails)
    int peek_byte();  // -1 at the end; does not fail the stream

    // Bytes read ahead that belong to the text (the start of a text without a mark, the
    // bytes after a malformed sequence), read again before the stream.
    std::deque<unsigned char> returned_;
};

// UTF-16, little- or big-endian, after its byte-order mark. A surrogate pair gives one
// character; a surrogate without its partner gives U+FFFD. An odd last byte is past the end.
class text_encoding_utf16_t : public text_encoding_imp_t {
public:
    text_encoding_utf16_t(std::istream& stream, bool big_endian);
    int get() override;

private:
    int read_unit();  // -1 past the end (the stream fails)

    bool big_endian_;
    int pending_ = -1;  // a unit read ahead that starts the next character
};

// Kinds 1 to 4: Windows-1250, -1251, -1252, -1253; any other kind (0): UTF-8. A text
// that starts with a UTF-16 byte-order mark (FF FE or FE FF) is read as UTF-16 whatever
// the kind; the mark is consumed.
std::unique_ptr<text_encoding_t> make_text_encoding(std::istream& stream, int kind);

// The table of kinds 1 to 4, null for any other kind.
const code_pair_t* code_page_table(int kind);

} // namespace gui
