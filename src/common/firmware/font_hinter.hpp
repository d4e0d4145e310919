#pragma once
// The font hinter: resource packages name fonts that may be missing on this computer, so the
// font command and the package summary ask the hinter for the installed TrueType font that
// covers the range and whose name is most alike.
//
//   std::wstring chosen = resources::font_hinter_t::instance().choose_font(L"Arial", 32, 128);
//
// The installed fonts come from fontconfig (TrueType files only); a record's face name is the
// file's legacy family name (name ID 1), its full name name ID 4, its signature the OS/2
// table's Unicode-range and code-page bits, with bit 127 always set.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace resources {

struct font_record_t {
    std::wstring face_name;
    std::wstring full_name;
    std::array<std::uint32_t, 4> unicode_ranges{}; // bit n in word n / 32
    std::array<std::uint32_t, 2> code_pages{};     // kept, not consulted
    std::string file;                              // the font file; empty for a stand-in record
    int face_index = 0;                            // face within a collection file

    bool has_range_bit(int bit) const;
    // The face name, or "face (full)" when the full name differs.
    std::wstring display_name() const;
};

class font_hinter_t {
public:
    virtual ~font_hinter_t() = default;
    // The font to use for the requested name: the name itself when a font has exactly that
    // face name, else the best-ranked font covering `first`. The first answer for a name is
    // kept for the run, whatever range later requests give.
    virtual std::wstring choose_font(const std::wstring& name, char32_t first, char32_t end) = 0;
    // At most `count` ranked candidates: a line feed before the first and every sixth, ", "
    // between them.
    virtual std::wstring list_alternatives(const std::wstring& name, char32_t first, char32_t end,
                                           std::size_t count) = 0;

    // The program's hinter over the installed fonts, built once on first use.
    static class font_hinter_imp_t& instance();
};

class font_hinter_imp_t : public font_hinter_t {
public:
    // Sorts the records by upper-cased face name and keeps the first of equal names.
    explicit font_hinter_imp_t(std::vector<font_record_t> fonts);

    std::wstring choose_font(const std::wstring& name, char32_t first, char32_t end) override;
    std::wstring list_alternatives(const std::wstring& name, char32_t first, char32_t end,
                                   std::size_t count) override;

    const std::vector<font_record_t>& fonts() const { return fonts_; }
    // The record a chosen name stands for (its face name or its display name), or null.
    const font_record_t* find_chosen(const std::wstring& chosen) const;

private:
    struct candidate_t {
        int score;
        std::wstring display_name;
    };
    std::vector<candidate_t> rank(const std::wstring& name, char32_t first) const;
    const font_record_t* find_face(const std::wstring& name) const;

    std::vector<font_record_t> fonts_;
    std::map<std::wstring, std::wstring> cache_;
};

// The installed TrueType fonts, one record per upper-cased face name (the regular upright
// face first, then by file path). fontconfig unavailable: the single stand-in record
// {"Arial", "Arial", no bits}.
std::vector<font_record_t> list_system_fonts();

} // namespace resources
