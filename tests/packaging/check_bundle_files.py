#!/usr/bin/env python3
"""Checks the files of the macOS bundle that can be checked without a Mac: the
configured Info.plist, the committed .icns icon and the entitlements the release script
signs QtWebEngineProcess with.

Usage: check_bundle_files.py INFO_PLIST ICNS ENTITLEMENTS VERSION MINIMUM_MACOS
"""
import plistlib
import struct
import sys


def check_info_plist(path, version, minimum):
    with open(path, "rb") as f:
        info = plistlib.load(f)
    expected = {
        "CFBundleIdentifier": "com.orvex-software.CustomizationTool",
        "CFBundleName": "Orvex Customization Tool",
        "CFBundleDisplayName": "Orvex Customization Tool",
        "CFBundleExecutable": "OrvexCustomizationTool",
        "CFBundleIconFile": "OrvexCustomizationTool.icns",
        "CFBundlePackageType": "APPL",
        "CFBundleShortVersionString": version,
        "CFBundleVersion": version,
        "LSMinimumSystemVersion": minimum,
        "NSHighResolutionCapable": True,
        "NSSupportsAutomaticGraphicsSwitching": True,
        # The tool draws its own light design; the dark appearance would not meet it.
        "NSRequiresAquaSystemAppearance": True,
    }
    errors = [f"{key} is {info.get(key)!r}, expected {value!r}"
              for key, value in expected.items() if info.get(key) != value]
    # Nothing may be left for CMake to fill in.
    errors += [f"{key} still holds a variable: {value!r}" for key, value in info.items()
               if isinstance(value, str) and ("@" in value or "${" in value)]
    return errors


def check_entitlements(path):
    """The web engine's helper under the hardened runtime needs exactly this exception;
    a key with the value false is left out, as Apple asks."""
    with open(path, "rb") as f:
        entitlements = plistlib.load(f)
    expected = {"com.apple.security.cs.disable-executable-page-protection": True}
    if entitlements != expected:
        return [f"{path} holds {entitlements!r}, expected {expected!r}"]
    return []


# Entry types and their pixel sizes: 16, 32, 128, 256 and 512 at 1x, and the same at 2x.
ICNS_SIZES = {"icp4": 16, "icp5": 32, "ic07": 128, "ic08": 256, "ic09": 512,
              "ic11": 32, "ic12": 64, "ic13": 256, "ic14": 512, "ic10": 1024}


def check_icns(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"icns" or struct.unpack(">I", data[4:8])[0] != len(data):
        return [f"{path} is no icns container of its own length"]
    errors, seen, offset = [], {}, 8
    while offset < len(data):
        if offset + 8 > len(data):
            return errors + [f"truncated entry header at {offset}"]
        kind = data[offset:offset + 4].decode("latin-1")
        length = struct.unpack(">I", data[offset + 4:offset + 8])[0]
        if length < 8 or offset + length > len(data):
            return errors + [f"entry {kind} of length {length} at {offset} leaves the file"]
        png = data[offset + 8:offset + length]
        if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
            errors.append(f"entry {kind} is no PNG")
        else:
            seen[kind] = struct.unpack(">II", png[16:24])
        offset += length
    for kind, size in ICNS_SIZES.items():
        if seen.get(kind) != (size, size):
            errors.append(f"entry {kind} is {seen.get(kind)}, expected {size}x{size}")
    return errors


def main():
    info_plist, icns, entitlements, version, minimum = sys.argv[1:6]
    errors = check_info_plist(info_plist, version, minimum) + check_icns(icns) + check_entitlements(entitlements)
    for error in errors:
        print(error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
