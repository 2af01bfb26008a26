/*
 * Checks MatchesFileFilter against a table of filter and name pairs, and
 * FileFilter::takesEverything on a few filters. The rows show the rules. An empty filter, a blank
 * filter or "[All Files]" in any case takes every name. Patterns split on ";" are trimmed and
 * empty ones are skipped. Matching ignores case. A three-letter extension also takes a longer one
 * that begins with it.
 */
#include <FileFilter.h>

#include <QString>
#include <gtest/gtest.h>

namespace folionix {
namespace {

TEST(FileFilter, MatchesAsTheServersThePagesComeFromDo)
{
    struct Case
    {
        const char* filter;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"", "README", true},
        {"   ", "x.bin", true},
        {"[All Files]", ".hidden", true},
        {"  [aLL fILES]  ", "Makefile", true},
        {"*.*", "Makefile", true},
        {"*.*", "a.b.c", true},
        {"*.asp", "DEFAULT.ASP", true},
        {"*.asp", "default.asp.bak", false},
        {"*.asp;*.htm", "index.HTM", true},
        {"*.asp;*.htm", "style.css", false},
        {"*.htm", "page.html", true},
        {"*.htm", "a.htm.bak", false},
        {"*.htm", "page.ht", false},
        {"*.asp", "handler.aspx", true},
        {"*.css", "site.css", true},
        {"*.js", "app.json", false}, // a two-letter extension takes no longer one
        {"page?.asp", "page1.asp", true},
        {"page?.asp", "page12.asp", false},
        {" *.asp ; *.inc ", "top.inc", true},
        {";;*.asp;;", "a.asp", true},
        {"*.h*", "x.hpp", true},
        {"global.asa", "GLOBAL.ASA", true},
        {"global.asa", "global.asax", true},
        {"*.[ch]", "x.c", true},
    };
    // Each failure prints its filter and name, so the broken row can be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileFilter(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)), c.matches)
            << '"' << c.filter << "\" on " << c.name;
}

TEST(FileFilter, KnowsWhenItTakesEverything)
{
    EXPECT_TRUE(FileFilter(QString()).takesEverything());
    // A "*.*" anywhere in the list makes the whole filter take everything, and so does a list that
    // holds only blanks and separators.
    EXPECT_TRUE(FileFilter(QStringLiteral("*.asp;*.*")).takesEverything());
    EXPECT_TRUE(FileFilter(QStringLiteral(" ; ")).takesEverything());
    EXPECT_FALSE(FileFilter(QStringLiteral("*.asp")).takesEverything());
}

} // namespace
} // namespace folionix
