#pragma once
// Counts every call of the global operator new in this process (replaced in allocation_counter.cpp). The count
// is not synchronised: read it around single-threaded work.

unsigned long long HeapAllocationCount();
