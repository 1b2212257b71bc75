"""mypy --strict over the examples and the package, and over calls it must
accept or refuse as the binding does: with the stub from the source tree,
and from an installation."""

import os
import re
import subprocess
import sys

import pytest

from conftest import REPO, installation_folder

pytest.importorskip("mypy", reason="mypy is not installed (requirements-dev.txt lists it)")

# Each call, and the error code mypy must report for it (None: no error).
CALLS = [
    ('zandrel.delete_slides_json(DECK, OUT, ["ppt/slides/slide2.xml"])', None),
    ('zandrel.delete_slides_json(DECK, OUT, ["ppt/slides/slide2.xml"], ["ppt/slides/slide1.xml"])', None),
    ('zandrel.add_slide_movie_json(DECK, OUT, 0, "intro.mp4", None, 0, 0, 6096000, 3429000, "video/mp4")', None),
    ('zandrel.add_slide_placeholder_shape_json(DECK, OUT, 0, "title", None, None, None)', None),
    ("zandrel.group_slide_existing_group_children_json(DECK, OUT, 0, 0, [2, 0])", None),
    ("texts: list[str] = zandrel.summarize_slide_at_index(DECK, 0)['texts']", None),
    ("record: str = zandrel_native.roundtrip_package_json(input=DECK, output=OUT)", None),
    ("zandrel_native.inspect_package_json(pathlib.Path(DECK))", "arg-type"),
    ('zandrel.delete_slides_json(DECK, OUT, "ppt/slides/slide2.xml")', "arg-type"),
    ('zandrel.add_slide_movie_json(DECK, OUT, 0, "intro.mp4", None, 0, 0, 6096000, 3429000, None)', "arg-type"),
    ('zandrel.add_slide_table_json(DECK, OUT, 0, 2, 3, 0, 0, "wide", 914400)', "arg-type"),
    ('zandrel.group_slide_existing_group_children_json(DECK, OUT, 0, 0, ["2"])', "list-item"),
    ("count: int = zandrel.build_info_json()", "assignment"),
    ("summary: str = zandrel.summarize_presentation(DECK)", "assignment"),
    ("zandrel.summarize_slide_at_index(DECK)", "call-arg"),
    ("zandrel.roundtrip_package_json(input=DECK, outpt=OUT)", "call-arg"),
    ("zandrel.inspect(DECK)", "attr-defined"),
]
HEADER = ["import pathlib", "import zandrel", "import zandrel_native", 'DECK = "deck.pptx"', 'OUT = "out.pptx"']
ERROR = re.compile(r"^(?P<file>.+?):(?P<line>\d+): error: .*\[(?P<code>[a-z-]+)\]$")


def run_mypy(*arguments, cwd, env=None):
    run = subprocess.run([sys.executable, "-m", "mypy", "--strict", *arguments], cwd=cwd, env=env,
                         capture_output=True, text=True)
    assert run.returncode in (0, 1), run.stdout + run.stderr
    return run


def check_calls(tmp_path, *arguments, cwd, env=None):
    calls = tmp_path / "calls.py"
    calls.write_text("\n".join(HEADER + [call for call, _ in CALLS]) + "\n", encoding="utf-8")
    run = run_mypy("--no-error-summary", "--cache-dir", str(tmp_path / "cache"), *arguments, str(calls),
                   cwd=cwd, env=env)
    reported = {}
    for line in run.stdout.splitlines():
        match = ERROR.match(line)
        if match:
            assert match["file"].endswith("calls.py"), line
            reported.setdefault(int(match["line"]), set()).add(match["code"])
    expected = {len(HEADER) + number: {code} for number, (_, code) in enumerate(CALLS, start=1) if code}
    assert reported == expected, run.stdout


def test_examples_and_package_pass_strict(tmp_path):
    run = run_mypy("--config-file", str(REPO / "pyproject.toml"), "--cache-dir", str(tmp_path), cwd=REPO)
    assert run.returncode == 0 and "Success: no issues found" in run.stdout, run.stdout


def test_calls_checked_against_the_source_tree(tmp_path):
    check_calls(tmp_path, "--config-file", str(REPO / "pyproject.toml"), cwd=REPO)


def test_calls_checked_against_the_installation(tmp_path):
    if installation_folder() is None:
        pytest.skip("zandrel_native runs from a build tree, not from an installation (`pip install .`)")
    # no source tree on the search path: the installed stub and package only
    config = tmp_path / "mypy.ini"
    config.write_text("[mypy]\n", encoding="utf-8")
    env = {name: value for name, value in os.environ.items() if name not in ("PYTHONPATH", "MYPYPATH")}
    check_calls(tmp_path, "--config-file", str(config), cwd=tmp_path, env=env)
