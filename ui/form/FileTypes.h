// The file types the window's choosers offer, and what each type of the Save chooser writes.
// Every view shows them in its own chooser's syntax.
#pragma once

#include "ConversionRun.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

/// One entry of a chooser's list of types.
struct FileType
{
    std::string_view svName;     ///< as the user sees it: "Text Files (*.txt)"
    std::string_view svPatterns; ///< the names it shows, ";" between patterns: "*.sub;*.txt"
    std::string_view svSuffix;   ///< added to a confirmed name that has no extension
};

/// One type of the Save chooser and the output it stands for.
struct OutputType
{
    FileType type;
    std::string_view svKey;       ///< how the settings file names it
    std::string_view svOutputSet; ///< empty: the source's bytes as the window always wrote them
    std::string_view svOtherSet;  ///< the set of an unmarked source that is not valid UTF-8
};

/// The Browse chooser's types, the first shown first.
inline constexpr std::array<FileType, 4> kSourceTypes{{
    {"SubRip Files (*.srt)", "*.srt", "srt"},
    {"MicroDVD Files (*.sub;*.txt)", "*.sub;*.txt", "srt"},
    {"Text Files (*.txt)", "*.txt", "srt"},
    {"All files (*.*)", "*", "srt"},
}};

/// The Save chooser's types: "Text Files" first, as the window has always written, then a type
/// per code page that players read, UTF-8 without a mark, and "All files" as "Text Files".
inline constexpr std::array<OutputType, 11> kOutputTypes{{
    {{"Text Files (*.txt)", "*.txt", "txt"}, "Text", "", ""},
    {{"MicroDVD for players, Central European windows-1250 (*.sub)", "*.sub", "sub"},
     "windows-1250",
     "windows-1250",
     "windows-1250"},
    {{"MicroDVD for players, Cyrillic windows-1251 (*.sub)", "*.sub", "sub"},
     "windows-1251",
     "windows-1251",
     "windows-1251"},
    {{"MicroDVD for players, Western windows-1252 (*.sub)", "*.sub", "sub"},
     "windows-1252",
     "windows-1252",
     "windows-1252"},
    {{"MicroDVD for players, Greek windows-1253 (*.sub)", "*.sub", "sub"},
     "windows-1253",
     "windows-1253",
     "windows-1253"},
    {{"MicroDVD for players, Turkish windows-1254 (*.sub)", "*.sub", "sub"},
     "windows-1254",
     "windows-1254",
     "windows-1254"},
    {{"MicroDVD for players, Hebrew windows-1255 (*.sub)", "*.sub", "sub"},
     "windows-1255",
     "windows-1255",
     "windows-1255"},
    {{"MicroDVD for players, Arabic windows-1256 (*.sub)", "*.sub", "sub"},
     "windows-1256",
     "windows-1256",
     "windows-1256"},
    {{"MicroDVD for players, Baltic windows-1257 (*.sub)", "*.sub", "sub"},
     "windows-1257",
     "windows-1257",
     "windows-1257"},
    {{"MicroDVD, UTF-8 (*.txt)", "*.txt", "txt"}, "UTF-8", "UTF-8", "windows-1252"},
    {{"All files (*.*)", "*", "txt"}, "All", "", ""},
}};

/// The chooser entries of the Save chooser's types, in their order.
std::vector<FileType> OutputFileTypes();

/// The type a settings value names; the first for any other value.
std::size_t OutputTypeIndex(std::string_view svKey);

/// How a run writes the type: a code-page type converts the text and turns SubRip tags into
/// MicroDVD codes. Every type re-times a MicroDVD source by its rate line.
ConversionOptions OutputTypeOptions(const OutputType& type);
