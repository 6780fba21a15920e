#pragma once
// Python:
//     class PyHttpRpcClient                      # PyHttpRpcClient(url): the client of one node's JSON-RPC endpoint
//     airdrop_vmo(client, pubkey, vmo_amount) -> PySignature
#include <memory>

#include "core/rpc/http_rpc_client.hpp"
#include "extension/pyapi/instance.hpp"

namespace velmo::extension {

/// One shared handle to its kit client (pyapi::ServiceClass); a running call holds a reference of its own, so
/// the client outlives a Python object dropped meanwhile.
struct RpcClientObject {
    static constexpr const char* PYTHON_NAME = "PyHttpRpcClient";
    static PyTypeObject* python_type();
    std::shared_ptr<rpc::HttpRpcClient> service;
};

/// get_block's dict: the block's written form, its transactions converted one after another, each let go of once
/// converted, so that a busy block's records and their Python objects are not all in memory at once.
pyapi::Ref block_to_py(rpc::types::BlockInfo block);

/// Registration step: airdrop_vmo.
void register_airdrop_function(PyObject* module);

}  // namespace velmo::extension
