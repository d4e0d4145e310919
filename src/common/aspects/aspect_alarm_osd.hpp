#pragma once
// The door-open alarm and on-screen display aspects of the modular panels. Their page parts
// are defined with the alarm/OSD page.
#include <cstdint>

#include <boost/serialization/nvp.hpp>

#include "devtypes/aspect_base.hpp"

namespace plant {

// How long the door may stay open before the panel raises an alarm (0: never) and the kind
// of the door-status contact.
class aspect_door_open_alarm_t : public aspect_plate_base_t {
public:
    class properties_t;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::make_nvp("alarm_time_", alarm_time_);
        ar & boost::serialization::make_nvp("alarm_type_", alarm_type_);
    }

    friend bool operator==(const aspect_door_open_alarm_t& a, const aspect_door_open_alarm_t& b)
    {
        return a.alarm_time_ == b.alarm_time_ && a.alarm_type_ == b.alarm_type_;
    }

    std::int32_t alarm_time_ = 0;  // seconds
    std::int32_t alarm_type_ = 1;
};

// The panel's on-screen display: 0 off, 1 on, -1 for a panel without a display (the
// audio-only models; set by the panel's constructor).
class aspect_osd_t : public aspect_plate_base_t {
public:
    class properties_t;

    static constexpr std::int32_t no_display = -1;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::make_nvp("osd_enabled_", osd_enabled_);
    }

    friend bool operator==(const aspect_osd_t& a, const aspect_osd_t& b) { return a.osd_enabled_ == b.osd_enabled_; }

    std::int32_t osd_enabled_ = 0;
};

} // namespace plant
