#pragma once
// Fixed-size sets of enumeration values, and the check every stored record makes of
// its class version.
//
// bitset_t<E, W> holds the values 0 .. 32*W-1 of the enumeration E in W unsigned
// 32-bit words: value n lives in word n / 32 at bit n % 32. The category mask of the
// plant graph is bitset_t<plant::category_t, 3>; a device type's family set is a
// one-word instance.
//
// Stored form: one class record (class version 0) with the single item "bits_", which
// holds "count" (the number of words) followed by one "item" per word, word 0 first.
// A stored word count different from W refuses the load.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/tracking.hpp>

#include "base/assert.hpp"

namespace stdext {

// A stored record carries a class version newer than the one this program writes.
// Boost does not refuse such records itself, so every serialize function checks.
class archive_version_error_t : public std::runtime_error {
public:
    archive_version_error_t(const std::string& class_name, unsigned stored, unsigned current)
        : std::runtime_error("the stored record of " + class_name + " has class version " +
                             std::to_string(stored) + ", newer than the supported version " +
                             std::to_string(current)),
          stored_(stored), current_(current)
    {
    }
    unsigned stored_version() const noexcept { return stored_; }
    unsigned current_version() const noexcept { return current_; }

private:
    unsigned stored_;
    unsigned current_;
};

// Throws archive_version_error_t when `stored` is above `current`.
inline void check_class_version(const char* class_name, unsigned stored, unsigned current)
{
    if (stored > current)
        throw archive_version_error_t(class_name, stored, current);
}

namespace detail {

// The "bits_" item of a bit set: the word count, then the words. Written without class
// information, like a built-in array.
struct bitset_words_t {
    std::uint32_t* words_;
    std::size_t count_;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        boost::serialization::collection_size_type count(count_);
        ar & boost::serialization::make_nvp("count", count);
        if (static_cast<std::size_t>(count) != count_)
            throw boost::archive::archive_exception(boost::archive::archive_exception::array_size_too_short);
        for (std::size_t i = 0; i < count_; ++i)
            ar & boost::serialization::make_nvp("item", words_[i]);
    }
};

} // namespace detail

template <class E, int W>
class bitset_t {
    static_assert(W > 0, "a bit set has at least one word");

public:
    static constexpr unsigned word_count = static_cast<unsigned>(W);
    static constexpr unsigned bit_count = 32u * static_cast<unsigned>(W);

    bitset_t() = default;
    // The set {value}.
    explicit bitset_t(E value) { set(value); }

    // Adds n; returns the set so that masks can be written as one chain of set calls.
    bitset_t& set(unsigned n)
    {
        LZ_ASSERT(n < bit_count);
        bits_[n / 32] |= std::uint32_t(1) << (n % 32);
        return *this;
    }
    // Removes n (nothing for a value outside the set's range).
    bitset_t& clear(unsigned n)
    {
        if (n < bit_count)
            bits_[n / 32] &= ~(std::uint32_t(1) << (n % 32));
        return *this;
    }
    bitset_t& reset(unsigned n) { return clear(n); }
    bitset_t& reset_all()
    {
        for (auto& w : bits_)
            w = 0;
        return *this;
    }

    // False for every value outside the set's range.
    bool test(unsigned n) const { return n < bit_count && (bits_[n / 32] >> (n % 32)) & 1u; }

    // The lowest value in the set; bit_count when the set is empty.
    unsigned first() const
    {
        for (unsigned w = 0; w < word_count; ++w) {
            if (bits_[w] != 0)
                return w * 32 + static_cast<unsigned>(__builtin_ctz(bits_[w]));
        }
        return bit_count;
    }
    // 0 for the empty set, else first().
    unsigned lowest_or_zero() const { return empty() ? 0u : first(); }

    bool empty() const
    {
        for (auto w : bits_)
            if (w != 0)
                return false;
        return true;
    }
    bool any() const { return !empty(); }

    bitset_t& operator&=(const bitset_t& other)
    {
        for (unsigned w = 0; w < word_count; ++w)
            bits_[w] &= other.bits_[w];
        return *this;
    }
    bitset_t& operator|=(const bitset_t& other)
    {
        for (unsigned w = 0; w < word_count; ++w)
            bits_[w] |= other.bits_[w];
        return *this;
    }
    friend bitset_t operator&(bitset_t a, const bitset_t& b) { return a &= b; }
    friend bitset_t operator|(bitset_t a, const bitset_t& b) { return a |= b; }
    friend bool operator==(const bitset_t& a, const bitset_t& b)
    {
        for (unsigned w = 0; w < word_count; ++w)
            if (a.bits_[w] != b.bits_[w])
                return false;
        return true;
    }
    friend bool operator!=(const bitset_t& a, const bitset_t& b) { return !(a == b); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version)
    {
        check_class_version("bitset_t", version, 0);
        detail::bitset_words_t words{bits_, word_count};
        ar & boost::serialization::make_nvp("bits_", words);
    }

    // The words, word 0 holding the values 0 to 31. Public so that masks can be built by
    // ORing into the words directly.
    std::uint32_t bits_[W] = {};
};

} // namespace stdext

BOOST_CLASS_IMPLEMENTATION(stdext::detail::bitset_words_t, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(stdext::detail::bitset_words_t, boost::serialization::track_never)
