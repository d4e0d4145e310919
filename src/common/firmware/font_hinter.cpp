#include "firmware/font_hinter.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "base/text.hpp"
#include "firmware/unicode_tables.hpp"

namespace resources {

bool font_record_t::has_range_bit(int bit) const
{
    return bit >= 0 && bit < 128 && (unicode_ranges[static_cast<std::size_t>(bit / 32)] >> (bit % 32) & 1u) != 0;
}

std::wstring font_record_t::display_name() const
{
    return face_name == full_name ? face_name : face_name + L" (" + full_name + L")";
}

namespace {

bool upper_less(const std::wstring& a, const std::wstring& b)
{
    return stdext::to_upper_ascii(a) < stdext::to_upper_ascii(b);
}

std::set<unsigned> name_letters(const std::wstring& name)
{
    std::set<unsigned> letters;
    for (wchar_t c : stdext::to_upper_ascii(name))
        letters.insert(static_cast<unsigned>(c) & 0xFFFu);
    return letters;
}

int missing_count(const std::set<unsigned>& from, const std::set<unsigned>& in)
{
    int count = 0;
    for (unsigned letter : from)
        count += in.count(letter) == 0 ? 1 : 0;
    return count;
}

} // namespace

font_hinter_imp_t::font_hinter_imp_t(std::vector<font_record_t> fonts) : fonts_(std::move(fonts))
{
    std::stable_sort(fonts_.begin(), fonts_.end(),
                     [](const font_record_t& a, const font_record_t& b) { return upper_less(a.face_name, b.face_name); });
    fonts_.erase(std::unique(fonts_.begin(), fonts_.end(),
                             [](const font_record_t& a, const font_record_t& b) {
                                 return stdext::to_upper_ascii(a.face_name) == stdext::to_upper_ascii(b.face_name);
                             }),
                 fonts_.end());
}

const font_record_t* font_hinter_imp_t::find_face(const std::wstring& name) const
{
    const std::wstring upper = stdext::to_upper_ascii(name);
    auto it = std::lower_bound(fonts_.begin(), fonts_.end(), upper, [](const font_record_t& r, const std::wstring& u) {
        return stdext::to_upper_ascii(r.face_name) < u;
    });
    return it != fonts_.end() && stdext::to_upper_ascii(it->face_name) == upper ? &*it : nullptr;
}

const font_record_t* font_hinter_imp_t::find_chosen(const std::wstring& chosen) const
{
    for (const font_record_t& record : fonts_)
        if (record.face_name == chosen || record.display_name() == chosen)
            return &record;
    return nullptr;
}

std::vector<font_hinter_imp_t::candidate_t> font_hinter_imp_t::rank(const std::wstring& name, char32_t first) const
{
    const int bit = unicode_range_bit(first);
    const std::set<unsigned> letters = name_letters(name);
    std::vector<candidate_t> candidates;
    for (const font_record_t& record : fonts_) {
        if (!record.has_range_bit(bit))
            continue;
        const std::set<unsigned> face = name_letters(record.face_name);
        candidates.push_back({missing_count(letters, face) + missing_count(face, letters), record.display_name()});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const candidate_t& a, const candidate_t& b) {
        return std::tie(a.score, a.display_name) < std::tie(b.score, b.display_name);
    });
    return candidates;
}

std::wstring font_hinter_imp_t::choose_font(const std::wstring& name, char32_t first, char32_t)
{
    if (auto it = cache_.find(name); it != cache_.end())
        return it->second;
    std::wstring chosen = name;
    const font_record_t* exact = find_face(name);
    if (!exact || exact->face_name != name) {
        // No font covers the range: the requested name stays, and the font command then
        // reports it cannot be loaded.
        std::vector<candidate_t> candidates = rank(name, first);
        if (!candidates.empty())
            chosen = candidates.front().display_name;
    }
    cache_[name] = chosen;
    return chosen;
}

std::wstring font_hinter_imp_t::list_alternatives(const std::wstring& name, char32_t first, char32_t,
                                                  std::size_t count)
{
    std::vector<candidate_t> candidates = rank(name, first);
    std::wstring text;
    for (std::size_t i = 0; i < candidates.size() && i < count; ++i) {
        if (i > 0)
            text += L", ";
        if (i % 6 == 0)
            text += L"\n";
        text += candidates[i].display_name;
    }
    return text;
}

font_hinter_imp_t& font_hinter_t::instance()
{
    static std::once_flag once;
    static std::unique_ptr<font_hinter_imp_t> hinter;
    std::call_once(once, [] { hinter = std::make_unique<font_hinter_imp_t>(list_system_fonts()); });
    return *hinter;
}

// ---- the installed fonts -----------------------------------------------------------------------

namespace {

// A name-table entry as text: Windows entries are UTF-16BE, Macintosh Roman entries are taken
// as Latin-1 (the names fonts carry there are ASCII).
std::wstring sfnt_text(const FT_SfntName& entry)
{
    std::wstring text;
    if (entry.platform_id == TT_PLATFORM_MICROSOFT || entry.platform_id == TT_PLATFORM_APPLE_UNICODE) {
        for (FT_UInt i = 0; i + 1 < entry.string_len; i += 2)
            text += static_cast<wchar_t>(entry.string[i] << 8 | entry.string[i + 1]);
    } else {
        for (FT_UInt i = 0; i < entry.string_len; ++i)
            text += static_cast<wchar_t>(entry.string[i]);
    }
    return text;
}

// Name `id` of the face: the Windows-platform US English entry first, then any Windows
// entry, then any other.
std::wstring sfnt_name(FT_Face face, FT_UShort id)
{
    int best_rank = 4;
    std::wstring best;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName entry;
        if (FT_Get_Sfnt_Name(face, i, &entry) != 0 || entry.name_id != id)
            continue;
        const int rank = entry.platform_id == TT_PLATFORM_MICROSOFT ? (entry.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 0 : 1) : 2;
        if (rank < best_rank) {
            best_rank = rank;
            best = sfnt_text(entry);
        }
    }
    return best;
}

struct found_font_t {
    font_record_t record;
    bool regular_upright;
};

} // namespace

std::vector<font_record_t> list_system_fonts()
{
    std::vector<font_record_t> stand_in{{L"Arial", L"Arial", {}, {}, std::string(), 0}};
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return stand_in;
    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config_guard(config, &FcConfigDestroy);
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return stand_in;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set_guard(set, &FcFontSetDestroy);

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return stand_in;
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> library_guard(library, &FT_Done_FreeType);

    std::vector<found_font_t> found;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* format = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::string(reinterpret_cast<const char*>(format)) != "TrueType" ||
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FT_Face face = nullptr;
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0)
            continue;
        found_font_t font;
        font.record.face_name = sfnt_name(face, TT_NAME_ID_FONT_FAMILY);
        font.record.full_name = sfnt_name(face, TT_NAME_ID_FULL_NAME);
        font.record.file = reinterpret_cast<const char*>(file);
        font.record.face_index = index;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            font.record.unicode_ranges = {static_cast<std::uint32_t>(os2->ulUnicodeRange1),
                                          static_cast<std::uint32_t>(os2->ulUnicodeRange2),
                                          static_cast<std::uint32_t>(os2->ulUnicodeRange3),
                                          static_cast<std::uint32_t>(os2->ulUnicodeRange4)};
            font.record.code_pages = {static_cast<std::uint32_t>(os2->ulCodePageRange1),
                                      static_cast<std::uint32_t>(os2->ulCodePageRange2)};
        }
        font.record.unicode_ranges[3] |= 0x80000000u; // bit 127: every font qualifies for it
        font.regular_upright = (face->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC)) == 0;
        FT_Done_Face(face);
        if (font.record.face_name.empty() || (!font.record.full_name.empty() && font.record.full_name[0] == L'@'))
            continue;
        found.push_back(std::move(font));
    }
    // One record per upper-cased face name: the regular upright face, ties by file path (the
    // hinter keeps the first of equal names).
    std::sort(found.begin(), found.end(), [](const found_font_t& a, const found_font_t& b) {
        const std::wstring ua = stdext::to_upper_ascii(a.record.face_name);
        const std::wstring ub = stdext::to_upper_ascii(b.record.face_name);
        return std::tie(ua, b.regular_upright, a.record.file, a.record.face_index) <
               std::tie(ub, a.regular_upright, b.record.file, b.record.face_index);
    });
    std::vector<font_record_t> records;
    for (found_font_t& font : found)
        if (records.empty() ||
            stdext::to_upper_ascii(records.back().face_name) != stdext::to_upper_ascii(font.record.face_name))
            records.push_back(std::move(font.record));
    return records;
}

} // namespace resources
