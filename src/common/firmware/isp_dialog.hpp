#pragma once
// "FW update": the in-system programming dialog. The installer picks a serial port, a speed,
// a binary image and the application to program; Start runs the STM32 or LPC transfer on the
// dialog's worker while the gauge shows the bytes left.
//
// Start stays disabled until an application is chosen (or guessed from the image's file
// name); a run that fails or is cancelled after the device was touched says the device may
// hold an incomplete firmware.
#include <atomic>
#include <memory>
#include <vector>

#include "firmware/isp_targets.hpp"
#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/serial_port.hpp"

namespace gui {

class dialog_in_system_programming_t : public dialog_thread_base_t {
public:
    explicit dialog_in_system_programming_t(widget_factory_t* parent,
                                            net::details::programming_clock_t& clock = net::details::steady_programming_clock());
    ~dialog_in_system_programming_t() override;

    void build_content(container_t& container) override;
    bool refuse_close() override;

    // After the modal run: whether a cancelled run had touched the device.
    bool left_incomplete() const { return left_incomplete_.load(); }
    // Waits for a run still finishing its block (after Cancel).
    void wait_for_run() { end_worker(); }

private:
    void show_options();
    void apply_options();
    void on_application_changed();
    void on_select();
    void on_start();
    void on_cancel();
    void run(net::isp::options_t options);
    void set_status(const std::wstring& text);

    net::details::programming_clock_t& clock_;
    std::vector<net::serial_port_entry_t> ports_;
    combo_slot_t port_;
    combo_slot_t speed_;
    edit_slot_t file_;
    button_slot_t select_;
    combo_slot_t application_;
    label_slot_t address_label_;
    edit_slot_t address_;
    label_slot_t status_;
    progress_t* gauge_ = nullptr;
    button_slot_t start_;
    button_slot_t cancel_;
    std::atomic<int> cancel_flag_{0};
    std::atomic<bool> left_incomplete_{false};
};

// The menu entry's action.
void show_in_system_programming();

} // namespace gui
