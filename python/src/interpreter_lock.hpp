// Letting other Python threads run while a call works on plain C++ data.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace zandrel::python {

// Releases the interpreter lock for its scope and retakes it on the way out,
// an exception's unwinding included, so a handler further up the stack runs
// with the lock held again. Nothing in the scope may touch a Python object.
class ReleasedInterpreterLock {
public:
    ReleasedInterpreterLock() : thread_state_(PyEval_SaveThread()) {}
    ~ReleasedInterpreterLock() { PyEval_RestoreThread(thread_state_); }
    ReleasedInterpreterLock(const ReleasedInterpreterLock&) = delete;
    ReleasedInterpreterLock& operator=(const ReleasedInterpreterLock&) = delete;

private:
    PyThreadState* thread_state_;
};

}  // namespace zandrel::python
