/*
 * The problem's sentence, line-feed-ended unless its kind is invalidFrameRate.
 */
#include "ProblemWindowText.h"

std::string ProblemWindowText(const Problem& problem)
{
    std::string strText = ProblemSentence(problem);
    if (problem.kind != ProblemKind::invalidFrameRate)
        strText += '\n';
    return strText;
}
