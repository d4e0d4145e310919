#pragma once
// Aspects without stored fields: the panel's calls, and two links kept as edges of the plant
// graph (the input that signals dusk, the plate a module is linked to). The page parts of
// the two links are defined with the links page; the calls have no rows.
#include <boost/serialization/nvp.hpp>

#include "devtypes/aspect_base.hpp"

namespace plant {

// Marks a panel that places calls; no fields, no rows.
class aspect_calls_t : public aspect_plate_base_t {
public:
    using properties_t = properties_none_t;

    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }

    friend bool operator==(const aspect_calls_t&, const aspect_calls_t&) { return true; }
};

// The digital input that signals dusk to the panel: an attachment on the panel's input-event
// pad, edited by the dusk row.
class aspect_dusk_signaled_by_t : public aspect_plate_base_t {
public:
    class properties_t;

    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }

    friend bool operator==(const aspect_dusk_signaled_by_t&, const aspect_dusk_signaled_by_t&) { return true; }
};

// The plate a module is linked to: an attachment of the module to a plate's pad, edited by
// the "Linked to plate:" row.
class aspect_linked_plate_t : public aspect_plate_base_t {
public:
    class properties_t;

    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }

    friend bool operator==(const aspect_linked_plate_t&, const aspect_linked_plate_t&) { return true; }
};

} // namespace plant
