#include <HeapSetup.h>

#include <gtest/gtest.h>

using namespace folionix;

// The program's second start asks for huge heap pages through GLIBC_TUNABLES and then puts the
// user's value back for what it starts: whatever the user had must come back exactly.
TEST(HeapSetup, TheUsersTunablesComeBackAsTheyWere)
{
    struct Case
    {
        const char* user;
        std::optional<std::string> started;
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=0", "glibc.malloc.check=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=0:glibc.malloc.tcache_count=0",
         "glibc.malloc.check=0:glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        // The user already decides about huge pages: no second start.
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.check=0:glibc.malloc.hugetlb=2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user ? c.user : "(unset)");
        const std::optional<std::string> started = tunablesWithHugePages(c.user);
        EXPECT_EQ(started, c.started);
        if (!started)
            continue;
        const std::optional<std::string> back = tunablesWithoutHugePages(started->c_str());
        EXPECT_EQ(back, c.user ? std::optional<std::string>(c.user) : std::nullopt);
    }
}
