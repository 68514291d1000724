/*
 * Bridges the program's UTF-8 strings and Windows: arguments come from the UTF-16 command line,
 * error text goes to a console as UTF-16 or to a redirected handle as raw bytes, and wildcards
 * match file names. Pattern and name both pass through UpperAsNames so letters match in either
 * case. Matches backtracks to the last '*', and ExpandWildcard filters a caller-supplied list of
 * folder names into sorted paths.
 */
#include "WindowsCommandLine.h"

#include "WindowsPath.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

namespace
{
/// A whole character at p: one unit, or two for a surrogate pair.
std::size_t CharLength(std::wstring_view svText, std::size_t nAt)
{
    const wchar_t c = svText[nAt];
    // A high surrogate followed by a low one counts as 2; a lone surrogate counts as 1.
    return c >= 0xD800 && c <= 0xDBFF && nAt + 1 < svText.size() && svText[nAt + 1] >= 0xDC00 &&
                   svText[nAt + 1] <= 0xDFFF
               ? 2
               : 1;
}

bool Matches(std::wstring_view svPattern, std::wstring_view svName)
{
    // The classic scan: on a mismatch, the last '*' takes one more character.
    std::size_t nPattern = 0;
    std::size_t nName = 0;
    // Position of the last '*' seen, and where in the name its match began.
    std::size_t nStar = std::wstring_view::npos;
    std::size_t nStarName = 0;
    while (nName < svName.size())
    {
        if (nPattern < svPattern.size() && svPattern[nPattern] == L'*')
        {
            nStar = nPattern++;
            nStarName = nName;
            continue;
        }
        const std::size_t nLength = CharLength(svName, nName);
        if (nPattern < svPattern.size() &&
            (svPattern[nPattern] == L'?' ||
             svPattern.substr(nPattern, nLength) == svName.substr(nName, nLength)))
        {
            // '?' takes one pattern unit but a whole name character, so it matches a surrogate
            // pair.
            nPattern += svPattern[nPattern] == L'?' ? 1 : nLength;
            nName += nLength;
            continue;
        }
        if (nStar == std::wstring_view::npos)
            return false;
        // Backtrack: "*b" against "ab" fails at 'a', so the star absorbs 'a' and the scan resumes
        // at name index 1, where 'b' matches.
        nPattern = nStar + 1;
        nStarName += CharLength(svName, nStarName);
        nName = nStarName;
    }
    // Trailing stars match the empty rest, so "a*" matches "a".
    while (nPattern < svPattern.size() && svPattern[nPattern] == L'*')
        ++nPattern;
    return nPattern == svPattern.size();
}
} // namespace

std::vector<std::string> Utf8Arguments()
{
    int nCount = 0;
    wchar_t** ppArguments = CommandLineToArgvW(GetCommandLineW(), &nCount);
    std::vector<std::string> arguments;
    // On failure the result is empty, and ProgramArguments falls back to argv.
    if (ppArguments == nullptr)
        return arguments;
    for (int i = 0; i < nCount; ++i)
        arguments.push_back(Utf8FromUtf16(ppArguments[i]));
    LocalFree(ppArguments);
    return arguments;
}

void WriteStandardError(std::string_view svText)
{
    HANDLE hError = GetStdHandle(STD_ERROR_HANDLE);
    DWORD nMode = 0;
    DWORD nWritten = 0;
    // GetConsoleMode succeeds only for a console handle.
    if (GetConsoleMode(hError, &nMode) != 0)
    {
        const std::wstring strText = Utf16FromUtf8(svText);
        WriteConsoleW(hError, strText.data(), static_cast<DWORD>(strText.size()), &nWritten,
                      nullptr);
        return;
    }
    // Repeats for partial writes and stops on failure or zero bytes written.
    while (!svText.empty() &&
           WriteFile(hError, svText.data(), static_cast<DWORD>(svText.size()), &nWritten,
                     nullptr) != 0 &&
           nWritten > 0)
        svText.remove_prefix(nWritten);
}

bool HasWildcard(std::string_view svPath)
{
    return HasWildcardName(svPath);
}

bool MatchesWildcard(std::string_view svPattern, std::string_view svName)
{
    return Matches(UpperAsNames(Utf16FromUtf8(svPattern)), UpperAsNames(Utf16FromUtf8(svName)));
}

std::vector<std::string> ExpandWildcard(std::string_view svPattern,
                                        const std::vector<std::string>& folderNames)
{
    const std::size_t nName = LastComponentAt(svPattern);
    const std::wstring strPattern = UpperAsNames(Utf16FromUtf8(svPattern.substr(nName)));
    std::vector<std::string> paths;
    for (const std::string& strName : folderNames)
    {
        if (strName != "." && strName != ".." &&
            Matches(strPattern, UpperAsNames(Utf16FromUtf8(strName))))
            paths.push_back(std::string(svPattern.substr(0, nName)) + strName);
    }
    // Sorts by the UTF-8 bytes of each whole path.
    std::sort(paths.begin(), paths.end());
    return paths;
}
