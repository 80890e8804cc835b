/*
 * Routes the global operator new through a counting malloc, with matching deletes that call free.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
unsigned long long allocations = 0;
} // namespace

unsigned long long HeapAllocationCount() { return allocations; }

void* operator new(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which would throw here.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
