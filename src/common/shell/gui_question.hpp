#pragma once
// A yes/no question that must be put on the GUI thread, asked from any other thread (a
// programming worker, an SSH session's connection): it goes through the main window's queue
// while the asking thread waits for the answer.
#include <functional>

namespace gui {

// The answer of `question`, run on the GUI thread; false without a main window, or when the
// window went before the question ran (its job is dropped unrun).
bool ask_on_gui_thread(std::function<bool()> question);

} // namespace gui
