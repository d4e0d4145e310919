#pragma once
// Settings read by the device link and the consoles: the flags of the configuration record
// they ask for, and the device settings, which the configuration record has no field for
// (service accounts and their passwords).
//
// Device settings live in "device-settings.cfg" beside the key file of stored texts in the
// per-user configuration folder: UTF-8 lines "key=value"; blank lines and lines beginning
// with '#' are kept as they are. The file is private to the user (0600) and replaced
// atomically. A key the file does not set has the default the caller gives. Secrets are
// stored in the encrypted form of stored texts (vfs::encrypt_text), never in the clear, and
// are never logged.
#include <string>

namespace cfg {

// The configuration's "legacy_dusko" flag: the plant has old Dusko units.
bool get_legacy_dusko();

// The device settings file.
std::wstring get_device_settings_file();

// The value of `key`, or `default_value` when the file is missing, unreadable or does not
// set the key.
std::wstring get_device_setting(const std::wstring& key, const std::wstring& default_value);
// Sets `key` and writes the file; other lines stay as they were. Throws std::runtime_error
// when the file cannot be written. A key holds letters, digits, '-' and '_'; a value holds
// no line end (std::invalid_argument otherwise).
void set_device_setting(const std::wstring& key, const std::wstring& value);

// A secret setting: stored encrypted, returned in the clear; an empty secret counts as not set.
std::wstring get_device_secret(const std::wstring& key, const std::wstring& default_value);
void set_device_secret(const std::wstring& key, const std::wstring& value);

// The devices' SSH service account: the user name ("console-user", by default "lumozefra";
// an empty value counts as not set) and the port ("console-port"; 22 unless it holds a port
// number from 1 to 65535). Its password is the secret "console-password".
std::wstring get_service_user();
int get_service_port();

// The ports of the IP gateways: their TCP programming port ("gateway-tcp-port", 8002 unless it
// holds a port number from 1 to 65535) and their HTTP service ("gateway-http-port", 80 unless
// set likewise). Tests point them at peers of their own.
int get_gateway_tcp_port();
int get_gateway_http_port();

} // namespace cfg
