#!/usr/bin/python3
"""check-dll.py DLL: checks that the built file is what Windows and the Tarnwick runtime expect."""
import functools
import hashlib
import re
import sys
from pathlib import Path

import pefile

ROOT = Path(__file__).resolve().parents[2]
RT_STRING, RT_RCDATA = 6, 10

IMPORTS = {"kernel32.dll", "user32.dll", "msvcrt.dll", "d3dx9_35.dll"}

# Where Wine keeps its own 32-bit DLLs. They stand in for Windows': every function that Brumelo.dll imports must be in
# the export table of the DLL that it names, since Windows refuses to load a library otherwise. (Wine loads it all the
# same, and only a call of the missing function fails.)
WINE_DLL_FOLDERS = ("/usr/lib/i386-linux-gnu/wine/i386-windows", "/usr/lib/wine/i386-windows")

# The exports that the command table does not name.
ENTRY_POINTS = {
    "?Constructor@@YAXXZ", "?Destructor@@YAXXZ", "?PreDestructor@@YAXXZ", "?ReceiveCoreDataPtr@@YAXPAX@Z",
    "?GetAssociatedDLLs@@YAHXZ", "?GetNumDependencies@@YAHXZ", "?GetDependencyID@@YAPBDH@Z",
    "?ReceiveDependenciesHinstance@@YAXPADPAUHINSTANCE__@@@Z", "?D3DDeviceLost@@YAXXZ", "?D3DDeviceNotReset@@YAXXZ",
    "?VXSetTime@@YAXM@Z",
}

# Compiled scripts depend on the command table, so not a byte of it may change.
STRING_BLOCK_SHA256 = {
    1: "0455fbff0c8a78341796b54d8f056683a1cb2233ff54fb392b93e7f25c745c82",
    2: "288eb88826777cb2f6e41e6d3386de404250c4fa8426748e6b1788dc1264ad58",
}

EMBEDDED_FILES = {
    107: "Shaders/gamma.fx", 108: "Shaders/orvel_clouds_and_lightning.fx", 109: "Shaders/orvel_lightning.fx",
    110: "Shaders/orvel_rain.fx", 111: "Shaders/orvel_sky.fx", 112: "Shaders/atmospherics.fx",
    114: "Textures/RainStrip.jpg", 115: "Shaders/orvel_clouds_2d.fx",
}

failures = []


def expect(what, found, wanted):
    if isinstance(wanted, set) and found != wanted:
        failures.append(f"{what}: missing {sorted(wanted - found)}, unexpected {sorted(found - wanted)}")
    elif found != wanted:
        failures.append(f"{what}: {found}, not {wanted}")


def digest(data):
    return hashlib.sha256(data).hexdigest()


def read_resources(image):
    """The bytes of each resource, by type and number."""
    resources = {}
    for kind in image.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                leaf = language.data.struct
                expect(f"language and code page of resource {name.id}", (language.id, leaf.CodePage), (2057, 1252))
                resources[kind.id, name.id] = image.get_data(leaf.OffsetToData, leaf.Size)
    return resources


@functools.cache
def wine_exports(dll):
    """The names that Wine's DLL exports, each with the "DLL.name" that it forwards to, or None. None without the DLL."""
    folder = next((Path(folder) for folder in WINE_DLL_FOLDERS if (Path(folder) / dll).exists()), None)
    if folder is None:
        return None
    module = pefile.PE(folder / dll, fast_load=True)
    module.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
    symbols = module.DIRECTORY_ENTRY_EXPORT.symbols if hasattr(module, "DIRECTORY_ENTRY_EXPORT") else []
    return {symbol.name.decode(): symbol.forwarder and symbol.forwarder.decode() for symbol in symbols if symbol.name}


def missing_import(dll, function):
    """Why Windows would not find the function in that DLL, or None."""
    exports = wine_exports(dll)
    if exports is None:
        return f"Wine's {dll} is not in {' or '.join(WINE_DLL_FOLDERS)}; Tools/install-packages.sh installs Wine"
    if function not in exports:
        return f"{dll} does not export {function}"
    if exports[function]:
        target, name = exports[function].split(".", 1)
        return missing_import(target.lower() + ".dll", name)
    return None


def check_imports(image):
    for entry in image.DIRECTORY_ENTRY_IMPORT:
        dll = entry.dll.decode().lower()
        for function in (symbol.name.decode() for symbol in entry.imports if symbol.name):
            if reason := missing_import(dll, function):
                failures.append(f"imports {function} from {dll}, which Windows would refuse: {reason}")


def public_classes():
    headers = (path for folder in ("Base", "Graph", "Math", "Geometry", "Sky", "Clouds")
               for path in (ROOT / folder).rglob("*.h"))
    return {name for path in headers for name in re.findall(r"^(?:class|struct) ORVEL_API (\w+)", path.read_text(), re.M)}


image = pefile.PE(sys.argv[1], max_symbol_exports=1 << 16)
expect("machine", image.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"])
expect("is a DLL", image.is_dll(), True)
expect("imports", {entry.dll.decode().lower() for entry in image.DIRECTORY_ENTRY_IMPORT}, IMPORTS)
check_imports(image)

resources = read_resources(image)
wanted = {(RT_STRING, number): sha for number, sha in STRING_BLOCK_SHA256.items()}
wanted |= {(RT_RCDATA, number): digest((ROOT / "Media" / file).read_bytes()) for number, file in EMBEDDED_FILES.items()}
expect("resources", {(key, digest(data)) for key, data in resources.items()}, set(wanted.items()))

table = b"".join(data for (kind, _), data in resources.items() if kind == RT_STRING).decode()
exports = [symbol.name.decode() for symbol in image.DIRECTORY_ENTRY_EXPORT.symbols]
expect("decorated exports", {name for name in exports if name.startswith("?")},
       ENTRY_POINTS | set(re.findall(r"\?[^%]+", table)))

classes, mangled = public_classes(), " ".join(exports)
expect("exported classes", {name for name in classes if f"{len(name)}{name}" in mangled}, classes)

if failures:
    sys.exit("\n".join(f"{sys.argv[1]}: {failure}" for failure in failures))
imported = sum(len(entry.imports) for entry in image.DIRECTORY_ENTRY_IMPORT)
print(f"{sys.argv[1]}: {len(exports)} exports, {len(classes)} classes, {len(resources)} resources and {imported} "
      "imports are in order")
