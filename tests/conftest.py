import importlib.util
import json
import pathlib
import site
import struct
import subprocess
import sys

import pytest

import zandrel_native

REPO = pathlib.Path(__file__).resolve().parent.parent
SHARED = REPO.parent / "shared"
CORPUS = SHARED / "corpus"
VALIDATOR = SHARED / "tools" / "validate_pptx.py"

# Without an installed `zandrel` (a build tree's module on PYTHONPATH), the
# package is taken from the source tree.
if importlib.util.find_spec("zandrel") is None:
    sys.path.append(str(REPO / "python"))


def installation_folder():
    """The site-packages folder the native module was installed into (by
    `pip install .`), or None when it runs from a build tree."""
    folder = pathlib.Path(zandrel_native.__file__).resolve().parent
    installed = {pathlib.Path(p).resolve() for p in [*site.getsitepackages(), site.getusersitepackages()]}
    return folder if folder in installed else None


def corpus_decks(include_derived=True):
    """Real-world decks (not the malformed ones), as pytest parameters."""
    if not CORPUS.is_dir():
        return [pytest.param(None, marks=pytest.mark.skip(reason=f"corpus not found at {CORPUS}"))]
    decks = sorted(p for p in CORPUS.iterdir() if p.suffix in (".pptx", ".pptm", ".potx"))
    if include_derived:
        decks += sorted((CORPUS / "derived").glob("*.pptx"))
    return [pytest.param(p, id=p.name) for p in decks]


def malformed_decks():
    folder = CORPUS / "malformed"
    if not folder.is_dir():
        return [pytest.param(None, marks=pytest.mark.skip(reason=f"corpus not found at {CORPUS}"))]
    return [pytest.param(p, id=p.name) for p in sorted(folder.iterdir())]


def problems(*paths):
    """(file, part) -> first error message, for every invalid part."""
    run = subprocess.run([sys.executable, str(VALIDATOR), "--json", *map(str, paths)],
                         capture_output=True, text=True)
    assert run.returncode in (0, 1), run.stderr
    return {(r["file"], r["part"]): r["errors"][0]["message"] for r in json.loads(run.stdout)["invalid"]}


def assert_adds_no_problem(deck, outputs):
    found = problems(deck, *outputs)
    before = {part: message for (file, part), message in found.items() if file == str(deck)}
    for output in outputs:
        after = {part: message for (file, part), message in found.items() if file == str(output)}
        for part, message in after.items():
            # a new part may only repeat a problem of the part it was copied from
            known = before.get(part, message if message in before.values() else None)
            assert message == known, f"{output.name}: {part}: {message}"


def raw_entry(path, info):
    """Local header fields that a raw copy keeps, and the compressed bytes."""
    with open(path, "rb") as handle:
        handle.seek(info.header_offset)
        header = handle.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        handle.seek(info.header_offset + 30 + name_length + extra_length)
        return header[4:26], handle.read(info.compress_size)
