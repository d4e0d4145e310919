#include "command_help.hpp"

#include <algorithm>
#include <array>

namespace emu {

namespace {

using mode_e = command_help_t::mode_e;
constexpr mode_e device = mode_e::device;

// In the order --help lists them: the link and its faults, the gateway, the Plim bus, the
// Tarn bus, the Ossel gateway, the serial-line modules, firmware and customisation.
constexpr std::array commands{
    // The device at the end of the link (emulator_core.hpp).
    command_help_t{device, "id", "<n>", "the identifier answered to an identification request"},
    command_help_t{device, "welcome", "<n> | off", "the gateway welcome [00 07 n] sent on every new TCP connection (an Ossel: its identifier, \"id\")"},
    command_help_t{device, "announce", "", "sends [00 07 identifier] on every open link now", true},
    command_help_t{device, "service-pin", "<kind> <code> [family <n>]",
                   "sends a service pin now (kind 0 keypad, 1 IR, 2 RFID or identifier: hex digits as the device sends them, no 0x); a link collecting identifiers also gets the Plim announcement (family: the device's product code)", true},
    command_help_t{device, "service-version", "<text> | off",
                   "the firmware version the device at the end of the link answers to the service request 05 (\"Firmware version\" of a Tarn device or a block)"},
    command_help_t{device, "silent", "[on|off]", "answers nothing (no welcome either)"},
    command_help_t{device, "garbage", "[on|off]", "sends noise before every frame (every real frame stays whole)"},
    command_help_t{device, "bad-checksum", "[on|off]", "every frame sent carries a wrong checksum"},
    command_help_t{device, "delay", "<ms>", "replies leave that long after their request (at most 60000)"},
    command_help_t{device, "cut", "<n> | 0 | off", "cuts the link once n more frames were answered; 0 cuts every open link now (0 on input only)"},
    command_help_t{device, "seed", "<n>", "seeds the noise of \"garbage\""},
    command_help_t{device, "record", "<file> | off", "writes the exchange to the file as a replay script"},
    command_help_t{device, "send", "<hex> [<hex>...]", "sends these payloads (selector byte first) on every open link now", true},
    command_help_t{device, "rule", "<prefix> [times <n>] [delay <ms>] -> <reply>... | -",
                   "answers a payload beginning with the prefix (hex, ?? any byte) with the replies; - swallows it"},
    command_help_t{device, "rules", "clear", "drops every rule"},
    command_help_t{device, "detect-devices", "<device>... | off",
                   "the devices answering a device search: plim:<hex id>[:<last byte>], tarn:<hex id>, badge:<12 hex>, badge24:<6 hex>"},
    command_help_t{device, "bus-node", "<hex id> <address> [values <hex>] [quiet-address] [quiet-reads]",
                   "a Plim device behind the block answering its address query and setting reads"},
    command_help_t{device, "bus-nodes", "clear", "no bus nodes"},
    command_help_t{device, "clear-password", "[on|off]", "takes the clear-password frames and checks their unlock code"},
    command_help_t{device, "normal", "", "clears every fault (silent, garbage, bad checksum, delay, cut, silent-after, ...)"},
    command_help_t{device, "baud", "<n> | off", "paces the wire at n bit/s (50 to 4000000), 10 bits a byte"},
    command_help_t{device, "stats", "", "answers \"ok received <n> sent <n> connections <n> ...\": frames, bytes, what the devices took and the host's turnarounds", true},
    // The gateway side of a programming session (gateway.hpp).
    command_help_t{device, "gateway", "[on|off]", "answers address assignment, device programming frames and the Tarn bus as a gateway"},
    command_help_t{device, "silent-after", "<n> | off", "answers n more device programming frames, then falls silent"},
    command_help_t{device, "record-values", "<file> | off", "writes every value the devices take to the file"},
    command_help_t{device, "user", "<key> <group> <name> [<rfid hex>]", "appends a user to the devices' user list"},
    command_help_t{device, "users", "clear", "empties the user list"},
    command_help_t{device, "users-per-part", "<n>", "user records in one part of the list (1 to 64; 3 at start)"},
    command_help_t{device, "users-silent-after", "<n> | off", "sends n more user records, then leaves the user list requests unanswered"},
    command_help_t{device, "device-silent", "<address> | off", "the device at that bus address answers nothing"},
    command_help_t{device, "factory-default", "on | silent | off", "six-byte device frames are factory-default commands: recorded, command 19 answered when on"},
    // The Plim bus behind the gateway.
    command_help_t{device, "plim-door-time", "<n>", "the door-open time the Plim panels' read-back answers (2 at start)"},
    command_help_t{device, "plim-record", "<n> <m>", "appends the record {n (32 bits), m (16 bits)} to the panels' read-back list"},
    command_help_t{device, "plim-records", "clear", "empties that list"},
    command_help_t{device, "plim-panel", "<address> plim|vrel|pool | off", "a pool device at that bus address recording every packet (Plim or Vrel panel, modular panel, CAN module)"},
    command_help_t{device, "plim-refuse", "<id>... | clear", "items the pool devices refuse ({1, 2, id}; 45 on a Vrel panel)"},
    command_help_t{device, "plim-packet-limit", "<n> | off [<address>]", "the most item bytes one pool packet may carry (every device, or the one at the address)"},
    command_help_t{device, "plim-identifier", "<address> <identifier>", "the identifier the pool device at that address answers the layer-3 query for"},
    command_help_t{device, "plim-password", "accept | refuse", "whether the devices take the plant password"},
    command_help_t{device, "plim-block", "<address> | off | legacy <hex>|off | lift-control on|off | silent on|off | ring <n> | conversation <n> | door <n> | aux1 <mode> <time> | aux2 <mode> <time> | stats",
                   "a Plim block at that bus address behind the gateway: its programming and read-back"},
    command_help_t{device, "tl08", "on|off | address <n> | identify <code>|silent | identity <text> | silent-after <n>|off | erase | load <file> | save <file> | stats",
                   "the Plim block at the end of the link with its backup memory (layer-3 route)"},
    command_help_t{device, "plim-tunnel", "<identifier> | off | stats", "a Plim block relaying the gateway's Tarn bus behind that identifier"},
    command_help_t{device, "io-module", "<address> [version <text>|none|refuse] [description <text>] [time <n>] [select-content <relay>] | off",
                   "a Plim-bus I/O module (TSN08, Gresk3) answering its version request and read-back"},
    command_help_t{device, "io-module-event", "<address> <relay> <kind> <value> <range>", "an event of that relay's stored list"},
    // The Tarn bus behind the gateway.
    command_help_t{device, "tarn-device", "any | none | <identifier>", "the Tarn bus device that answers a selection"},
    command_help_t{device, "tarn-silent-after", "<n> | off", "the Tarn bus device answers n more selections, then none"},
    command_help_t{device, "tarn-status", "<n>", "the status byte of its answer to the selection"},
    command_help_t{device, "tarn-refuse", "<n>", "refuses the next n sound chunks"},
    command_help_t{device, "tarn-password-fail", "[on|off]", "acknowledgements report a failed password check"},
    command_help_t{device, "tarn-block", "<identifier> <address> | off", "a Tarn block on the Tarn bus announcing its panels"},
    command_help_t{device, "tarn-block-mask", "<n>", "the block's plates mask: bit i, panel position i in use"},
    command_help_t{device, "tarn-block-plate", "<position> <identifier>", "the panel identifier announced at position 0 to 2"},
    command_help_t{device, "tarn-block-reply", "<byte>", "the first byte of its panel announcements (0x67 at start)"},
    command_help_t{device, "tarn-block-repeat", "<n>", "each announcement goes n times (1 to 5)"},
    command_help_t{device, "tarn-receiver", "<identifier> <address> [short | switchboard] | off",
                   "a receiver (indoor unit, switchboard, distributor) on the Tarn bus"},
    command_help_t{device, "tarn-receiver-fault", "<identifier> none | swap | silent | bad-start | word <index> <value>",
                   "how that receiver answers a call-record request"},
    // The Ossel gateway.
    command_help_t{device, "ossel", "on | off", "plays the Ossel gateway (answers the address question 27 80 00)"},
    command_help_t{device, "ossel-address", "<a.b.c.d>", "the IPv4 address the question reports (127.0.0.1)"},
    command_help_t{device, "ossel-reply", "address | silent | code <n> | byte <n>", "the answer to the question"},
    command_help_t{device, "ossel-reject", "<id>... | clear", "parameters answered with an id-1 rejection"},
    command_help_t{device, "ossel-reject-setting", "<code>... | clear", "setting codes answered with an id-45 rejection"},
    // A modular panel's module on the serial line (module_version.hpp).
    command_help_t{device, "module-version", "<text>... | off", "the texts answered to the firmware-version request 02 01 05"},
    command_help_t{device, "module-version-fault", "none | silent | short | not-6 | hold", "a fault of that answer"},
    command_help_t{device, "module-version-release", "", "sends the answers held by \"hold\" now", true},
    // The firmware update (firmware_commands.hpp).
    command_help_t{device, "firmware-target", "[serial] [hw <id>] [rev <n>] | plim <identifier> [address <n>] [module <code>] [hw <id>] [rev <n>] | autotest [module <code>] [hw <id>] [rev <n>] | off",
                   "a device taking a firmware image"},
    command_help_t{device, "firmware-fault", "none | silent | refuse-start | silent-end | refuse-end | block-code <n> | end-code <n> | refuse-blocks <n> | silent-blocks <n>",
                   "a fault of the firmware target"},
    command_help_t{device, "firmware-stats", "", "answers \"ok image <bytes> good <0|1> blocks <n> restarts <n> versions <n>\"", true},
    // The panel customisation (customisation_commands.hpp).
    command_help_t{device, "graphics-module", "plim <identifier> [address <n>] [module <code>]... [pozz-zefra] | autotest [module <code>]... [pozz-zefra] | serial | off",
                   "plug-in modules taking fonts, images and audio files"},
    command_help_t{device, "graphics-fault", "<fault> [<n>] [module <code>]", "a fault of the modules (none, silent, refuse-start, max-size <n>, ...)"},
    command_help_t{device, "graphics-stats", "[module <code>]", "answers \"ok files <n> commands <n> ...\" and the last file's figures", true},
    command_help_t{device, "graphics-file", "<index> [module <code>]", "answers \"ok <hex bytes>\": that file's data (0 the first)", true},
    command_help_t{device, "video-sensor", "<name> | off", "a video panel naming its sensor"},
    command_help_t{device, "pool-device", "bare | self-test | application | off", "a panel taking program-pool items and keeping a memory"},
    command_help_t{device, "pool-memory", "<address> <hex bytes>", "stores bytes in the pool panel's memory beforehand"},
    command_help_t{device, "pool-stats", "", "answers \"ok items <n> frames <n>\"", true},
    command_help_t{device, "pool-item", "<index>", "answers \"ok <hex>\": that item as it came (0 the first)", true},
    // The other emulators.
    command_help_t{mode_e::isp, "stats", "", "answers \"ok flash <bytes> went <0|1>\"", true},
    command_help_t{mode_e::corvane, "stats", "", "answers \"ok commands <count> bytes <count>\"", true},
    command_help_t{mode_e::corvane, "refuse", "<n>", "refuses the next n blocks", true},
};

constexpr std::array options{
    option_help_t{"--pty", "", "a bus device (or a block) behind a pseudo-terminal; prints the slave's path"},
    option_help_t{"--tcp", "<port>", "a gateway listening on TCP (0: any free port); prints the port"},
    option_help_t{"--tcp-address", "<a.b.c.d>", "the local IPv4 address --tcp listens on (127.0.0.1 at start)"},
    option_help_t{"--isp", "stm32 | lpc", "a chip maker's boot loader on a pseudo-terminal"},
    option_help_t{"--corvane", "", "a Corvane panel's programming port on a pseudo-terminal"},
    option_help_t{"--commands", "<file>", "runs the file's command lines (blank lines and # comments skipped) before standard input; may be given again"},
    option_help_t{"--<command>", "[value]...", "a command as an option (\"--delay 200\" is \"delay 200\"); not for the input-only ones"},
    option_help_t{"--help", "", "prints this text"},
};

std::string_view mode_title(mode_e mode)
{
    switch (mode) {
    case mode_e::device:
        return "commands (--pty, --tcp), one a line on standard input, each answered \"ok\" or \"error: <text>\"\n"
               "(* input only: not as an option):";
    case mode_e::isp:
        return "commands of --isp:";
    case mode_e::corvane:
        return "commands of --corvane:";
    }
    return {};
}

} // namespace

std::span<const command_help_t> command_table()
{
    return commands;
}

std::span<const option_help_t> option_table()
{
    return options;
}

const command_help_t* find_device_command(std::string_view name)
{
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const command_help_t& command) {
        return command.mode == mode_e::device && command.name == name;
    });
    return found == commands.end() ? nullptr : &*found;
}

std::string help_text()
{
    std::string text = "usage: device_emulator (--pty | --tcp <port> [--tcp-address <a.b.c.d>]) [--commands <file>]... [--<command> [value]...]...\n"
                       "       device_emulator --isp stm32|lpc [--commands <file>]\n"
                       "       device_emulator --corvane [--commands <file>]\n"
                       "The first line written is the pseudo-terminal's path or the TCP port. The program ends at the\n"
                       "end of its input, on SIGTERM or on SIGINT. Numbers are decimal or 0x-prefixed hexadecimal.\n"
                       "See tools/device_emulator/README.md.\n\noptions:\n";
    const auto line = [&text](std::string_view mark, std::string_view name, std::string_view arguments,
                              std::string_view summary) {
        text += "  ";
        text += mark;
        text += name;
        if (!arguments.empty()) {
            text += ' ';
            text += arguments;
        }
        text += "  -- ";
        text += summary;
        text += '\n';
    };
    for (const auto& option : options)
        line("", option.name, option.arguments, option.summary);
    for (const mode_e mode : {mode_e::device, mode_e::isp, mode_e::corvane}) {
        text += '\n';
        text += mode_title(mode);
        text += '\n';
        for (const auto& command : commands)
            if (command.mode == mode)
                line(command.input_only && mode == mode_e::device ? "*" : " ", command.name, command.arguments,
                     command.summary);
    }
    return text;
}

} // namespace emu
