"""Sphinx settings of the zandrel documentation.

The site builds without the compiled module: the stub
python/zandrel_native.pyi, which is valid Python, is loaded as the module
``zandrel_native`` before autodoc imports anything, so the functions show the
stub's typed signatures and docstrings, and the pure-Python package
``zandrel`` (which imports the native module) is documented from python/.
"""

import importlib.machinery
import importlib.util
import pathlib
import sys
import tomllib

REPO = pathlib.Path(__file__).resolve().parent.parent
PYTHON_SOURCES = REPO / "python"


def load_stub_as_native_module():
    stub = PYTHON_SOURCES / "zandrel_native.pyi"
    loader = importlib.machinery.SourceFileLoader("zandrel_native", str(stub))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("zandrel_native", loader))
    loader.exec_module(module)
    sys.modules["zandrel_native"] = module


load_stub_as_native_module()
sys.path.insert(0, str(PYTHON_SOURCES))

project = "zandrel"
author = "the zandrel developers"
copyright = "the zandrel developers"
release = tomllib.loads((REPO / "pyproject.toml").read_text(encoding="utf-8"))["project"]["version"]

extensions = ["sphinx.ext.autodoc"]
autodoc_member_order = "bysource"
autodoc_typehints = "signature"
html_theme = "alabaster"
