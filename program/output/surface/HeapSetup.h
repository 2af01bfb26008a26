#pragma once

#include <optional>
#include <string>

namespace folionix {

// A run that keeps its document (the preview, a kept listing) fills hundreds of megabytes of small
// allocations, and where the kernel hands out transparent huge pages only on request ("madvise"),
// every 4 KB of it is a page fault of its own: a fifth to a third of such a run. glibc asks for huge
// pages for its heap when its tunable glibc.malloc.hugetlb is 1, and tunables are read only when a
// process starts; so, first thing in main(), the program starts itself again with that tunable when
// it would help, and the programs it starts later see the environment the user gave it.
// Does nothing under a sanitizer's allocator, under valgrind, when huge pages are always or never
// given, when the user's GLIBC_TUNABLES already decides, or when the new start fails.
// worthIt, when given, decides on the first start whether this run gains from huge pages (it is not
// asked again on the second, which only puts the user's environment back).
void useHugePagesForTheHeap(int argc, char** argv, bool (*worthIt)(int argc, char** argv) = nullptr);

// GLIBC_TUNABLES with the heap's huge pages asked for, or nothing when the value already decides.
std::optional<std::string> tunablesWithHugePages(const char* tunables);
// GLIBC_TUNABLES as it was before tunablesWithHugePages, or nothing when it was unset.
std::optional<std::string> tunablesWithoutHugePages(const char* tunables);

} // namespace folionix
