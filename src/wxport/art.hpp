#pragma once
// Pictures of the standard actions (open, save, quit, settings, about, ...) from the
// desktop's icon theme through the toolkit's art provider. The program's own pictures are
// files under "Graphics/" in the program's folder; a standard action has no file there and
// takes the theme's picture, so menus and tools look like the rest of the desktop.
#include <wx/bitmap.h>

#include <string>

namespace gui::wx {

// The icon-theme name (freedesktop naming) of a program image name such as "open.png",
// or empty when the name is one of the program's own pictures.
std::wstring standard_art_name(const std::wstring& image_name);

// The theme's picture for the image name at size x size pixels; invalid when the name is
// not a standard action or the theme has no such picture.
wxBitmap find_standard_image(const std::wstring& image_name, int size);

// The toolkit's settings of this process (only its own: the desktop's stay as they are):
// - menu entries show their pictures: GTK 3 hides them unless "gtk-menu-images" is on (off by
//   default), and the program's menus are made to carry them;
// - nothing animates: each frame of an animation (the overlay scroll bars fading in and out
//   after a page is shown, a field's focus transition) repaints the window's trees whole,
//   which on a large plant made every click cost several hundred milliseconds.
// GUI thread, after the toolkit has started.
void apply_toolkit_settings();

} // namespace gui::wx
