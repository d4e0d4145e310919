#pragma once
// The registry keys of the I/O device types that have wizards of their own.

namespace doc::typeinfo {
inline constexpr wchar_t codeinput[] = L"codeinput";
inline constexpr wchar_t rfidinput[] = L"rfid-input";
inline constexpr wchar_t plimgresk3[] = L"plimgresk3";
inline constexpr wchar_t module_jw16e[] = L"module-ojw16e";
inline constexpr wchar_t module_tsn08[] = L"module-tsn08";
inline constexpr wchar_t gsm_relayevent[] = L"gsm_relayevent";
} // namespace doc::typeinfo
