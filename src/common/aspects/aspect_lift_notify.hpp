#pragma once
// The lift-control and door-open notification aspects. Their page parts are defined with the
// lift/notification page.
#include <cstdint>

#include <boost/serialization/nvp.hpp>

#include "devtypes/aspect_base.hpp"

namespace plant {

// The auxiliary output that follows the door-open command (a lift's twin aux; 0: none).
class aspect_liftctrl_t : public aspect_plate_base_t {
public:
    class properties_t;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::make_nvp("aux_", aux_);
    }

    friend bool operator==(const aspect_liftctrl_t& a, const aspect_liftctrl_t& b) { return a.aux_ == b.aux_; }

    std::int32_t aux_ = 0;
};

// Whether the panel reports the opening of the door input (0: no).
class aspect_dooropen_notify_t : public aspect_plate_base_t {
public:
    class properties_t;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::make_nvp("notify_", notify_);
    }

    friend bool operator==(const aspect_dooropen_notify_t& a, const aspect_dooropen_notify_t& b)
    {
        return a.notify_ == b.notify_;
    }

    std::uint32_t notify_ = 0;
};

} // namespace plant
