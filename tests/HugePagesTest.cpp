/*
 * Checks ReadsHugePagesTunable against a table of version strings: 2.35 and later give true, while
 * older, incomplete, empty or non-numeric ones give false.
 */
#include "platform/HugePages.h"

#include <gtest/gtest.h>

TEST(HugePages, RestartOnlyForALibraryThatReadsTheTunable)
{
    struct TRow {
        const char* Version;
        bool Reads;
    };
    for (const TRow row : {TRow {"2.34", false}, TRow {"2.35", true}, TRow {"2.36", true},
             TRow {"2.40.9000", true}, TRow {"3.0", true}, TRow {"1.99", false}, TRow {"2", false},
             TRow {"", false}, TRow {"glibc", false}})
        EXPECT_EQ(ReadsHugePagesTunable(row.Version), row.Reads) << row.Version;
}
