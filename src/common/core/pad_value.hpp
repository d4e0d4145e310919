#pragma once
// A pad that stores a value (category generic_data_e for the device signature).
//
// The stored record is "pad_t" followed by "value_". The serialize body is in
// core/pad_value_serialize.hpp; nodes_serialize.cpp instantiates it for the device
// signature, a layer that adds another value type instantiates it for that type.
#include <cstdint>
#include <utility>

#include "core/nodes.hpp"
#include "core/signature.hpp"

namespace plant {

template <class T>
class pad_value_t : public pad_t {
public:
    pad_value_t() : pad_t(generic_data_e, 1) {}
    explicit pad_value_t(T value, category_t category = generic_data_e, std::uint32_t degree = 1)
        : pad_t(category, degree), value_(std::move(value))
    {
    }

    vertex_data_t* clone() const override
    {
        auto* copy = new pad_value_t(value_, category_, degree_);
        return copy;
    }

    const T& get_value() const { return value_; }
    // Puts the value in; returns the previous one.
    T set_value(T value)
    {
        std::swap(value_, value);
        return value;
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    T value_{};
};

// The pad that keeps a device's programming signature.
using pad_value_signature_t = pad_value_t<net::details::signature_t>;

} // namespace plant
