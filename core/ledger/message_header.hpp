#pragma once
// MessageHeader: the three counts that open a message.
#include <cstdint>

namespace velmo::ledger {

struct MessageHeader {
    /// The number of signer keys, which are the first keys of the message.
    std::uint8_t num_required_signatures = 0;
    /// How many of the signer keys, counted from the end of the signer keys, are read-only.
    std::uint8_t num_readonly_signed_accounts = 0;
    /// How many keys at the end of the key list are read-only non-signers.
    std::uint8_t num_readonly_unsigned_accounts = 0;

    static void fields(auto& self, auto& io) {
        io(self.num_required_signatures, self.num_readonly_signed_accounts, self.num_readonly_unsigned_accounts);
    }
    friend bool operator==(const MessageHeader&, const MessageHeader&) = default;
};

}  // namespace velmo::ledger
