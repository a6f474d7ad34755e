/*
 * Rounds the buffer inward to whole 2 MiB pages, so that the advice never covers memory outside
 * it.
 */
#include "platform/HugePages.h"

#include <QtGlobal>

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void adviseHugePages(void *data, std::size_t size)
{
#ifdef __linux__
    constexpr std::uintptr_t huge = 2 * 1024 * 1024;
    if (size < 4 * huge)
        return;
    // 16 MiB starting at 1 MiB gives the range from 2 to 16 MiB.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
