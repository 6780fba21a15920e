#pragma once
// Python: class PyTransactionBuilder (over the kit's transaction builder).
#include "core/transaction/builder.hpp"
#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

struct TransactionBuilderObject {
    static constexpr const char* PYTHON_NAME = "PyTransactionBuilder";
    static PyTypeObject* python_type();
    transaction::TransactionBuilder builder;
};

}  // namespace velmo::extension
