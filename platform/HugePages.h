#pragma once

#include <cstddef>

// Asks the kernel to back a large fresh buffer with huge pages: for a large
// document the 4 KiB page faults of a new buffer cost about as much as the
// conversion that fills it. Does nothing for small buffers or elsewhere.
void adviseHugePages(void *data, std::size_t size);
