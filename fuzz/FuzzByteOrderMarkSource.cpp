// The source decoder on arbitrary bytes, against the decoding written here on its own: in any
// pieces and reads, it gives what the marked form says (the bytes unchanged without a mark),
// says whether there was a mark, and hands on a read failure with what came before it; a text
// that is valid UTF-8 reads the same from each UTF-16 and UTF-32 form. Input layout
// (FuzzedDataProvider): the bytes, then the piece size, the read size and a fault from the last
// bytes.

#include "ByteOrderMarkSource.h"
#include "FaultInjectingHost.h"
#include "FuzzCheck.h"
#include "ReferenceDecoding.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace
{
struct Read
{
    bool bMarked = false;
    std::string strText;
    bool bFailed = false;
    int nError = 0;
};

/// Everything the decoder gives over the bytes in pieces of nPiece, taken in reads of nRead; the
/// mark asked for first when told, else after the text.
Read DecodeWithProduct(std::string_view bytes, std::size_t nPiece, std::size_t nRead,
                       const testsupport::FileFaults& faults, bool bMarkFirst)
{
    testsupport::CFaultInjectingHost files(bytes, faults, nPiece);
    Read read;
    {
        CByteOrderMarkSource source(files.OpenSource("in.srt").pStream);
        if (bMarkFirst)
            read.bMarked = source.Marked();
        std::string strBuffer(nRead, '\0');
        while (const std::size_t nCount = source.Read(strBuffer.data(), nRead))
        {
            Check(nCount <= nRead, "a read gave more than asked");
            read.strText.append(strBuffer, 0, nCount);
        }
        Check(source.Read(strBuffer.data(), nRead) == 0, "a read after the end gave bytes");
        if (!bMarkFirst)
            read.bMarked = source.Marked();
        read.bFailed = source.Failed();
        read.nError = source.Error();
    }
    Check(files.m_nOpen == 0, "the source was not released");
    return read;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider provider(pData, nSize);
    const std::size_t nPiece = provider.ConsumeIntegralInRange<std::size_t>(1, 256);
    const std::size_t nRead = provider.ConsumeIntegralInRange<std::size_t>(1, 300);
    const auto nFault = provider.ConsumeIntegral<std::uint8_t>();
    const std::string strBytes = provider.ConsumeRemainingBytesAsString();
    const bool bMarkFirst = (nFault & 1) != 0;

    const Decoded expected = ReferenceDecode(strBytes);
    const Read read = DecodeWithProduct(strBytes, nPiece, nRead, {}, bMarkFirst);
    Check(read.bMarked == expected.bMarked, "mark found by one decoder only");
    Check(read.strText == expected.strText, "decoded text differs");
    Check(!read.bFailed && read.nError == 0, "a failure without a failed read");

    // A read failure after some of the bytes: what came before it is handed on, and the failure
    // with its error number.
    if (nFault >= 128)
    {
        const std::size_t nReadable = strBytes.size() * (nFault % 17) / 16;
        const Read cut = DecodeWithProduct(strBytes, nPiece, nRead,
                                           {.nReadable = nReadable, .nReadError = EIO}, bMarkFirst);
        const Decoded before = ReferenceDecode(std::string_view(strBytes).substr(0, nReadable));
        Check(cut.strText == before.strText, "the text before a failure differs");
        Check(cut.bFailed && cut.nError == EIO, "a read failure not handed on");
    }

    // The same text in every UTF-16 and UTF-32 form reads as that text.
    struct Form
    {
        const char* szName;
        std::size_t nUnit;
        bool bBigEndian;
    };
    static constexpr Form kForms[] = {{"UTF-16 LE", 2, false},
                                      {"UTF-16 BE", 2, true},
                                      {"UTF-32 LE", 4, false},
                                      {"UTF-32 BE", 4, true}};
    const auto codePoints = expected.bMarked ? std::nullopt : CodePoints(strBytes);
    for (const Form& form : kForms)
    {
        // A UTF-16 LE text that begins with U+0000 reads as UTF-32 LE: its mark comes first.
        if (!codePoints || (form.nUnit == 2 && !form.bBigEndian && !codePoints->empty() &&
                            codePoints->front() == 0))
            continue;
        const Read formRead = DecodeWithProduct(Encode(*codePoints, form.nUnit, form.bBigEndian),
                                                nPiece, nRead, {}, bMarkFirst);
        Check(formRead.bMarked && formRead.strText == strBytes, "a marked form read otherwise",
              form.szName);
    }
    return 0;
}
