"""Calls from several Python threads at once: every function of the module
run from 8 threads on outputs of their own gives each thread the record,
the error message and the package bytes a call on its own gives, and a call
inside the core lets the other threads run."""

import concurrent.futures
import inspect
import json
import os
import pathlib
import shutil
import threading

import pytest

import media_entry_points as media
import shape_entry_points as shapes
import zandrel_native as zn
from entry_point_tables import PLAIN_VALUES
from fixtures import (deck_parts, group_tree_slide, picture, png_bytes, relationships_xml, slide_xml, text_box,
                      write_deck, write_package)

THREADS = 8
FUNCTIONS = sorted(name for name in dir(zn) if not name.startswith("__"))


def threaded_deck(path):
    """The group tree of the shape tests with a picture of relationship
    "rId2" at its end, then a slide with one text box, so every function
    finds what its sample arguments name."""
    tree = group_tree_slide().replace("</p:spTree>", picture(18, "rId2") + "</p:spTree>")
    parts = deck_parts([tree, slide_xml(text_box(2, "TextBox 1", "Hello"))])
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships_xml(
        [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "image", "../media/image1.png")])
    parts["ppt/media/image1.png"] = png_bytes()
    return write_package(path, parts)


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    folder = tmp_path_factory.mktemp("inputs")
    return threaded_deck(folder / "deck.pptx"), media.media_files(folder / "files")


def arguments(name, deck, output, files):
    """The sample arguments the shape and media tables give their functions,
    plain values for every other function."""
    if name in shapes.PARAMETERS:
        return shapes.arguments(name, deck, output)
    if name in media.PARAMETERS:
        return media.arguments(name, deck, output, files)
    values = {**PLAIN_VALUES, "path": str(deck), "input": str(deck), "output": str(output)}
    return {param: values[param] for param in inspect.signature(getattr(zn, name)).parameters}


def normalised(value, output):
    """`value` with the output path written as "<output>" wherever it appears."""
    if isinstance(value, dict):
        return {key: normalised(item, output) for key, item in value.items()}
    if isinstance(value, list):
        return [normalised(item, output) for item in value]
    if isinstance(value, str):
        return value.replace(str(output), "<output>")
    return value


def outcome(name, values):
    """What one call gives: its record, or its exception's type and message,
    with the output path normalised; and the output's bytes if it wrote one."""
    output = values.get("output")
    try:
        result = ("record", normalised(json.loads(getattr(zn, name)(**values)), output))
    except Exception as error:
        result = (type(error).__name__, normalised(str(error), output))
    written = pathlib.Path(output).read_bytes() if output is not None and os.path.exists(output) else None
    return result, written


def run_alone_and_from_threads(folder, make_arguments):
    """(name, outcome) of each function called once on its own, and the
    outcomes of the same call made 8 times at once, one output per thread;
    the copies of one function are handed out together, so they overlap
    each other as well as their neighbours."""
    alone = {}
    for name in FUNCTIONS:
        out = folder / "alone" / f"{name}.pptx"
        out.parent.mkdir(parents=True, exist_ok=True)
        alone[name] = outcome(name, make_arguments(name, out))
    calls = [(name, folder / f"thread{copy}" / f"{name}.pptx") for name in FUNCTIONS for copy in range(THREADS)]
    for copy in range(THREADS):
        (folder / f"thread{copy}").mkdir()
    with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
        threaded = list(pool.map(lambda call: outcome(call[0], make_arguments(*call)), calls))
    return alone, [(name, result) for (name, _), result in zip(calls, threaded)]


def test_every_function_from_8_threads_gives_what_it_gives_alone(tmp_path, inputs):
    deck, files = inputs
    again = {}
    (tmp_path / "again").mkdir()
    for name in FUNCTIONS:
        again[name] = outcome(name, arguments(name, deck, tmp_path / "again" / f"{name}.pptx", files))
    alone, threaded = run_alone_and_from_threads(tmp_path, lambda name, out: arguments(name, deck, out, files))
    # every call succeeds, so records and packages are compared, not only errors
    assert [name for name, ((kind, _), _) in alone.items() if kind != "record"] == []
    for name, (result, written) in threaded:
        expected_result, expected_bytes = alone[name]
        assert result == expected_result, name
        # a package is compared byte for byte where two calls on their own agree
        if expected_bytes == again[name][1]:
            assert written == expected_bytes, name
        else:
            assert (written is None) == (expected_bytes is None), name


def missing_input(deck, folder):
    return folder / "missing.pptx"


def input_named_outside_utf8(deck, folder):
    named = pathlib.Path(os.fsdecode(os.fsencode(folder) + b"/deck\xff.pptx"))
    shutil.copy(deck, named)
    return named


UNREADABLE_JSON = {name: "[" for name in ("operations_json", "adjustment_guides_json", "cell_texts_json",
                                          "edits_json", "placeholders_json")}

# input made from the deck, JSON parameters replaced, the functions that fail
# and how their messages start
ERROR_CASES = {
    # the core finds no input; a JSON parameter fails to read before the core runs
    "missing input, unreadable JSON": (missing_input, UNREADABLE_JSON, set(FUNCTIONS) - {"build_info_json"}, ""),
    # a record holding the input's name cannot be written as JSON: the writer
    # throws while the interpreter lock is let go
    "input name not UTF-8": (input_named_outside_utf8, {}, {"inspect_package_json", "summarize_presentation_json"},
                             "[json.exception.type_error.316] invalid UTF-8 byte"),
}


@pytest.mark.parametrize("make_input, replaced, failing, message_start", ERROR_CASES.values(), ids=ERROR_CASES.keys())
def test_errors_raised_in_threads_carry_the_message_of_a_call_alone(tmp_path, inputs, make_input, replaced, failing,
                                                                      message_start):
    deck, files = inputs
    given = make_input(deck, tmp_path)

    def failing_arguments(name, out):
        values = arguments(name, given, out, files)
        return {param: replaced.get(param, value) for param, value in values.items()}

    alone, threaded = run_alone_and_from_threads(tmp_path, failing_arguments)
    errors = {name for name, ((kind, message), written) in alone.items()
              if kind == "RuntimeError" and message.startswith(message_start) and written is None}
    assert errors == failing
    for name, result in threaded:
        assert result == alone[name], name


def open_on(path):
    """Whether the process holds `path` open."""
    fds = "/proc/self/fd"
    for fd in os.listdir(fds):
        try:
            if os.readlink(f"{fds}/{fd}") == str(path):
                return True
        except OSError:  # closed since it was listed
            continue
    return False


# The core holds the input open for the whole call and Python never opens it,
# so a thread that sees it open ran while a call was inside the core.
@pytest.mark.skipif(not os.path.isdir("/proc/self/fd"), reason="needs /proc to see the open files")
def test_a_call_inside_the_core_lets_other_threads_run(tmp_path):
    deck = write_deck(tmp_path / "deck.pptx", [slide_xml("".join(text_box(2 + s, f"Box {s}", f"Slide {i} box {s}")
                                                                 for s in range(20))) for i in range(200)])
    seen, done = threading.Event(), threading.Event()

    def watch():
        while not done.is_set() and not seen.is_set():
            if open_on(deck):
                seen.set()

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        for _ in range(200):
            json.loads(zn.summarize_presentation_json(str(deck)))
            if seen.is_set():
                break
    finally:
        done.set()
        watcher.join()
    assert seen.is_set()
