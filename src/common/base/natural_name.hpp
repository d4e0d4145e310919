#pragma once
// Ordering of names that carry numbers ("Panel 2" before "Panel 10").
#include <string>

// True when `a` sorts before `b`. When both names have their first digit at the same
// position and the texts before it are equal, the numbers there compare by value (leading
// zeros do not count, any length) and equal numbers go on with the rest of the names the
// same way; otherwise the names are in plain text order. Names that are equal this way
// ("a01", "a1") are put in plain text order, so the order is strict and total.
bool natural_name_less(const std::wstring& a, const std::wstring& b);
