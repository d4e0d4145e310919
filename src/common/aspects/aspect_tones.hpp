#pragma once
// The feedback-tone aspects of the modular panels. Each stores one word, "tunes_", whose set
// bits switch tones off; the page parts (plate_tones_properties_t over the panel's offered
// rows) are defined with the tones page.
#include <cstdint>

#include <boost/serialization/nvp.hpp>

#include "devtypes/aspect_base.hpp"

namespace plant {

// The stored word of a tone aspect.
struct tunes_field_t {
    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::make_nvp("tunes_", tunes_);
    }

    friend bool operator==(const tunes_field_t& a, const tunes_field_t& b) { return a.tunes_ == b.tunes_; }

    std::uint32_t tunes_ = 0;
};

// The tones of the modular Tarn panels.
class aspect_plate_tones_t : public aspect_plate_base_t, public tunes_field_t {
public:
    class properties_t;
};

// The tones of the audio-only Tarn panel.
class aspect_plate_tones_lite_t : public aspect_plate_base_t, public tunes_field_t {
public:
    class properties_t;
};

// The tones of the modular Zefra panels, with a second word that is neither stored nor
// compared but travels with every copy of the node.
class aspect_plate_modular_zefra_tones_t : public aspect_plate_base_t, public tunes_field_t {
public:
    class properties_t;

    std::uint32_t tunes_extra_ = 63;
};

} // namespace plant
