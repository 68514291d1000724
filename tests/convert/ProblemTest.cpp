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
        // What was skipped where nothing read: its timing lines.
        {{.kind = ProblemKind::nothingRead, .nLine = 1, .nCount = 17},
         " (17 timing lines, none readable; first on line 1)"},
        {{.kind = ProblemKind::nothingRead, .nLine = 3, .nCount = 1},
         " (1 timing line, not readable; first on line 3)"},
        {{.kind = ProblemKind::nothingRead, .nLine = 2}, " (no timing line; first on line 2)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szNote);
        EXPECT_EQ(ProblemLineNote(c.problem), c.szNote);
    }
}
} // namespace
