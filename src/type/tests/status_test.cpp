// The one error convention: a failure carries the user's text as formatted,
// and joining keeps both messages in order, a success adding nothing.
#include "type/status.h"

#include <gtest/gtest.h>

TEST(Status, CarriesItsMessageAndJoinsInOrder)
{
    const Status ok;
    const Status a = failure("%s: can't open %s: %s\n", "readResult()", "x-oddresult", "No such file");
    const Status b = failure("second %d\n", 2);
    EXPECT_TRUE(ok.ok());
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(a.message(), "readResult(): can't open x-oddresult: No such file\n");

    struct Case {
        const Status& first;
        const Status& second;
        bool ok;
        std::string message;
    };
    const Case cases[] = {
        {ok, ok, true, ""},
        {a, ok, false, a.message()},
        {ok, b, false, "second 2\n"},
        {a, b, false, a.message() + "second 2\n"},
    };
    for (const Case& c : cases) {
        const Status j = joined(c.first, c.second);
        EXPECT_EQ(j.ok(), c.ok);
        EXPECT_EQ(j.message(), c.message);
    }
    // A long message is formatted whole.
    const std::string long_text(5000, 'x');
    EXPECT_EQ(failure("%s", long_text.c_str()).message(), long_text);
}
