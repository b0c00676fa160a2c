/*
 * Sorts exceptions into error numbers by throwing them again and letting the catch clauses pick by
 * type.
 */
#include "platform/process/errors.h"

#include <new>
#include <stdexcept>

namespace kv {

void RaiseError(int number) { throw VcError{number}; }

int FailureNumber() {
  try {
    // Needs an exception in flight, else std::terminate is called; a type neither clause names
    // passes on to the caller.
    throw;
  } catch (const VcError&) {
    return ErrorNumberOf(std::current_exception());
  } catch (const std::exception&) {
    return ErrorNumberOf(std::current_exception());
  }
}

int ErrorNumberOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const VcError& v) {
    return v.number;
  } catch (const std::bad_alloc&) {
    return err::kOutOfMemory;
  } catch (const std::out_of_range&) {
    return err::kSubscriptOutOfRange;
  } catch (const std::length_error&) {
    return err::kOutOfStringSpace;
  } catch (const std::exception&) {
    // The clauses above must come first, since their library types derive from std::exception.
    return err::kIllegalFunctionCall;
  } catch (...) {
    return err::kIllegalFunctionCall;
  }
}

}  // namespace kv
