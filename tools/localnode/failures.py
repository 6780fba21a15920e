"""Why a transaction failed, in the JSON forms that statuses carry: a variant without data is its name as a
string ("SignatureFailure"), a variant with data an object with its name as the single key
({"InstructionError": [0, "InsufficientFunds"]}, {"InsufficientFundsForRent": {"account_index": 1}})."""


class TransactionFailure(Exception):
    """The transaction fails as a whole and changes nothing; `form` is its error's JSON form."""

    def __init__(self, form):
        super().__init__(form)
        self.form = form


class InstructionFailure(Exception):
    """One instruction fails; the ledger turns it into InstructionError with that instruction's index."""

    def __init__(self, name, payload=None):
        super().__init__(name)
        self.name = name
        self.payload = payload

    def form(self):
        return self.name if self.payload is None else {self.name: self.payload}


def instruction_error(index, failure):
    return {"InstructionError": [index, failure.form()]}


def insufficient_funds_for_rent(account_index):
    return {"InsufficientFundsForRent": {"account_index": account_index}}
