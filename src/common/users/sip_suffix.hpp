#pragma once
// The SIP devices whose user name ends in a five-digit part the installer may type: the user
// wizard sets it on the receivers it makes, the IP nodes implement it.
#include <string>

namespace plant {

// The IP receivers that hold the last five digits of their SIP user name.
class AbstractSipUsernameSuffixClass {
public:
    virtual ~AbstractSipUsernameSuffixClass();

    // Stores the suffix and returns the previous one; "SIP Username field must have
    // *exactly* five digits" unless the text is exactly five decimal digits.
    std::wstring set_sip_username_suffix(const std::wstring& suffix);
    // Throws the setter's message unless the text is exactly five decimal digits.
    static void check_suffix(const std::wstring& suffix);
    // Stores any text unchecked (the undo of a stored suffix); returns the previous one.
    virtual std::wstring exchange_sip_username_suffix(std::wstring suffix) = 0;
    virtual std::wstring get_sip_username_suffix() const = 0;

    // Exactly five decimal digits.
    static bool is_valid_suffix(const std::wstring& suffix);
    // Refuses (document error, the setter's message) a suffix that is not exactly five decimal
    // digits; otherwise stores it (not undoable).
    virtual void validate_suffix(std::wstring suffix);
};

} // namespace plant
