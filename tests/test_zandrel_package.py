"""The `zandrel` package: the native functions re-exported as they are, the
readers that return decoded records, the examples that use them, and what an
installation holds."""

import json
import pathlib
import runpy
import sys
import zipfile

import pytest

import zandrel
import zandrel_native as zn
from conftest import REPO, installation_folder
from fixtures import slide_xml, text_box, write_deck

NATIVE_NAMES = sorted(name for name in vars(zn) if not name.startswith("_"))
READERS = ["build_info", "inspect_package", "summarize_presentation", "summarize_slide_at_index"]


@pytest.fixture
def deck(tmp_path):
    slides = [
        slide_xml(text_box(2, "Title", "Quarterly report") + text_box(3, "Body", "Revenue grew", y=914400)),
        slide_xml(text_box(2, "Title", "Questions?")),
    ]
    return str(write_deck(tmp_path / "deck.pptx", slides))


def test_every_native_function_is_reexported_as_is():
    for name in NATIVE_NAMES:
        assert getattr(zandrel, name) is getattr(zn, name), name


def test_all_names_the_native_functions_and_the_readers_once_each():
    assert len(zandrel.__all__) == len(set(zandrel.__all__))
    assert set(zandrel.__all__) == set(NATIVE_NAMES) | set(READERS)
    namespace = {}
    exec("from zandrel import *", namespace)  # fails for a name __all__ lists but the package lacks
    assert set(namespace) - {"__builtins__"} == set(zandrel.__all__)


@pytest.mark.parametrize(
    "reader, arguments",
    [
        ("build_info", lambda deck: ()),
        ("inspect_package", lambda deck: (deck,)),
        ("summarize_presentation", lambda deck: (deck,)),
        ("summarize_slide_at_index", lambda deck: (deck, 1)),
        ("summarize_slide_at_index", lambda deck: (deck, 0)),
    ],
)
def test_reader_returns_the_decoded_native_record(reader, arguments, deck):
    decoded = getattr(zandrel, reader)(*arguments(deck))
    assert isinstance(decoded, dict)
    assert decoded == json.loads(getattr(zn, reader + "_json")(*arguments(deck)))


def test_readers_give_the_records_fields(deck):
    summary = zandrel.summarize_presentation(deck)
    assert summary["slide_count"] == 2
    assert [slide["texts"] for slide in summary["slides"]] == [["Quarterly report", "Revenue grew"], ["Questions?"]]
    assert zandrel.summarize_slide_at_index(deck, 1) == summary["slides"][1]
    with zipfile.ZipFile(deck) as archive:
        assert sorted(part["name"] for part in zandrel.inspect_package(deck)["parts"]) == sorted(archive.namelist())
    assert zandrel.build_info()["package"] == "zandrel-py"


@pytest.mark.parametrize(
    "reader, arguments, error",
    [
        ("inspect_package", lambda deck: (deck + ".missing",), RuntimeError),
        ("summarize_presentation", lambda deck: (deck + ".missing",), RuntimeError),
        ("summarize_slide_at_index", lambda deck: (deck, 2), RuntimeError),
        ("summarize_slide_at_index", lambda deck: (deck, -1), OverflowError),
        ("inspect_package", lambda deck: (pathlib.Path(deck),), TypeError),
    ],
)
def test_reader_raises_what_the_native_call_raises(reader, arguments, error, deck):
    with pytest.raises(error) as native:
        getattr(zn, reader + "_json")(*arguments(deck))
    with pytest.raises(error) as decoded:
        getattr(zandrel, reader)(*arguments(deck))
    assert str(decoded.value) == str(native.value)


def run_example(name, monkeypatch, *arguments):
    monkeypatch.setattr(sys, "argv", [name, *arguments])
    runpy.run_path(str(REPO / "examples" / name), run_name="__main__")


def test_outline_example_prints_each_slide_and_its_texts(deck, monkeypatch, capsys):
    run_example("outline.py", monkeypatch, deck)
    assert capsys.readouterr().out == (
        "1. ppt/slides/slide1.xml\n   Quarterly report\n   Revenue grew\n2. ppt/slides/slide2.xml\n   Questions?\n"
    )


def test_demo_example_writes_its_copy(deck, tmp_path, monkeypatch, capsys):
    output = tmp_path / "out" / "copy.pptx"
    run_example("demo.py", monkeypatch, deck, str(output))
    with zipfile.ZipFile(deck) as archive:
        parts = len(archive.namelist())
    assert capsys.readouterr().out.endswith(f"wrote {output} with {parts} parts\n")
    assert [part["name"] for part in zandrel.inspect_package(str(output))["parts"]] == \
        [part["name"] for part in zandrel.inspect_package(deck)["parts"]]


INSTALLED_FILES = [
    ("zandrel/__init__.py", "python/zandrel/__init__.py"),
    ("zandrel/py.typed", "python/zandrel/py.typed"),
    ("zandrel_native.pyi", "python/zandrel_native.pyi"),
    ("zandrel_native-stubs/__init__.pyi", "python/zandrel_native.pyi"),
]


@pytest.mark.parametrize("installed, source", INSTALLED_FILES)
def test_installation_holds_the_package_and_the_stub(installed, source):
    folder = installation_folder()
    if folder is None:
        pytest.skip("zandrel_native runs from a build tree, not from an installation (`pip install .`)")
    assert (folder / installed).read_bytes() == (REPO / source).read_bytes()
    assert pathlib.Path(zandrel.__file__).resolve().parent == folder / "zandrel"
