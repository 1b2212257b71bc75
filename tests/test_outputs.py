"""What an output path gets: the mode and owner of the file it replaces, links
followed, special files and NUL characters refused, nothing left beside it
when the writing process is killed, and no failure reported for an output
already in place."""

import inspect
import os
import pathlib
import signal
import stat
import subprocess
import sys
import time
import zipfile

import pytest

import zandrel_native as zn
from entry_point_tables import EDIT_BATCH, FILE_PARAMETERS, PATH_PARAMETERS, PLAIN_VALUES, SLIDE1
from fixtures import deck_parts, png_bytes, slide_xml, text_box, write_deck, write_package

# Every function that writes an output, called as (input, output).
EDITS = {
    "roundtrip": lambda i, o: zn.roundtrip_package_json(i, o),
    "add blank slide": lambda i, o: zn.add_blank_slide_json(i, o),
    "duplicate slide": lambda i, o: zn.duplicate_slide_json(i, o, SLIDE1),
    "delete slide": lambda i, o: zn.delete_slide_json(i, o, SLIDE1),
    "replace text": lambda i, o: zn.replace_slide_text_json(i, o, "Hello", "Bye"),
    "set shape text": lambda i, o: zn.set_slide_shape_text_at_index_json(i, o, 0, 0, "Bye"),
    "add table": lambda i, o: zn.add_slide_table_with_cell_texts_json(i, o, 0, 2, 2, 0, 0, 10, 10, '[[0, 0, "Hi"]]'),
    "replace cell text": lambda i, o: zn.replace_table_cell_text_json(i, o, 0, 0, 0, 0, "Bye"),
    "edit batch": lambda i, o: zn.apply_edit_batch_json(i, o, EDIT_BATCH),
    "add placeholder": lambda i, o: zn.add_slide_placeholder_shape_json(i, o, 0, "title", None, None, None),
}


def two_slide_deck(path):
    slides = [slide_xml(text_box(2, "TextBox 1", text)) for text in ("Hello", "World")]
    return write_deck(path, slides)


def names_in(folder):
    return sorted(os.listdir(folder))


@pytest.fixture
def umask():
    """Sets the process umask for one test."""
    previous = os.umask(0o022)
    yield os.umask
    os.umask(previous)


@pytest.mark.parametrize("edit", EDITS.values(), ids=EDITS.keys())
@pytest.mark.parametrize("mode", [0o600, 0o644, 0o640])
def test_an_edit_in_place_keeps_the_mode(tmp_path, umask, edit, mode):
    umask(0o002)
    deck = two_slide_deck(tmp_path / "deck.pptx")
    deck.chmod(mode)
    edit(str(deck), str(deck))
    assert stat.S_IMODE(deck.stat().st_mode) == mode
    assert names_in(tmp_path) == ["deck.pptx"]


@pytest.mark.parametrize("edit", EDITS.values(), ids=EDITS.keys())
@pytest.mark.parametrize("mask, mode", [(0o027, 0o640), (0o077, 0o600), (0o002, 0o664)])
def test_a_new_output_gets_the_umasked_mode(tmp_path, umask, edit, mask, mode):
    umask(mask)
    deck = two_slide_deck(tmp_path / "deck.pptx")
    edit(str(deck), str(tmp_path / "out.pptx"))
    assert stat.S_IMODE((tmp_path / "out.pptx").stat().st_mode) == mode


@pytest.mark.skipif(os.geteuid() != 0, reason="only root may give a file to another owner")
def test_an_edit_in_place_keeps_owner_and_group(tmp_path):
    deck = two_slide_deck(tmp_path / "deck.pptx")
    os.chown(deck, 4321, 8765)
    zn.replace_slide_text_json(str(deck), str(deck), "Hello", "Bye")
    assert (deck.stat().st_uid, deck.stat().st_gid) == (4321, 8765)


@pytest.mark.parametrize("edit", EDITS.values(), ids=EDITS.keys())
def test_a_symlinked_output_replaces_the_file_it_leads_to(tmp_path, edit):
    (tmp_path / "real").mkdir()
    (tmp_path / "links").mkdir()
    deck = two_slide_deck(tmp_path / "real" / "deck.pptx")
    deck.chmod(0o600)
    before = deck.read_bytes()
    link = tmp_path / "links" / "deck.pptx"
    link.symlink_to("../real/deck.pptx")
    result = edit(str(link), str(link))
    assert link.is_symlink() and os.readlink(link) == "../real/deck.pptx"
    assert f'"path": "{link}"' in result
    assert names_in(tmp_path / "real") == ["deck.pptx"]
    assert names_in(tmp_path / "links") == ["deck.pptx"]
    assert stat.S_IMODE(deck.stat().st_mode) == 0o600
    with zipfile.ZipFile(deck) as archive:
        assert archive.testzip() is None
    if edit is not EDITS["roundtrip"]:
        assert deck.read_bytes() != before


@pytest.mark.parametrize("edit", EDITS.values(), ids=EDITS.keys())
def test_a_fifo_output_is_refused_and_left_alone(tmp_path, edit):
    deck = two_slide_deck(tmp_path / "deck.pptx")
    fifo = tmp_path / "out.pptx"
    os.mkfifo(fifo)
    with pytest.raises(RuntimeError) as raised:
        edit(str(deck), str(fifo))
    assert str(raised.value) == f"io error: not a regular file: {fifo}"
    assert stat.S_ISFIFO(fifo.lstat().st_mode)
    assert names_in(tmp_path) == ["deck.pptx", "out.pptx"]




def path_parameters():
    """(function, path parameter) for every path parameter of the module."""
    cases = []
    for name in sorted(dir(zn)):
        if name.startswith("__"):
            continue
        for parameter in inspect.signature(getattr(zn, name)).parameters:
            if parameter in PATH_PARAMETERS:
                cases.append(pytest.param(name, parameter, id=f"{name}-{parameter}"))
    return cases


@pytest.mark.parametrize("function, nul_parameter", path_parameters())
def test_a_nul_in_a_path_is_refused_before_anything_is_touched(tmp_path, function, nul_parameter):
    deck = two_slide_deck(tmp_path / "deck.pptx")
    before = deck.read_bytes()
    (tmp_path / "files").mkdir()
    picture = tmp_path / "files" / "picture.png"
    picture.write_bytes(png_bytes())
    paths = {"path": str(deck), "input": str(deck), "output": str(tmp_path / "out.pptx"),
             **{name: str(picture) for name in FILE_PARAMETERS}}
    # cut at the NUL, each path would name the deck, the picture or a new output
    cut = str(tmp_path / "out\0.pptx") if nul_parameter == "output" else paths[nul_parameter] + "\0.bak"
    paths[nul_parameter] = cut
    parameters = inspect.signature(getattr(zn, function)).parameters
    arguments = {name: paths[name] if name in paths else PLAIN_VALUES[name] for name in parameters}
    with pytest.raises(ValueError, match="^embedded null character$"):
        getattr(zn, function)(**arguments)
    assert names_in(tmp_path) == ["deck.pptx", "files"]
    assert deck.read_bytes() == before


# A name that is not UTF-8 (as os.fsdecode gives it) cannot be written in the
# JSON result; that has to be found before the output is put in place.
@pytest.mark.parametrize("edit", EDITS.values(), ids=EDITS.keys())
def test_a_result_that_cannot_be_printed_fails_before_the_output_appears(tmp_path, edit):
    deck = two_slide_deck(tmp_path / "deck.pptx")
    out = str(tmp_path) + "/out" + os.fsdecode(b"\xff") + ".pptx"
    index = len(os.fsencode(out)) - 6
    with pytest.raises(RuntimeError) as raised:
        edit(str(deck), out)
    assert str(raised.value) == (
        "invalid input: result cannot be written as JSON: "
        f"[json.exception.type_error.316] invalid UTF-8 byte at index {index}: 0xFF"
    )
    assert names_in(tmp_path) == ["deck.pptx"]


def output_being_written(pid, folder, input_name):
    """Whether the process holds a file open in `folder` besides its input."""
    fds = pathlib.Path(f"/proc/{pid}/fd")
    try:
        targets = [os.readlink(fd) for fd in fds.iterdir()]
    except (FileNotFoundError, ProcessLookupError):
        return False
    prefix = str(folder) + "/"
    return any(t.startswith(prefix) and not t[len(prefix):].startswith(input_name) for t in targets)


@pytest.mark.skipif(not os.path.isdir("/proc/self/fd"), reason="needs /proc to see the child's open files")
def test_a_kill_mid_write_leaves_nothing_beside_the_output(tmp_path):
    parts = deck_parts([slide_xml(text_box(2, "TextBox 1", "Hello"))])
    parts["ppt/media/filler.bin"] = os.urandom(48 << 20)
    deck = write_package(tmp_path / "deck.pptx", parts, stored=("ppt/media/filler.bin",))
    # edits the deck in place over and over until killed
    script = ("import sys, zandrel_native as zn\n"
              "while True: zn.replace_slide_text_json(sys.argv[1], sys.argv[1], 'Hello', 'Bye')\n")
    for _ in range(3):
        child = subprocess.Popen([sys.executable, "-c", script, str(deck)])
        try:
            deadline = time.monotonic() + 60
            while not output_being_written(child.pid, tmp_path, "deck.pptx"):
                assert child.poll() is None, "the editing process ended by itself"
                assert time.monotonic() < deadline, "the editing process never started writing"
                time.sleep(0.001)
        finally:
            child.send_signal(signal.SIGKILL)
            child.wait()
        assert names_in(tmp_path) == ["deck.pptx"]
        with zipfile.ZipFile(deck) as archive:
            assert archive.testzip() is None
