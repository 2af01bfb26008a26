#include "HeapSetup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define FOLIONIX_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FOLIONIX_OWN_ALLOCATOR 1
#endif

namespace folionix {

namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb";
constexpr const char* kHugePages = "glibc.malloc.hugetlb=1";
// Set for the new start only: its GLIBC_TUNABLES is ours, to be put back as the user had it.
constexpr const char* kRestarted = "FOLIONIX_HEAP_RESTARTED";

// Huge pages are handed out only where a program asks for them.
[[maybe_unused]] bool hugePagesOnRequest()
{
    FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!file)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && std::strstr(line, "[madvise]") != nullptr;
}

[[maybe_unused]] bool underValgrind()
{
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload") != nullptr;
}

// Started through the dynamic loader by name (ld-linux-x86-64.so.2 PROGRAM): the process's file is
// the loader, which would take the program's first argument for the program.
[[maybe_unused]] bool startedThroughTheLoader()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return true;
    path[length] = '\0';
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    return std::strncmp(name, "ld-", 3) == 0 || std::strstr(name, ".so") != nullptr;
}

} // namespace

std::optional<std::string> tunablesWithHugePages(const char* tunables)
{
    if (!tunables || !*tunables)
        return std::string(kHugePages);
    if (std::strstr(tunables, kTunable))
        return std::nullopt;
    return std::string(tunables) + ':' + kHugePages;
}

std::optional<std::string> tunablesWithoutHugePages(const char* tunables)
{
    if (!tunables)
        return std::nullopt;
    const std::string value(tunables);
    const std::string suffix = std::string(":") + kHugePages;
    if (value == kHugePages)
        return std::nullopt;
    if (value.size() > suffix.size() &&
        value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0)
        return value.substr(0, value.size() - suffix.size());
    return value;
}

void useHugePagesForTheHeap(int argc, char** argv, bool (*worthIt)(int argc, char** argv))
{
#if defined(__GLIBC__) && defined(__linux__) && !defined(FOLIONIX_OWN_ALLOCATOR)
    // The environment as the user gave it, for this process and what it starts.
    const auto restore = [](const std::optional<std::string>& tunables) {
        if (tunables)
            setenv("GLIBC_TUNABLES", tunables->c_str(), 1);
        else
            unsetenv("GLIBC_TUNABLES");
        unsetenv(kRestarted);
    };
    if (std::getenv(kRestarted)) {
        // This is the second start: the heap has its huge pages.
        restore(tunablesWithoutHugePages(std::getenv("GLIBC_TUNABLES")));
        return;
    }
    if (!argv || !argv[0] || !hugePagesOnRequest() || underValgrind() || startedThroughTheLoader() ||
        (worthIt && !worthIt(argc, argv)))
        return;
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> tunables = tunablesWithHugePages(before);
    if (!tunables)
        return;
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("GLIBC_TUNABLES", tunables->c_str(), 1);
    setenv(kRestarted, "1", 1);
    execv("/proc/self/exe", argv);
    // Not started again (the program file replaced, /proc missing): run on as it is.
    restore(kept);
#else
    (void)argc;
    (void)argv;
    (void)worthIt;
#endif
}

} // namespace folionix
