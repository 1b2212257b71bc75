// The typed-argument layer: each entry point of the module is one row (name,
// request type, core function). The request type's field table gives the
// parameter list; one generic wrapper binds positional and keyword
// arguments, converts them into the request, calls the core and returns the
// record as JSON text.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zandrel::python {

struct Param {
    std::string name;
    bool defaults_to_none = false;  // may be left out; then None
};

struct EntryPoint;

// Converts the bound arguments (one borrowed reference per parameter, in
// order), runs the core and returns the new result object, or nullptr with
// a Python error set.
using Invoke = std::function<PyObject*(const EntryPoint&, std::span<PyObject* const>)>;

struct EntryPoint {
    const char* name;
    std::vector<Param> params;
    Invoke invoke;
};

// Adds every entry point of a block to the module as a function whose text
// signature is its parameter list. Returns -1 with a Python error set.
int add_entry_points(PyObject* module, std::span<const EntryPoint> block);

}  // namespace zandrel::python
