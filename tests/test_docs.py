"""The documentation against the module: the worked example of the index
page prints what the built module does, and every function of the module has
a docstring in the stub and a place on a page. (`make docs`, which `make test`
runs, builds the site with every Sphinx warning an error.)"""

import ast
import os
import pathlib
import re
import subprocess
import sys

import zandrel_native as zn
from conftest import REPO

DOCS = REPO / "docs"
EXAMPLE = DOCS / "examples" / "index_counting.py"
STUB = REPO / "python" / "zandrel_native.pyi"
NATIVE_NAMES = sorted(name for name in vars(zn) if not name.startswith("_"))


def test_index_counting_example_prints_its_documented_output():
    # a fresh interpreter that imports this test run's native module
    module_folder = pathlib.Path(zn.__file__).resolve().parent
    path = os.pathsep.join(filter(None, [str(module_folder), os.environ.get("PYTHONPATH")]))
    result = subprocess.run([sys.executable, str(EXAMPLE)], capture_output=True, text=True,
                            env={**os.environ, "PYTHONPATH": path}, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout == EXAMPLE.with_suffix(".out").read_text(encoding="utf-8")


def test_every_stub_function_has_a_docstring():
    functions = [node for node in ast.parse(STUB.read_text(encoding="utf-8")).body
                 if isinstance(node, ast.FunctionDef)]
    assert sorted(node.name for node in functions) == NATIVE_NAMES
    undocumented = [node.name for node in functions if not ast.get_docstring(node)]
    assert undocumented == []


def test_every_function_is_on_exactly_one_page():
    directives = re.findall(r"^\.\. autofunction:: zandrel_native\.(\w+)$",
                            "".join(page.read_text(encoding="utf-8") for page in sorted(DOCS.glob("*.rst"))),
                            re.MULTILINE)
    assert sorted(directives) == NATIVE_NAMES
