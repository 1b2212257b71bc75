// A Python reference owned by a scope.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace zandrel::python {

// Releases the reference (which may be null) at scope exit.
struct Ref {
    PyObject* object;
    explicit Ref(PyObject* o) : object(o) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Py_XDECREF(object); }
};

}  // namespace zandrel::python
