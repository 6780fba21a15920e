#pragma once
// The one way the extension includes Python.h: on the 3.11 stable ABI and nothing newer, so that one abi3
// wheel loads on every CPython from 3.11 on. The build defines Py_LIMITED_API once; a file that reaches
// Python.h without it, or with another version, must not compile.
#if !defined(Py_LIMITED_API)
#error "Py_LIMITED_API must be defined as 0x030B0000 (the 3.11 stable ABI)"
#elif Py_LIMITED_API + 0 != 0x030B0000
#error "Py_LIMITED_API must be exactly 0x030B0000 (the 3.11 stable ABI)"
#endif

#define PY_SSIZE_T_CLEAN
#include <Python.h>
