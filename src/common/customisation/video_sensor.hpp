#pragma once
// "Getting sensor version...": asks a video panel which image sensor it carries, once, before
// a resource package for video panels is chosen.
//
// A panel on the Plim bus (its type's kind set holds the Plim bit) takes the layer-3 road,
// which asks nothing: the sensor stays unknown. Any other panel is asked on the service link:
//   request  08
//   reply    xx 09 name 00     the sensor name as narrow text up to the zero byte
// The dialog closes itself with 0 once the name has arrived; other replies are ignored.
// Without an answer the layer-3 time-out (4096 ms, "Cannot connect to plant") shows, and the
// name stays empty: callers then take default_sensor.
#include <memory>
#include <mutex>
#include <string>

#include "programming/layer3_dialog.hpp"

namespace net {

class packet_t;

namespace video_sensor {
inline constexpr std::uint8_t request_code = 8;
inline constexpr std::uint8_t reply_code = 9;
// The sensor a package is chosen for when the panel names none.
inline constexpr const wchar_t* default_sensor = L"MT9V13";
// The sensor name of a reply; empty when the packet is not a sensor reply.
std::wstring parse_reply(const packet_t& reply, bool* is_reply = nullptr);
} // namespace video_sensor

class dialog_read_video_sensor_version_t : public dialog_layer3_simple_t {
public:
    dialog_read_video_sensor_version_t(doc::document_t& document, gui::widget_factory_t* parent,
                                       plant::node_physical_t* node, vertex_t vertex);
    ~dialog_read_video_sensor_version_t() override;

    // GUI thread: the layer-3 road for Plim panels, else the service road.
    void run(gui::widget_factory_t& factory) override;
    // The application-programming layer with close flag 0.
    std::shared_ptr<protocol_t> make_protocol(std::shared_ptr<protocol_t> lower) override;

    // The name the panel reported; empty before (or without) an answer.
    std::wstring get_sensor_version() const;
    bool uses_layer3_road() const { return plim_road_; }

private:
    // Reader thread.
    void on_service_address(std::shared_ptr<protocol_t> stack, std::uint32_t address);
    void on_service_reply(const packet_t& packet);

    bool plim_road_ = false;
    std::shared_ptr<protocol_t> service_protocol_; // guarded by mutex_
    std::shared_ptr<protocol_t> replying_;         // guarded by mutex_: the stack replies come up on
    mutable std::mutex mutex_;
    std::wstring sensor_; // guarded by mutex_
    bool answered_ = false; // guarded by mutex_
};

} // namespace net
