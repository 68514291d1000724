// The command line on Windows: arguments from UTF-16, messages to the console in its characters,
// standard streams in binary, and patterns expanded here, since Windows shells leave them.
#include "CommandLine.h"
#include "WindowsCommandLine.h"
#include "WindowsPath.h"
#include "iconv.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace
{
/// The names of the entries of the folder a pattern's folder part names ("" for the working
/// folder).
std::vector<std::string> FolderNames(std::string_view svFolder)
{
    std::wstring strSearch = SystemPath(svFolder.empty() ? "." : svFolder);
    if (!strSearch.ends_with(L'\\'))
        strSearch += L'\\';
    strSearch += L'*';
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE hFind = FindFirstFileExW(strSearch.c_str(), FindExInfoBasic, &found,
                                    FindExSearchNameMatch, nullptr, 0);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(Utf8FromUtf16(found.cFileName));
    } while (FindNextFileW(hFind, &found) != 0);
    FindClose(hFind);
    return names;
}
} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> arguments = Utf8Arguments();
    if (arguments.empty())
        arguments.assign(argv, argv + argc);
    return arguments;
}

void PrepareStandardStreams()
{
    // Text mode would turn LF into CR LF on the way out and drop CR and Ctrl+Z on the way in.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

void WriteMessage(std::string_view svText)
{
    WriteStandardError(svText);
}

std::vector<std::string> ExpandedInputs(CDisk& disk, const std::vector<std::string>& inputs)
{
    std::vector<std::string> expanded;
    for (const std::string& strInput : inputs)
    {
        std::vector<std::string> matched;
        if (HasWildcard(strInput) && !disk.Exists(strInput))
        {
            const std::string_view svFolder =
                std::string_view(strInput).substr(0, LastComponentAt(strInput));
            matched = ExpandWildcard(strInput, FolderNames(svFolder));
        }
        if (matched.empty())
            expanded.push_back(strInput);
        else
            expanded.insert(expanded.end(), matched.begin(), matched.end());
    }
    return expanded;
}

std::string CharsetNamesHint()
{
    std::string strHint = "known here:";
    for (const std::string& strName : WindowsCharsetNames())
        strHint += " " + strName;
    return strHint;
}

std::string CharsetNamesHelp()
{
    // The list itself: no command on Windows gives it, and EUC-KR and GB18030 depend on the system.
    return "one of the names " + CharsetNamesHint();
}
