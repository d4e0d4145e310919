#pragma once
// The programming of the modular panels on the Tarn bus (the modular Tarn panels, the Pavro
// panels and the audio-only lite panel): the panel is selected by its identifier, takes its
// own settings as parameter commands (FF, value high, value low, sub-address, code; each
// followed by 180 ms), its call-key table, then one job with its I/O words, module words,
// short codes and intercom word, and is released with FF 00 00 05 00.
#include <cstdint>
#include <string>
#include <vector>

#include "core/plant.hpp"
#include "panel_catalogue/tarn_programming.hpp"

namespace net {
class programming_helper_t;
class tarn_programming_data_t;
} // namespace net

namespace plant {

class node_physical_t;
class node_modular_tarn_t;
class node_modular_audio_lite_tarn_t;

// The intercom word of the modular Tarn panels' jobs.
inline constexpr std::uint8_t tarn_intercom_code = 10;

// Code 45: bit 15 with the on-screen display, bit 14 for alarm type not 0, OR the alarm time.
std::uint16_t tarn_alarm_value(std::int32_t osd_enabled, std::int32_t alarm_type, std::int32_t alarm_time);
// Code 66: the low six tone bits inverted.
std::uint16_t tarn_tones_value(std::uint32_t tunes);

// Checks the panel's identifier against its type and selects it (5 s). An identifier the
// type refuses fails the device with "The inserted identifier is not valid for the device",
// a line break and the type's hint, before anything is sent; a device that answers the
// selection with another identifier fails it too.
void open_modular_tarn_device(net::programming_helper_t& helper, const node_physical_t& panel);

// The modular Tarn and Pavro panels. Ends, after the stop command, with a programming
// warning carrying the short-code clash line and, in a plant whose document does not offer
// the Tarn block, "Unplug the USB cable, or wait one minute for plate recovery." (one per
// line); otherwise true.
bool program_modular_tarn_panel(node_modular_tarn_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex);
// The audio-only lite panel: 5, 8, 66, 79, 9, the call-key runs, a job only for its I/O
// words, the stop command; true.
bool program_modular_lite_panel(node_modular_audio_lite_tarn_t& panel, net::programming_helper_t& helper,
                                vertex_handle_t vertex);

} // namespace plant
