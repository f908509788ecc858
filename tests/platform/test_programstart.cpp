// Starting another program: the parameter text of a Windows command line as arguments.
#include "platform/ProgramStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lodgeview {
namespace {

using Strings = std::vector<std::string>;

TEST(SplitCommandLine, BlanksSeparateQuotesGroup)
{
    EXPECT_EQ(SplitCommandLine("127.0.0.1 :8080"), (Strings{"127.0.0.1", ":8080"}));
    EXPECT_EQ(SplitCommandLine("127.0.0.1 "), (Strings{"127.0.0.1"}));
    EXPECT_EQ(SplitCommandLine("  a \t b  "), (Strings{"a", "b"}));
    EXPECT_EQ(SplitCommandLine("\"a b\" c\"d e\"f \"\""), (Strings{"a b", "cd ef", ""}));
    EXPECT_EQ(SplitCommandLine(""), Strings{});
}

} // namespace
} // namespace lodgeview
