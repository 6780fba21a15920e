#pragma once
// A deployment's program bytes: loaded from its source on the first need, adapted once to the loader that will
// receive them, then kept for the deployment's life.
#include <optional>
#include <utility>

#include "core/crypto/bytes.hpp"
#include "core/program/loader_type.hpp"
#include "core/program/source.hpp"

namespace velmo::program {

/// The bytes a deployment sends and the loader that receives them.
struct AdaptedProgram {
    crypto::Bytes bytes;
    LoaderType loader_type = LoaderType::RiscV;
};

/// Fits freshly loaded bytes to the loader chosen for them. A PVM program goes to the RISC-V loader whatever was
/// chosen, unchanged; a WebAssembly component bound for the RexWasmV1 loader is wrapped into a single-program table
/// (44 bytes longer); everything else stays as it is, bound for the chosen loader. Throws VelmoError InvalidInput
/// messages::program_too_large when the wrapped program would pass MAX_PROGRAM_BYTES.
AdaptedProgram adapt_program_to_loader(crypto::Bytes program, LoaderType chosen);

template <ProgramDataSource Source>
class ProgramDataCache {
public:
    explicit ProgramDataCache(Source source) : m_source(std::move(source)) {}

    /// Absent until the first successful load.
    const std::optional<crypto::Bytes>& program_data() const noexcept { return m_program_data; }

    /// The cached program bytes. The first successful call loads them from the source, adapts them to
    /// `loader_type` and may set it to RiscV; later calls read nothing and change nothing, whatever `loader_type`
    /// holds by then. A failure (the source's error, or adapt_program_to_loader's) leaves the cache empty and
    /// `loader_type` as it was, so the next call loads again.
    const crypto::Bytes& load_program_data(LoaderType& loader_type) {
        if (!m_program_data) {
            AdaptedProgram adapted = adapt_program_to_loader(m_source.load_program_data(), loader_type);
            m_program_data = std::move(adapted.bytes);
            loader_type = adapted.loader_type;
        }
        return *m_program_data;
    }

private:
    Source m_source;
    std::optional<crypto::Bytes> m_program_data;
};

}  // namespace velmo::program
