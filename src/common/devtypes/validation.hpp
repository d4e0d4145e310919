#pragma once
// Checks of typed field values. Every validator is a small value called with the text
// the user typed; it answers the error text (already translated), empty when the text is
// accepted. Validators keep no state between calls.
//
//   doc::range_validator_t{1, 25}(L"26")        -> "Value above maximum 25"
//   doc::char_validator_t{{0, 16}, doc::char_phone_e}(L"0612") -> country-prefix error
#include <cstdint>
#include <functional>
#include <string>

#include "core/commands.hpp"

namespace plant {
class plant_t;
class node_named_t;
using vertex_handle_t = void*;
} // namespace plant

namespace doc {

// Thrown by range_validator_t when the text is not a decimal integer: the page's whole
// apply is abandoned and its owner shows the text ("Insert a valid number").
class conversion_error_t : public document_exception_simple_t {
public:
    using document_exception_simple_t::document_exception_simple_t;
};

// The whole text as a signed decimal int: an optional '+' or '-' and at least one digit,
// nothing else (no blanks), within the range of int. Throws conversion_error_t.
int parse_decimal_int(const std::wstring& text);

// An integer value between minimum and maximum (both included).
struct range_validator_t {
    int minimum_ = 0;
    int maximum_ = 0;

    // "Value is empty", "Value below minimum N", "Value above maximum N"; throws
    // conversion_error_t for a text that is not a decimal integer.
    std::wstring operator()(const std::wstring& text) const;
};

// An unsigned 16-bit value between minimum and maximum (both included).
struct short_range_t {
    std::uint16_t minimum_ = 0;
    std::uint16_t maximum_ = 0;
};

// The whole text as an unsigned 16-bit number: an optional '+' or '-' and at least one
// digit, nothing else (no blanks). A '-' gives the number's negation modulo 65536 ("-1"
// reads 65535); a number above 65535 has no 16-bit value. Throws conversion_error_t.
std::uint16_t parse_decimal_short(const std::wstring& text);

// "Value is empty", "Value below minimum N", "Value above maximum N" (translated), empty
// when the value is in range; throws conversion_error_t for a text that is not a number.
std::wstring check_short_range(const short_range_t& range, const std::wstring& text);

// A size in bytes of the text's UTF-8 form; an empty text always passes.
struct size_validator_t {
    int min_size_ = 0;
    int max_size_ = 0;

    std::wstring operator()(const std::wstring& text) const;
};

// The character sets of char_validator_t.
enum char_mode_e : int {
    char_digits_e = 0, // 0-9
    char_hex_e = 1,    // 0-9, a-f, A-F
    char_upper_e = 2,  // 0-9, A-Z, accented capitals and the Russian alphabet
    char_phone_e = 3,  // 0-9 and '+', with a country prefix ("+" or "00")
    char_free_e = 4,   // anything but the characters of forbidden_free_chars()
};

struct char_validator_t {
    size_validator_t size_;
    int mode_ = char_digits_e;

    // The size check first; then the character check of the mode.
    std::wstring operator()(const std::wstring& text) const;

    // The characters allowed in modes 0 to 3, in the order the message lists them.
    static std::wstring allowed_chars(int mode);
    // The characters refused in mode 4.
    static const std::wstring& forbidden_free_chars();
};

// The text a node is compared by (its name, its SIP user name, ...). An empty answer
// never equals a typed (non-empty) text.
using node_text_getter_t = std::function<std::wstring(const plant::node_named_t& node)>;

// The getter of the name row: the node's name.
node_text_getter_t name_getter();

// The error of a duplicate check that found the text on another node: "Duplicate value:",
// a blank and the text as typed. The node that holds it is noted with the error, so that
// the report of the refusal can name it (take_duplicate_holder).
std::wstring duplicate_value_error(const std::wstring& text, const plant::plant_t& plant,
                                   plant::vertex_handle_t holder);
// The name of the node noted with `error` by the last duplicate check of this thread, and
// forgets the note; empty when the last noted error is another one.
std::wstring take_duplicate_holder(const std::wstring& error);
// The error is a duplicate check's refusal ("Duplicate value:" ...).
bool is_duplicate_value_error(const std::wstring& error);

// Which named nodes a duplicate check compares with.
using node_filter_t = std::function<bool(const plant::node_named_t& node)>;

// Refuses a text that another named node linked to the plant root already has, ignoring
// the case of the letters a-z only. With a parent vertex only that vertex's children (over
// the tree categories) are compared. The edited node's own vertex is never compared, and
// an empty text is never a duplicate.
struct duplicate_validator_t {
    const plant::plant_t* plant_ = nullptr;
    node_text_getter_t getter_;
    plant::vertex_handle_t vertex_ = nullptr;
    plant::vertex_handle_t parent_ = nullptr;
    // Only the nodes it accepts are compared; every named node when empty.
    node_filter_t filter_;
    // Leading '0's are removed from both texts after the case folding (call codes: "0012"
    // equals "12"; "000" stays "000" and so differs from "0").
    bool strip_zeros_ = false;

    // "Duplicate value: <text as typed>"
    std::wstring operator()(const std::wstring& text) const;
    // The form both texts are compared in.
    std::wstring normalise(const std::wstring& text) const;
};

// Refuses the empty text.
struct not_empty_validator_t {
    // " cannot be empty" (with its leading blank: the field's caption goes before it) for
    // the empty text; empty otherwise (a blank is not empty).
    std::wstring check(const std::wstring& text) const;
    std::wstring operator()(const std::wstring& text) const { return check(text); }
};

// Device and user names: not empty, none of the forbidden_chars(), at most max_length.
struct name_validator_t {
    static constexpr std::size_t max_length = 200;

    // " cannot be empty", " cannot contain X", " cannot be longer than 200 chars"
    // (each starts with a blank: the caption of the field goes before it).
    std::wstring operator()(const std::wstring& text) const;

    // The 25 characters a name must not contain, in the order they are searched for.
    static const std::wstring& forbidden_chars();
};

// The name row's check: the duplicate check, then the name check.
struct string_validator_t {
    duplicate_validator_t duplicate_;
    name_validator_t name_;

    std::wstring operator()(const std::wstring& text) const;
};

// A string validator for the name of the node at `vertex` (compared by name_getter()).
string_validator_t make_name_validator(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                                       plant::vertex_handle_t parent = nullptr);

// The identifier typed into a device's identifier row, checked against the plant.
struct identifier_check_t {
    // The typed text with a-z in capitals.
    std::wstring identifier;
    // The last device without a link to the plant root that has this identifier (an
    // imported device not yet placed); the caller removes it once the identifier is taken.
    plant::vertex_handle_t orphan = nullptr;
    // "There is already one device on the plant with this ID" when a device linked to the
    // plant root has it (then the identifier must not be taken); empty otherwise.
    std::wstring error;
};
// Compares the other vertices' identifiers ignoring the case of a-z; the edited vertex is
// skipped. An empty text gives an empty identifier and no error.
identifier_check_t check_typed_identifier(const plant::plant_t& plant, plant::vertex_handle_t edited,
                                          const std::wstring& typed);

} // namespace doc
