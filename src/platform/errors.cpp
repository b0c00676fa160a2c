/*
 * Turns failures into the system's error numbers: ErrorNumberOf rethrows a held exception to sort
 * it by type, and FailureNumber passes it the one being handled.
 */
#include "platform/errors.h"

#include <new>
#include <stdexcept>

namespace kv {

void RaiseError(int number) { throw VcError{number}; }

int FailureNumber() {
  try {
    // With no exception being handled, this bare throw calls std::terminate.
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
    return 7;
  } catch (const std::out_of_range&) {
    return 9;
  } catch (const std::length_error&) {
    return 14;
  } catch (const std::exception&) {
    return 5;
  } catch (...) {
    return 5;
  }
}

}  // namespace kv
