"""The package manifest against an independent reading with zipfile and hashlib,
on one thread or on several, and the error of the first damaged entry in
directory order whichever thread meets which damage first."""

import hashlib
import json
import random
import zipfile
import zlib

import pytest

import zandrel_native as zn
from conftest import corpus_decks, malformed_decks
from fixtures import break_local_header, deck_parts, deflated_entry, slide_xml, write_package, write_raw_zip

KIB = 1 << 10
MIB = 1 << 20


def expected_kind(name):
    if name.endswith(".rels"):
        return "relationships"
    if name.endswith("vbaProject.bin"):
        return "vba"
    if name.endswith(".xml"):
        return "xml"
    if name.startswith("ppt/media/"):
        return "media"
    if name.startswith("ppt/embeddings/"):
        return "embedding"
    return "binary"


def expected_manifest(path):
    with zipfile.ZipFile(path) as archive:
        parts = []
        for info in archive.infolist():
            data = archive.read(info)
            parts.append(
                {
                    "name": info.orig_filename,
                    "size": len(data),
                    "sha256": hashlib.sha256(data).hexdigest(),
                    "kind": expected_kind(info.orig_filename),
                }
            )
    parts.sort(key=lambda part: part["name"].encode("utf-8"))
    return json.dumps({"path": str(path), "parts": parts}, indent=2, ensure_ascii=False)


@pytest.mark.parametrize("deck", corpus_decks())
def test_corpus_manifest_matches_independent_reading(deck):
    assert zn.inspect_package_json(str(deck)) == expected_manifest(deck)


@pytest.mark.parametrize("deck", malformed_decks())
def test_malformed_decks_fail_cleanly_or_list_correctly(deck):
    try:
        manifest = zn.inspect_package_json(str(deck))
    except RuntimeError as error:
        assert str(error).startswith(("zip error: ", "io error: ")), str(error)
        return
    assert manifest == expected_manifest(deck)


@pytest.mark.parametrize(
    "name, kind",
    [
        ("ppt/media/image1.xml", "xml"),
        ("ppt/media/image1.png", "media"),
        ("ppt/embeddings/oleObject1.bin", "embedding"),
        ("ppt/embeddings/x.bin.rels", "relationships"),
        ("ppt/vbaProject.bin", "vba"),
        ("ppt/presentation.XML", "binary"),
        (".xml", "xml"),
        ("ppt/media/", "media"),
    ],
)
def test_part_kinds(tmp_path, name, kind):
    path = write_package(tmp_path / "p.zip", {name: b""})
    record = json.loads(zn.inspect_package_json(str(path)))["parts"][0]
    assert record == {"name": name, "size": 0, "sha256": hashlib.sha256(b"").hexdigest(), "kind": kind}


def test_names_sort_by_bytes_and_empty_archive_lists_nothing(tmp_path):
    parts = deck_parts([slide_xml()])
    path = write_package(tmp_path / "deck.pptx", dict(reversed(list(parts.items()))))
    names = [p["name"] for p in json.loads(zn.inspect_package_json(str(path)))["parts"]]
    assert names[:2] == ["[Content_Types].xml", "_rels/.rels"]
    assert names == sorted(names, key=lambda n: n.encode())

    empty = write_package(tmp_path / "empty.zip", {})
    assert zn.inspect_package_json(str(empty)) == f'{{\n  "path": "{empty}",\n  "parts": []\n}}'


def test_path_is_reported_as_given(tmp_path, monkeypatch):
    write_package(tmp_path / "deck.pptx", {"a.xml": "<a/>"})
    monkeypatch.chdir(tmp_path)
    assert json.loads(zn.inspect_package_json("./deck.pptx"))["path"] == "./deck.pptx"


def test_non_ascii_names_are_written_unescaped(tmp_path):
    path = write_package(tmp_path / "deck.pptx", {"ppt/media/bild-ä.png": b"x"})
    assert '"name": "ppt/media/bild-ä.png"' in zn.inspect_package_json(str(path))


def noise(size, seed):
    return random.Random(seed).randbytes(size)


def inventory_parts(layout):
    """A deck with extra parts of (count, size) each, seeded noise that does
    not compress, named in descending order so that the sort has work."""
    parts = deck_parts([slide_xml()])
    number = 0
    for count, size in layout:
        for _ in range(count):
            number += 1
            parts[f"ppt/media/z{10000 - number}.bin"] = noise(size, number)
    return parts


# Megabytes each, so worker threads take part; the many-entry layouts hand
# out thousands of positions, and the lopsided ones keep one thread busy on a
# large entry while the others run through the rest.
WORKER_LAYOUTS = {
    "many small entries": [(2000, 2 * KIB)],
    "equal entries": [(64, 64 * KIB)],
    "large entry first": [(1, 4 * MIB), (300, 4 * KIB)],
    "large entry last": [(300, 4 * KIB), (1, 4 * MIB)],
    "empty entries between large ones": [(4, MIB), (50, 0), (4, MIB)],
}


@pytest.mark.parametrize("layout", WORKER_LAYOUTS.values(), ids=WORKER_LAYOUTS.keys())
@pytest.mark.parametrize("method", ["deflate", "stored", "mixed"])
def test_inventory_on_worker_threads_matches_independent_reading(tmp_path, layout, method):
    parts = inventory_parts(layout)
    media = [name for name in parts if name.startswith("ppt/media/")]
    stored = {"deflate": [], "stored": media, "mixed": media[::2]}[method]
    path = write_package(tmp_path / "deck.pptx", parts, stored=stored)
    expected = expected_manifest(path)
    for _ in range(3):  # the same text whichever thread took which entry
        assert zn.inspect_package_json(str(path)) == expected


def bad_crc(entry):
    name, data, method, crc, size = entry
    return name, data, method, crc ^ 1, size


def inventory_with_damage(tmp_path, damage):
    """A package of 80 entries where the entries at the positions in `damage`
    are spoilt: "crc" (read fails, Io) or "local header" (open fails, Zip).
    Entry 3 holds 8 MiB, Stored, so a thread reading it is still busy when
    another has run through the small entries after it."""
    entries = []
    for i in range(80):
        name = f"ppt/media/image{i}.bin"
        if i == 3:
            content = noise(8 * MIB, i)
            entry = (name, content, zipfile.ZIP_STORED, zlib.crc32(content), len(content))
        else:
            entry = deflated_entry(name, noise(KIB, i))
        entries.append(bad_crc(entry) if damage.get(i) == "crc" else entry)
    path = write_raw_zip(tmp_path / "damaged.pptx", entries)
    for i, kind in damage.items():
        if kind == "local header":
            break_local_header(path, f"ppt/media/image{i}.bin")
    return path


MESSAGES = {
    "crc": "io error: crc mismatch in entry ppt/media/image{}.bin",
    "local header": "zip error: invalid local header of entry ppt/media/image{}.bin",
}


@pytest.mark.parametrize(
    "damage",
    [
        {3: "crc", 79: "local header"},
        {3: "crc", 40: "crc"},
        {3: "local header", 60: "crc"},
        {5: "crc", 70: "local header"},
        {0: "local header", 3: "crc"},
        {78: "crc", 79: "local header"},
    ],
    ids=str,
)
def test_the_first_damaged_entry_in_directory_order_fails_the_inventory(tmp_path, damage):
    path = inventory_with_damage(tmp_path, damage)
    first = min(damage)
    for _ in range(5):  # whichever thread meets a damaged entry first
        with pytest.raises(RuntimeError) as failure:
            zn.inspect_package_json(str(path))
        assert str(failure.value) == MESSAGES[damage[first]].format(first)
