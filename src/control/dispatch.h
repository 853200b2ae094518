// From a menu key to its operation: the one table a newcomer reads to find any operation.
#pragma once

#include <cstdint>

namespace zorva {

using OperationFn = void (*)();

// The operation of a menu key, or nullptr when the key has none.
OperationFn FindOperation(uint8_t key);

}  // namespace zorva
