"""Packages whose parts inflate to gigabytes. Parts the library parses are refused past a fixed size;
everything else is hashed as a stream or copied as stored, so every call stays in bounded memory,
measured in a child process. Large parts also inflate exactly as zlib wrote them."""

import hashlib
import json
import random
import subprocess
import sys
import zlib

import pytest

import zandrel_native as zn
from fixtures import deck_parts, deflated_entry, slide_xml, text_box, write_raw_zip

MIB = 1 << 20
HELD_LIMIT = 512 * MIB
# four times the limit: inflating and hashing 10 GB would take a minute for each call
BOMB_SIZE = 2048 * MIB
PEAK_LIMIT_KIB = 1 << 20  # 1 GiB


def zeros_deflate(size):
    """A raw Deflate stream of `size` zero bytes (whole MiB), about size / 1000 bytes long: zlib's
    output for each flushed MiB after the first is the same, so it is made once and repeated."""
    zeros = bytes(MIB)
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    first = compressor.compress(zeros) + compressor.flush(zlib.Z_SYNC_FLUSH)
    repeated = compressor.compress(zeros) + compressor.flush(zlib.Z_SYNC_FLUSH)
    assert compressor.compress(zeros) + compressor.flush(zlib.Z_SYNC_FLUSH) == repeated
    return first + repeated * (size // MIB - 1) + compressor.flush()


def zeros_crc(size):
    zeros = bytes(16 * MIB)
    crc = 0
    for _ in range(size // len(zeros)):
        crc = zlib.crc32(zeros, crc)
    return crc


@pytest.fixture(scope="module")
def bomb_stream():
    return zeros_deflate(BOMB_SIZE)


def deck_with(path, entry):
    """The minimal deck with `entry` (name, data, method, crc, size) last, replacing its namesake."""
    parts = deck_parts([slide_xml(text_box(2, "TextBox 1", "Hello"))])
    entries = [deflated_entry(name, content) for name, content in parts.items() if name != entry[0]]
    return write_raw_zip(path, entries + [entry])


CHILD = """
import json, resource, sys
import zandrel_native as zn
results = []
for function, args in json.loads(sys.argv[1]):
    try:
        results.append(json.loads(getattr(zn, function)(*args)))
    except RuntimeError as error:
        results.append(str(error))
print(json.dumps({"results": results, "peak_kib": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}))
"""


def run_in_child(calls):
    """Each call's JSON result or error text, from a fresh process whose peak memory stays under 1 GiB."""
    done = subprocess.run([sys.executable, "-c", CHILD, json.dumps(calls)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout)
    assert report["peak_kib"] < PEAK_LIMIT_KIB, report
    return report["results"]


def test_honest_slide_bomb_is_refused_where_parsed_and_streamed_elsewhere(tmp_path, bomb_stream):
    name = "ppt/slides/slide1.xml"
    deck = deck_with(tmp_path / "bomb.pptx", (name, bomb_stream, 8, zeros_crc(BOMB_SIZE), BOMB_SIZE))
    assert deck.stat().st_size < 4 * MIB
    refused = f"zip error: entry {name} inflates to more than {HELD_LIMIT} bytes"
    summary, replaced, manifest, copied = run_in_child([
        ("summarize_presentation_json", [str(deck)]),
        ("replace_slide_text_json", [str(deck), str(tmp_path / "out.pptx"), "Hello", "Bye"]),
        ("inspect_package_json", [str(deck)]),
        ("roundtrip_package_json", [str(deck), str(tmp_path / "copy.pptx")]),
    ])
    assert (summary, replaced) == (refused, refused)
    assert not (tmp_path / "out.pptx").exists()
    sizes = {part["name"]: part["size"] for part in manifest["parts"]}
    assert sizes[name] == BOMB_SIZE
    assert copied["parts"] == manifest["parts"]
    assert (tmp_path / "copy.pptx").read_bytes() == deck.read_bytes()


def test_honest_media_bomb_is_copied_as_stored(tmp_path, bomb_stream):
    deck = deck_with(tmp_path / "bomb.pptx", ("ppt/media/bomb.bin", bomb_stream, 8, zeros_crc(BOMB_SIZE), BOMB_SIZE))
    replaced_path, added_path = tmp_path / "replaced.pptx", tmp_path / "added.pptx"
    replaced, added = run_in_child([
        ("replace_slide_text_json", [str(deck), str(replaced_path), "Hello", "Bye"]),
        ("add_blank_slide_json", [str(deck), str(added_path)]),
    ])
    assert replaced["replacements"] == 1
    assert added["slide_part"] == "ppt/slides/slide2.xml"
    for output in (replaced_path, added_path):
        # the bomb's compressed bytes go out untouched
        assert bomb_stream in output.read_bytes()


@pytest.mark.parametrize("name, declared", [
    ("ppt/slides/slide1.xml", 1000),       # inflated whole, into a buffer of the declared size
    ("ppt/slides/slide1.xml", 300 * MIB),  # streamed
    ("ppt/media/lie.bin", 100 * MIB),
])
def test_lying_bomb_is_stopped_at_its_declared_size(tmp_path, bomb_stream, name, declared):
    deck = deck_with(tmp_path / "lie.pptx", (name, bomb_stream, 8, 0, declared))
    out = tmp_path / "out.pptx"
    calls = [("inspect_package_json", [str(deck)])]
    if name.endswith(".xml"):
        calls.append(("replace_slide_text_json", [str(deck), str(out), "Hello", "Bye"]))
        calls.append(("summarize_presentation_json", [str(deck)]))
    assert run_in_child(calls) == [f"io error: size mismatch in entry {name}"] * len(calls)
    if name.endswith(".xml"):
        assert not out.exists()
    else:
        # a part the edit only copies is never inflated: it goes out as stored
        [replaced] = run_in_child([("replace_slide_text_json", [str(deck), str(out), "Hello", "Bye"])])
        assert replaced["replacements"] == 1
        assert bomb_stream in out.read_bytes()


@pytest.fixture(scope="module")
def large_content():
    """66 MiB of text-like bytes with near and far repeats and incompressible stretches."""
    rng = random.Random(7)
    words = [bytes(rng.choices(b"abcdefghij <>/=\"", k=rng.randint(2, 9))) for _ in range(500)]
    text = b" ".join(rng.choices(words, k=200000))
    noise = rng.randbytes(MIB)
    pieces, size = [], 0
    while size < 66 * MIB:
        start = rng.randrange(len(text) - 100000)
        piece = text[start:start + rng.randint(1000, 100000)] + noise[:rng.randint(0, 20000)]
        pieces.append(piece)
        size += len(piece)
    return b"".join(pieces)


# Parts past 64 MiB inflate through the library's own streaming inflater; zlib writes each block type.
@pytest.mark.parametrize("level, strategy", [
    (0, zlib.Z_DEFAULT_STRATEGY),  # stored blocks
    (1, zlib.Z_FIXED),
    (1, zlib.Z_HUFFMAN_ONLY),
    (1, zlib.Z_RLE),
    (1, zlib.Z_DEFAULT_STRATEGY),
], ids=["stored", "fixed", "huffman-only", "rle", "dynamic"])
def test_large_parts_inflate_as_zlib_wrote_them(tmp_path, large_content, level, strategy):
    compressor = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    stream = compressor.compress(large_content) + compressor.flush()
    name = "ppt/media/large.bin"
    deck = deck_with(tmp_path / "large.pptx", (name, stream, 8, zlib.crc32(large_content), len(large_content)))
    manifest = json.loads(zn.inspect_package_json(str(deck)))
    part = next(part for part in manifest["parts"] if part["name"] == name)
    assert part["size"] == len(large_content)
    assert part["sha256"] == hashlib.sha256(large_content).hexdigest()
