// The notes behind a problem's sentence on the command line; the sentences themselves are compared
// with the window's texts (tests/ui/ProblemWindowTextTest.cpp).

#include "Problem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace
{
// The command line tells the source line behind the sentence; a count of characters names the
// first of them.
TEST(ProblemLineNote, NamesTheLineAsTheKindMeansIt)
{
    const struct
    {
        Problem problem;
        const char* szNote;
    } cases[] = {
        {{.kind = ProblemKind::invalidFormat, .nLine = 6}, " (line 6)"},
        {{.kind = ProblemKind::notValid, .nLine = 12}, " (line 12)"},
        {{.kind = ProblemKind::noForm, .nLine = 88, .nCount = 3}, " (first on line 88)"},
        {{.kind = ProblemKind::noForm, .nCount = 3}, ""},
        {{.kind = ProblemKind::cantRead, .nSystemError = EIO}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szNote);
        EXPECT_EQ(ProblemLineNote(c.problem), c.szNote);
    }
}
} // namespace
