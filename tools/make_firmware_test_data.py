#!/usr/bin/env python3
"""Writes the firmware packages of the firmware-update tests into tests/data/firmware.

An image's last 64-byte chunk carries its hardware signature: byte 32 is not 0xFF and bytes
40-43 hold the mark ("HwQ1"); an unsigned image has 0xFF at byte 32. The hostile packages
hold unsafe names, an entry above the 16 MiB cap and a bomb whose stated size is small.

Run from the top of the checkout: python3 tools/make_firmware_test_data.py
"""
import os
import struct
import zipfile

OUT = os.path.join("tests", "data", "firmware")
FIXED = (2020, 1, 1, 0, 0, 0)


def image(signature, size=256, seed=1):
    body = bytearray((i * 7 + seed) & 0xFF for i in range(size))
    # The device reads the image in 64-byte pieces into one buffer: a short last piece
    # leaves the rest of the buffer holding the piece before it.
    last = (size - 1) // 64 * 64
    tail = size - last

    def at(p):
        return last + p if p < tail else last - 64 + p

    if signature is None:
        body[at(32)] = 0xFF
    else:
        body[at(32)] = 0x00
        for i, c in enumerate(signature.encode()):
            body[at(40 + i)] = c
    return bytes(body)


def write(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(OUT, name), "w", method) as z:
        for entry, data in entries:
            info = zipfile.ZipInfo(entry, FIXED)
            info.compress_type = method
            z.writestr(info, data)


def patch_sizes(name, stated):
    """Makes every header of a one-entry zip state `stated` as the uncompressed size."""
    path = os.path.join(OUT, name)
    data = bytearray(open(path, "rb").read())
    local = data.find(b"PK\x03\x04")
    struct.pack_into("<I", data, local + 22, stated)
    central = data.find(b"PK\x01\x02")
    struct.pack_into("<I", data, central + 24, stated)
    open(path, "wb").write(bytes(data))


def main():
    os.makedirs(OUT, exist_ok=True)
    write("plim_block.zip", [("readme.txt", b"Images per hardware revision.\n"),
                             ("KLDQ0.bin", image("HwQ0", 256, 1)),
                             ("KLDQ1.bin", image("HwQ1", 300, 2))])
    write("tarn.zip", [("readme.txt", b"Tarn images.\n"),
                       ("TLP1.bin", image("HwP1", 200, 3)),
                       ("TLP0.bin", image("HwP0", 130, 4))])
    write("unsigned.zip", [("PLAIN.bin", image(None, 190, 5))])
    write("empty.zip", [])
    write("dotdot.zip", [("../x.bin", image(None))])
    write("absolute.zip", [("/x.bin", image(None))])
    write("folder.zip", [("sub/x.bin", image(None))])
    write("backslash.zip", [("sub\\x.bin", image(None))])
    write("over_cap.zip", [("BIG.bin", bytes((16 << 20) + 1))])
    write("bomb.zip", [("BOMB.bin", bytes(32 << 20))])
    patch_sizes("bomb.zip", 100)


if __name__ == "__main__":
    main()
