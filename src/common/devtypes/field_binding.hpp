#pragma once
// Field bindings: one node field tied to one edit widget, with the caption of the
// field's label and a validator. Pages make them on the stack for one show or apply:
//
//   auto door = doc::make_int_field_binding(&copy.door_open_time_, door_label_.widget, {1, 25});
//   doc::show_int_field(door, door_edit_.widget);      // page show
//   doc::commit_int_field(door, door_edit_.widget);    // page apply
//
// Committing validates the edit's text: an accepted text is stored in the field; a refused
// one is reported in a message box (OK, default caption) reading "<caption> <error>" and
// the field keeps its value. Nothing is thrown, except conversion_error_t by an int field
// whose text is not a decimal integer (the apply is then abandoned).
#include <cstdint>
#include <functional>
#include <string>

#include "devtypes/validation.hpp"

namespace gui {
class object_t;
class checkbox_t;
} // namespace gui

namespace doc {

namespace details {
// Shows "<caption> <error>" in a message box with an OK button and the default caption;
// while a duplicates_keep_page_t lives, a duplicate throws instead (see there).
void report_refused_value(const std::wstring& caption, const std::wstring& error);
} // namespace details

// While one lives on the thread (a view opens one around the apply of its property page when
// the selection moves or a command commits the page), a value refused by a duplicate check
// stops the apply: doc::document_keep_editing_t carries "<caption> <error>" and a sentence
// naming the node that holds the value, the apply's transaction rolls back, and the page
// keeps what was typed for the installer to correct. Other refusals keep their message box
// and the apply goes on.
class duplicates_keep_page_t {
public:
    duplicates_keep_page_t();
    ~duplicates_keep_page_t();
    duplicates_keep_page_t(const duplicates_keep_page_t&) = delete;
    duplicates_keep_page_t& operator=(const duplicates_keep_page_t&) = delete;

    static bool active();

private:
    bool previous_;
};

// The text of a duplicate refused on a page: "<caption> <error>" and, when the check named
// the node that holds the value, a line saying what to do about it.
std::wstring duplicate_refusal_text(const std::wstring& caption, const std::wstring& error,
                                    const std::wstring& holder);

// An int or unsigned field checked against a range.
template <class T>
struct basic_int_field_binding_t {
    T* target_ = nullptr;
    std::wstring caption_;
    range_validator_t validator_;

    // True when the text was accepted and stored.
    bool commit(const std::wstring& text) const;
};
using int_field_binding_t = basic_int_field_binding_t<int>;
using uint_field_binding_t = basic_int_field_binding_t<unsigned>;

// An unsigned 16-bit field checked against a range (check_short_range).
struct short_field_binding_t {
    std::uint16_t* target_ = nullptr;
    std::wstring caption_;
    short_range_t range_;

    // True when the text was accepted and stored; a refused one is reported as
    // "<caption> <error>". Throws conversion_error_t for a text that is not a number.
    bool commit(const std::wstring& text) const;
};

// A text field with the duplicate and name checks.
struct string_field_binding_t {
    std::wstring* target_ = nullptr;
    std::wstring caption_;
    string_validator_t validator_;

    bool commit(const std::wstring& text) const;
};

// A text field restricted to a character set and a size.
struct chars_field_binding_t {
    std::wstring* target_ = nullptr;
    std::wstring caption_;
    char_validator_t validator_;

    bool commit(const std::wstring& text) const;
};

// A text check: the error text for the given text, empty when it is accepted.
using text_check_t = std::function<std::wstring(const std::wstring& text)>;

// The length and characters of a char_validator_t, then (when those pass) the duplicate
// check of the other nodes' values. Without a duplicate check only the first step runs.
struct chars_unique_validator_t {
    char_validator_t chars_;
    text_check_t unique_;

    std::wstring operator()(const std::wstring& text) const;
};

// A whole number within a range, then (when it is in range) the duplicate check. Throws
// conversion_error_t for a text that is not a decimal integer, as range_validator_t does.
struct range_unique_validator_t {
    range_validator_t range_;
    text_check_t unique_;

    std::wstring operator()(const std::wstring& text) const;
};

// A text field whose typed text is converted, checked and stored through three choices
// made per row: the converter (identity or normalise_rfid_text), the storer (a plain
// copy, or vfs::encrypt_text for a code kept as cipher text) and the getter that shows
// the stored value (the value itself, or its clear text). A null function is the plain
// choice. The validator is a chars_unique_validator_t, a range_unique_validator_t or a
// range_validator_t.
//
//   auto rfid = doc::make_validated_field_binding(&copy.rfid_, rfid_label_.widget,
//       doc::chars_unique_validator_t{{{8, 16}, doc::char_hex_e}, same_rfid});
//   rfid.converter_ = &plant::normalise_rfid_text;
//   rfid.storer_ = &vfs::encrypt_text;
//   rfid.show_getter_ = &plant::decrypt_code;
struct validated_field_binding_t {
    using text_map_t = std::wstring (*)(const std::wstring& text);

    std::wstring* target_ = nullptr;
    std::wstring caption_;
    text_check_t validator_;
    text_map_t converter_ = nullptr;
    text_map_t storer_ = nullptr;
    text_map_t show_getter_ = nullptr;

    // Converts and checks the text; stores it and answers true when accepted, otherwise
    // reports "<caption> <error>" and leaves the target as it was.
    bool commit(const std::wstring& text) const;
    // What the edit shows for the target's value.
    std::wstring shown() const;
};

validated_field_binding_t make_validated_field_binding(std::wstring* target, gui::object_t* caption_label,
                                                       text_check_t validator);
validated_field_binding_t make_validated_field_binding(std::wstring* target, const std::wstring& caption,
                                                       text_check_t validator);
void show_validated_field(const validated_field_binding_t& binding, gui::object_t* edit);
bool commit_validated_field(const validated_field_binding_t& binding, gui::object_t* edit);

// The caption is read from the label widget's text now (empty for a null widget).
int_field_binding_t make_int_field_binding(int* target, gui::object_t* caption_label, range_validator_t range);
uint_field_binding_t make_int_field_binding(unsigned* target, gui::object_t* caption_label,
                                            range_validator_t range);
// The caption is the given text (a page passes its translated row caption, "Volume:").
int_field_binding_t make_int_field_binding(int* target, const std::wstring& caption, range_validator_t range);
uint_field_binding_t make_int_field_binding(unsigned* target, const std::wstring& caption, range_validator_t range);
// The 16-bit counterparts (AUX times of the blocks):
//
//   auto aux = doc::make_short_field_binding(&copy.aux1_.time, aux1_time_label_.widget, {1, 7});
short_field_binding_t make_short_field_binding(std::uint16_t* target, gui::object_t* caption_label,
                                               short_range_t range);
short_field_binding_t make_short_field_binding(std::uint16_t* target, const std::wstring& caption,
                                               short_range_t range);
string_field_binding_t make_string_field_binding(std::wstring* target, gui::object_t* caption_label,
                                                 string_validator_t validator);
chars_field_binding_t make_string_field_binding(std::wstring* target, gui::object_t* caption_label,
                                                char_validator_t validator);
chars_field_binding_t make_chars_field_binding(std::wstring* target, const std::wstring& caption,
                                               char_validator_t validator);

// Show: the field's value into the edit (ints in decimal).
void show_int_field(const int_field_binding_t& binding, gui::object_t* edit);
void show_int_field(const uint_field_binding_t& binding, gui::object_t* edit);
void show_short_field(const short_field_binding_t& binding, gui::object_t* edit);
void show_string_field(const string_field_binding_t& binding, gui::object_t* edit);
void show_string_field(const chars_field_binding_t& binding, gui::object_t* edit);

// Commit: the edit's current text through the binding's commit. True when stored.
bool commit_int_field(const int_field_binding_t& binding, gui::object_t* edit);
bool commit_int_field(const uint_field_binding_t& binding, gui::object_t* edit);
bool commit_short_field(const short_field_binding_t& binding, gui::object_t* edit);
bool commit_string_field(const string_field_binding_t& binding, gui::object_t* edit);
bool commit_string_field(const chars_field_binding_t& binding, gui::object_t* edit);
// A check box's state into the flag (applying), or the flag into the check box; nothing when
// the page has no such box.
void exchange_checkbox(bool applying, bool& flag, gui::checkbox_t* box);

inline void show_chars_field(const chars_field_binding_t& binding, gui::object_t* edit)
{
    show_string_field(binding, edit);
}
inline bool commit_chars_field(const chars_field_binding_t& binding, gui::object_t* edit)
{
    return commit_string_field(binding, edit);
}

// The two directions of a page part's transfer: one routine lists every pairing of a
// field and a control once and hands each to the direction, which moves the value.
//
//   template <class Direction>
//   void transfer(Direction direction, node_t& node)
//   {
//       direction.exchange(doc::make_int_field_binding(&node.volume_, L"Volume:", {0, 100}), volume_edit_.widget);
//   }
struct show_direction_t {
    static constexpr bool applying = false;
    template <class Binding>
    void exchange(const Binding& binding, gui::object_t* edit) const
    {
        show_binding(binding, edit);
    }

private:
    static void show_binding(const int_field_binding_t& b, gui::object_t* edit) { show_int_field(b, edit); }
    static void show_binding(const uint_field_binding_t& b, gui::object_t* edit) { show_int_field(b, edit); }
    static void show_binding(const short_field_binding_t& b, gui::object_t* edit) { show_short_field(b, edit); }
    static void show_binding(const string_field_binding_t& b, gui::object_t* edit) { show_string_field(b, edit); }
    static void show_binding(const chars_field_binding_t& b, gui::object_t* edit) { show_chars_field(b, edit); }
    static void show_binding(const validated_field_binding_t& b, gui::object_t* edit)
    {
        show_validated_field(b, edit);
    }
};

struct apply_direction_t {
    static constexpr bool applying = true;
    // True when the text was accepted and stored.
    template <class Binding>
    bool exchange(const Binding& binding, gui::object_t* edit) const
    {
        return commit_binding(binding, edit);
    }

private:
    static bool commit_binding(const int_field_binding_t& b, gui::object_t* edit) { return commit_int_field(b, edit); }
    static bool commit_binding(const uint_field_binding_t& b, gui::object_t* edit) { return commit_int_field(b, edit); }
    static bool commit_binding(const short_field_binding_t& b, gui::object_t* edit)
    {
        return commit_short_field(b, edit);
    }
    static bool commit_binding(const string_field_binding_t& b, gui::object_t* edit)
    {
        return commit_string_field(b, edit);
    }
    static bool commit_binding(const chars_field_binding_t& b, gui::object_t* edit)
    {
        return commit_chars_field(b, edit);
    }
    static bool commit_binding(const validated_field_binding_t& b, gui::object_t* edit)
    {
        return commit_validated_field(b, edit);
    }
};

} // namespace doc

namespace plant {
// An RFID code as typed, made comparable: its first 16 characters (all of a shorter text)
// with the letters A-Z in small letters.
std::wstring normalise_rfid_text(const std::wstring& text);
} // namespace plant

namespace gui {
// The widget's current text into the target, unchecked (a null widget or one without
// text leaves the target empty).
void get_widget_text(std::wstring& target, object_t* widget);
// The widget's text; empty for a null widget or one without text.
std::wstring widget_text(object_t* widget);
} // namespace gui
