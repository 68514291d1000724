#include "SystemFileChooser.h"

#include "WideText.h"

#include <commdlg.h>

#include <algorithm>

namespace
{

// Room for a long path: the chooser fails rather than cut a name.
constexpr std::size_t kPathChars = 32768;

std::wstring Wide(std::string_view svText)
{
    return Utf16FromUtf8(svText);
}

} // namespace

std::wstring ChooserFilter(const std::vector<FileType>& types)
{
    std::wstring strFilter;
    for (const FileType& type : types)
    {
        strFilter += Wide(type.svName);
        strFilter += L'\0';
        strFilter += Wide(type.svPatterns);
        strFilter += L'\0';
    }
    strFilter += L'\0';
    return strFilter;
}

std::optional<ChosenFile> ShowSystemFileChooser(HWND hOwner, FileChoice eChoice,
                                                const std::string& strInitialName,
                                                const std::vector<FileType>& types,
                                                std::size_t nInitialType)
{
    const bool bOpen = eChoice == FileChoice::Source;
    const std::wstring strFilter = ChooserFilter(types);
    // The selected type's suffix: the system puts it on a name without an extension, and, when
    // the user picks another type, that type's own.
    const std::wstring strDefaultSuffix =
        nInitialType < types.size() ? Wide(types[nInitialType].svSuffix) : std::wstring();
    const std::wstring strInitial = Wide(strInitialName);

    const auto show = [&](const std::wstring& strStart) -> std::optional<ChosenFile>
    {
        std::wstring strFile(kPathChars, L'\0');
        std::copy_n(strStart.begin(), std::min(strStart.size(), kPathChars - 1), strFile.begin());
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = hOwner;
        ofn.lpstrFilter = strFilter.c_str();
        ofn.nFilterIndex = static_cast<DWORD>(nInitialType + 1);
        ofn.lpstrFile = strFile.data();
        ofn.nMaxFile = static_cast<DWORD>(strFile.size());
        ofn.lpstrTitle = bOpen ? L"Open SubRip file" : L"Save MicroDVD file";
        ofn.lpstrDefExt = strDefaultSuffix.empty() ? nullptr : strDefaultSuffix.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                    (bOpen ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
        const BOOL bConfirmed = bOpen ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
        if (bConfirmed == FALSE)
            return std::nullopt;
        strFile.resize(std::wcslen(strFile.c_str()));
        const std::size_t nType = ofn.nFilterIndex > 0 ? ofn.nFilterIndex - 1 : 0;
        return ChosenFile{Utf8FromUtf16(strFile), std::min(nType, types.size() - 1)};
    };

    std::optional<ChosenFile> chosen = show(strInitial);
    // A start the chooser refuses (a folder that is gone, a name it cannot take) is no reason to
    // offer no chooser: it opens again from the name alone, and then from nothing.
    if (!chosen && CommDlgExtendedError() != 0)
    {
        const std::size_t nNameAt = strInitial.find_last_of(L"\\/:");
        chosen =
            show(nNameAt == std::wstring::npos ? std::wstring() : strInitial.substr(nNameAt + 1));
        if (!chosen && CommDlgExtendedError() != 0)
            chosen = show(std::wstring());
    }
    return chosen;
}
