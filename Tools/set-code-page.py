#!/usr/bin/python3
"""set-code-page.py DLL: marks every resource as code page 1252. windres writes 0 whatever it is told."""
import sys

import pefile

WESTERN_EUROPEAN = 1252

path = sys.argv[1]
with open(path, "rb") as file:
    image = pefile.PE(data=file.read(), fast_load=True)
image.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])

for kind in image.DIRECTORY_ENTRY_RESOURCE.entries:
    for name in kind.directory.entries:
        for language in name.directory.entries:
            language.data.struct.CodePage = WESTERN_EUROPEAN

image.OPTIONAL_HEADER.CheckSum = image.generate_checksum()
image.write(path)
