#pragma once
// The type keys of the user blocks, for the layers that need the keys without the wizards.
namespace doc::typeinfo {
inline constexpr wchar_t block_plim[] = L"block_plim";
inline constexpr wchar_t block_ip[] = L"block-ip";
inline constexpr wchar_t sub_ip[] = L"sub-ip";
inline constexpr wchar_t user_ip[] = L"user-ip";
} // namespace doc::typeinfo
