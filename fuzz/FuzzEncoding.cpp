// Character sets on arbitrary bytes: the first byte chooses a set and a piece size, the rest is
// the text.
//
// Beyond "no crash", each input checks: the text read as UTF-8 is handed on whole exactly when a
// plain decoder written here finds it valid, and otherwise up to the fault, with the fault's
// line; read in the chosen set, byte by byte or in pieces, it gives the same as in one piece,
// and a one-byte set's bytes as they are; written to the chosen set as UTF-8 or as text in a
// one-byte set, byte by byte or in pieces, the output and the count of characters without a
// form are those of one piece; and valid UTF-8 without U+FFFD written as UTF-16LE has
// one mark, no character without a form, and reads back as the same text.

#include "FuzzCheck.h"
#include "InputCharsetSource.h"
#include "OutputCharsetSink.h"

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
constexpr const char* kSets[] = {"windows-1250", "windows-1251", "ISO-8859-2",  "UTF-8",
                                 "UTF-16LE",     "UTF-16",       "ISO-2022-JP", "UTF-7"};

/// The length of the valid UTF-8 prefix of svText, decoded the plain way: the lead byte's
/// leading ones give the length, and the value must need that length and be a scalar value.
std::size_t ValidUtf8Prefix(std::string_view svText, bool& bHasReplacement)
{
    bHasReplacement = false;
    std::size_t nPos = 0;
    while (nPos < svText.size())
    {
        const auto cLead = static_cast<unsigned char>(svText[nPos]);
        int nLength = 0;
        while (nLength < 8 && (cLead << nLength & 0x80) != 0)
            ++nLength;
        if (nLength == 0)
        {
            ++nPos;
            continue;
        }
        if (nLength == 1 || nLength > 4 || nPos + static_cast<std::size_t>(nLength) > svText.size())
            return nPos;
        std::uint32_t nValue = cLead & (0x7Fu >> nLength);
        for (int i = 1; i < nLength; ++i)
        {
            const auto c = static_cast<unsigned char>(svText[nPos + static_cast<std::size_t>(i)]);
            if ((c & 0xC0) != 0x80)
                return nPos;
            nValue = nValue << 6 | (c & 0x3Fu);
        }
        const std::uint32_t nLeast = nLength == 2 ? 0x80 : nLength == 3 ? 0x800 : 0x10000;
        if (nValue < nLeast || nValue > 0x10FFFF || (nValue >= 0xD800 && nValue <= 0xDFFF))
            return nPos;
        bHasReplacement = bHasReplacement || nValue == 0xFFFD;
        nPos += static_cast<std::size_t>(nLength);
    }
    return nPos;
}

struct Read
{
    std::string strText;
    std::optional<std::uint64_t> nLine;
};

Read Decode(std::string_view svInput, const char* szSet, std::size_t nPiece, std::size_t nRead)
{
    const std::optional<InputCharset> charset = ResolveInputCharset(szSet);
    Check(charset.has_value(), "a known set resolves");
    std::unique_ptr<CInputCharsetSource> pSource =
        CInputCharsetSource::Open(std::make_unique<CMemorySource>(svInput, nPiece), *charset);
    Check(pSource != nullptr, "a resolved set opens");
    Read read;
    std::string strBuffer(nRead, '\0');
    while (const std::size_t nCount = pSource->Read(strBuffer.data(), nRead))
        read.strText.append(strBuffer, 0, nCount);
    read.nLine = pSource->NotValidLine();
    Check(pSource->Failed() == read.nLine.has_value(), "a source fails exactly when not valid");
    return read;
}

struct Written
{
    std::string strBytes;
    std::uint64_t nNoForm = 0;
};

Written Encode(std::string_view svText, const char* szSet, std::size_t nPiece,
               const CByteCharset* pFrom = nullptr)
{
    Written written;
    const std::optional<OutputCharset> charset = ResolveOutputCharset(szSet, false);
    Check(charset.has_value(), "a known set resolves");
    CharactersWithoutForm noForm;
    std::unique_ptr<COutputCharsetSink> pSink = COutputCharsetSink::Open(
        std::make_unique<CStringSink>(written.strBytes), *charset, noForm, pFrom);
    Check(pSink != nullptr, "a resolved set opens");
    for (std::size_t nPos = 0; nPos < svText.size(); nPos += nPiece)
    {
        const std::string_view svPiece = svText.substr(nPos, nPiece);
        Check(pSink->Write(svPiece.data(), svPiece.size()), "a string takes every write");
    }
    Check(pSink->Close(), "a string closes");
    written.nNoForm = noForm.nCount;
    return written;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    std::setlocale(LC_ALL, "C");
    const char* const szSet = kSets[pData[0] % std::size(kSets)];
    const std::size_t nPiece = std::size_t{1} + pData[0] / std::size(kSets) % 7;
    const std::string_view svText(reinterpret_cast<const char*>(pData + 1), nSize - 1);

    bool bHasReplacement = false;
    const std::size_t nValid = ValidUtf8Prefix(svText, bHasReplacement);
    const Read utf8 = Decode(svText, "UTF-8", std::string_view::npos, 4096);
    Check(utf8.strText == svText.substr(0, nValid), "UTF-8 is handed on up to its fault");
    const std::string_view svBefore = svText.substr(0, nValid);
    Check(utf8.nLine == (nValid == svText.size()
                             ? std::nullopt
                             : std::optional<std::uint64_t>(
                                   1 + std::count(svBefore.begin(), svBefore.end(), '\n'))),
          "the fault's line counts the line feeds before it");

    const Read whole = Decode(svText, szSet, std::string_view::npos, 4096);
    const Read pieces = Decode(svText, szSet, nPiece, 1);
    Check(pieces.strText == whole.strText && pieces.nLine == whole.nLine,
          "reading in pieces changes nothing");

    if (ResolveInputCharset(szSet)->byteCharset)
        Check(svText.substr(0, whole.strText.size()) == whole.strText,
              "a one-byte set's bytes go on as they are");

    // The text as UTF-8, and as bytes of a one-byte set.
    static const std::optional<CByteCharset> kFrom = CByteCharset::Read("windows-1251");
    for (const CByteCharset* pFrom : {static_cast<const CByteCharset*>(nullptr), &*kFrom})
    {
        const Written once = Encode(svText, szSet, svText.size() + 1, pFrom);
        for (const std::size_t nWrite : {std::size_t{1}, nPiece})
        {
            const Written split = Encode(svText, szSet, nWrite, pFrom);
            Check(split.strBytes == once.strBytes && split.nNoForm == once.nNoForm,
                  "writing in pieces changes nothing");
        }
    }
    if (nValid < svText.size())
        Check(Encode(svText, "UTF-8", svText.size() + 1).nNoForm > 0,
              "what is not UTF-8 has no form");

    if (nValid == svText.size() && !bHasReplacement)
    {
        const Written utf16 = Encode(svText, "UTF-16LE", nPiece);
        Check(utf16.nNoForm == 0, "UTF-16 holds every character");
        Check(utf16.strBytes.compare(0, 2, "\xFF\xFE") == 0, "UTF-16 begins with its mark");
        const Read back =
            Decode(std::string_view(utf16.strBytes).substr(2), "UTF-16LE", nPiece, 4096);
        Check(!back.nLine && back.strText == svText, "UTF-16 reads back as the text");
    }
    return 0;
}
