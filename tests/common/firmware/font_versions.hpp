#pragma once
// Pixel-exact font tests hold for one FreeType and one DejaVu Sans: these tell which differs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <string>

namespace fonttest {

// "" when FreeType is 2.12.1, else its version.
inline std::string other_freetype()
{
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return "unavailable";
    FT_Int major, minor, patch;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    if (major == 2 && minor == 12 && patch == 1)
        return std::string();
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// The version text (name 5, Macintosh entry) of a font file.
inline std::string font_version(const std::string& file)
{
    std::string text;
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0)
        return text;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face) && text.empty(); ++i) {
            FT_SfntName name;
            if (FT_Get_Sfnt_Name(face, i, &name) == 0 && name.name_id == 5 && name.platform_id == 1)
                text.assign(reinterpret_cast<const char*>(name.string), name.string_len);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return text;
}

constexpr const char* dejavu_sans_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Why pixel checks cannot hold here, or "" when they can.
inline std::string why_pixels_differ()
{
    if (std::string other = other_freetype(); !other.empty())
        return "FreeType " + other + " is not 2.12.1";
    if (std::string version = font_version(dejavu_sans_file); version.rfind("Version 2.37", 0) != 0)
        return "DejaVu Sans is '" + version + "', not 2.37";
    return std::string();
}

} // namespace fonttest
