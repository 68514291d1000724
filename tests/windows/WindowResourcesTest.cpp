// The resources quorvane.exe carries, read back from the executable as Windows reads them: the
// dialog template field by field against the window's tables, the icon group, the version
// information and the manifest.
#include "WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// Bytes passes this language to FindResourceExW: kEnglishUs is used for the dialog and the
// manifest, and kPolish for the icon group and its images.
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr WORD kPolish = MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT);

// The resource types by number, for the UTF-16 calls.
const LPCWSTR kIconType = MAKEINTRESOURCEW(3);
const LPCWSTR kDialogType = MAKEINTRESOURCEW(5);
const LPCWSTR kIconGroupType = MAKEINTRESOURCEW(14);
const LPCWSTR kManifestType = MAKEINTRESOURCEW(24);

/// A class or menu of the template: a predefined atom, or a name.
struct NameOrAtom
{
    // A named entry sets strName with nAtom 0, and an atom entry sets nAtom with strName empty.
    // Both left empty means the template held a single zero WORD, as for a dialog with no menu.
    WORD nAtom = 0;
    std::wstring strName;
    // Windows compares class names without regard to case, and the resource compiler stores
    // them in capitals.
    bool operator==(const NameOrAtom& other) const
    {
        // Atoms must match exactly and names are compared by ordinal. The TRUE argument makes
        // CompareStringOrdinal ignore case, so a name stored in capitals still equals the table's
        // lower-case spelling.
        return nAtom == other.nAtom &&
               CompareStringOrdinal(strName.c_str(), static_cast<int>(strName.size()),
                                    other.strName.c_str(), static_cast<int>(other.strName.size()),
                                    TRUE) == CSTR_EQUAL;
    }
};

// gtest prints with this when an EXPECT_EQ on two NameOrAtom values fails. A value with no name
// prints as its atom in hex, so a default value shows as atom 0x0.
void PrintTo(const NameOrAtom& name, std::ostream* pOut)
{
    if (name.strName.empty())
        *pOut << "atom 0x" << std::hex << name.nAtom << std::dec;
    else
        *pOut << '"' << Utf8FromUtf16(name.strName) << '"';
}

// One control's entry of the extended template, with its fields in the order the bytes come.
// nExtraBytes is the length of the creation data that ParseTemplate skips after the text.
struct TemplateItem
{
    DWORD nHelpId = 0;
    DWORD nExStyle = 0;
    DWORD nStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    // A DWORD in the template. The table's -1 for labels is compared after a cast to int, so
    // 0xFFFFFFFF reads as -1.
    DWORD nId = 0;
    NameOrAtom windowClass;
    std::wstring strText;
    WORD nExtraBytes = 0;
};

// The header fields in file order, then the font block, then the controls. The font fields stay
// zero unless the dialog style carries DS_SETFONT.
struct DialogTemplate
{
    WORD nVersion = 0;
    WORD nSignature = 0;
    DWORD nHelpId = 0;
    DWORD nExStyle = 0;
    DWORD nStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    NameOrAtom menu;
    NameOrAtom windowClass;
    std::wstring strCaption;
    WORD nPoints = 0;
    WORD nWeight = 0;
    BYTE nItalic = 0;
    BYTE nCharset = 0;
    std::wstring strTypeface;
    std::vector<TemplateItem> items;
};

/// Reads the extended template's bytes in the platform's layout.
class CTemplateReader
{
public:
    // The reader neither owns nor copies the bytes, so pData must outlive it, and nSize bounds
    // every read.
    CTemplateReader(const BYTE* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    // Copies sizeof(T) bytes with memcpy, so an offset that is not a multiple of sizeof(T) is read
    // without a misaligned access. When too few bytes remain, it returns a zero value, leaves the
    // position alone and sets the short flag. No later call clears that flag, so callers check
    // Short() once at the end rather than after every field.
    template <typename T> T Read()
    {
        T value{};
        if (m_nAt + sizeof(T) > m_nSize)
        {
            m_bShort = true;
            return value;
        }
        std::memcpy(&value, m_pData + m_nAt, sizeof(T));
        m_nAt += sizeof(T);
        return value;
    }

    std::wstring ReadText()
    {
        std::wstring strText;
        // Collects UTF-16 units up to the terminating zero, which is not kept. A read past the end
        // also returns 0 and sets the flag, so the loop stops there as well and the text keeps
        // what was read so far.
        for (WORD ch = Read<WORD>(); ch != 0 && !m_bShort; ch = Read<WORD>())
            strText += static_cast<wchar_t>(ch);
        return strText;
    }

    // The first WORD picks the form: 0xFFFF is followed by an atom, 0 means none, and any other
    // value is already the name's first character. For "Spin1" the first WORD is 'S' and ReadText
    // adds "pin1".
    NameOrAtom ReadNameOrAtom()
    {
        const WORD nFirst = Read<WORD>();
        if (nFirst == 0xFFFF)
            return {Read<WORD>(), {}};
        if (nFirst == 0)
            return {};
        return {0, static_cast<wchar_t>(nFirst) + ReadText()};
    }

    // Rounds the position up to a multiple of four, counted from the template's first byte: 37
    // becomes 40 and 40 stays 40. Each control entry starts on such a boundary.
    void AlignToDword() { m_nAt = (m_nAt + 3) & ~std::size_t{3}; }
    // Not bounds-checked. A skip past the end makes the next Read set the short flag.
    void Skip(std::size_t nBytes) { m_nAt += nBytes; }
    bool Short() const { return m_bShort; }

private:
    const BYTE* m_pData;
    std::size_t m_nSize;
    std::size_t m_nAt = 0;
    bool m_bShort = false;
};

/// The executable's resources, loaded as data: nothing of it runs.
class CExecutableResources
{
public:
    // The two flags map the file for its resources only, without running its code. If loading
    // fails, m_hModule stays null, Loaded() reports it and GetLastError gives the reason.
    CExecutableResources()
        : m_hModule(LoadLibraryExW(Utf16FromUtf8(QUORVANE_BIN_DIR "/quorvane.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~CExecutableResources()
    {
        if (m_hModule != nullptr)
            FreeLibrary(m_hModule);
    }
    // Copying is deleted because the destructor frees the module, and two owners would call
    // FreeLibrary twice on one handle.
    CExecutableResources(const CExecutableResources&) = delete;
    CExecutableResources& operator=(const CExecutableResources&) = delete;

    bool Loaded() const { return m_hModule != nullptr; }

    /// The bytes of one resource in one language; empty when there is none.
    std::vector<BYTE> Bytes(LPCWSTR pszType, WORD nId, WORD nLanguage) const
    {
        const HRSRC hFound = FindResourceExW(m_hModule, pszType, MAKEINTRESOURCEW(nId), nLanguage);
        if (hFound == nullptr)
            return {};
        const HGLOBAL hLoaded = LoadResource(m_hModule, hFound);
        const auto* pData = static_cast<const BYTE*>(LockResource(hLoaded));
        if (pData == nullptr)
            return {};
        // The bytes are copied out of the mapped image, so they stay valid after the module is
        // freed. ConverterTemplate relies on this, since its object ends right after parsing.
        return {pData, pData + SizeofResource(m_hModule, hFound)};
    }

private:
    HMODULE m_hModule;
};

// Walks the header, then the optional font block, then nItems controls. The loop also stops once
// the reader runs short, so a cut-off template yields fewer items. The final EXPECT_FALSE reports
// the cut, and WindowFieldsAreTheTables then sees a count that differs from the table's.
DialogTemplate ParseTemplate(const std::vector<BYTE>& bytes)
{
    CTemplateReader reader(bytes.data(), bytes.size());
    DialogTemplate dlg;
    dlg.nVersion = reader.Read<WORD>();
    dlg.nSignature = reader.Read<WORD>();
    dlg.nHelpId = reader.Read<DWORD>();
    dlg.nExStyle = reader.Read<DWORD>();
    dlg.nStyle = reader.Read<DWORD>();
    // The control count sits between the styles and the position, so it is read here and kept for
    // the loop below.
    const WORD nItems = reader.Read<WORD>();
    dlg.x = reader.Read<short>();
    dlg.y = reader.Read<short>();
    dlg.cx = reader.Read<short>();
    dlg.cy = reader.Read<short>();
    dlg.menu = reader.ReadNameOrAtom();
    dlg.windowClass = reader.ReadNameOrAtom();
    dlg.strCaption = reader.ReadText();
    // The font block is present only under DS_SETFONT. Reading it otherwise would take the first
    // control's bytes as the font.
    if ((dlg.nStyle & DS_SETFONT) != 0)
    {
        dlg.nPoints = reader.Read<WORD>();
        dlg.nWeight = reader.Read<WORD>();
        dlg.nItalic = reader.Read<BYTE>();
        dlg.nCharset = reader.Read<BYTE>();
        dlg.strTypeface = reader.ReadText();
    }
    for (WORD i = 0; i < nItems && !reader.Short(); ++i)
    {
        // Each control starts on a four-byte boundary, so the position is aligned before every
        // entry, including the first one after the typeface.
        reader.AlignToDword();
        TemplateItem item;
        item.nHelpId = reader.Read<DWORD>();
        item.nExStyle = reader.Read<DWORD>();
        item.nStyle = reader.Read<DWORD>();
        item.x = reader.Read<short>();
        item.y = reader.Read<short>();
        item.cx = reader.Read<short>();
        item.cy = reader.Read<short>();
        item.nId = reader.Read<DWORD>();
        item.windowClass = reader.ReadNameOrAtom();
        // The title has the same name-or-atom form as the class, but only its name is kept, so a
        // title given by atom reads as empty text.
        const NameOrAtom text = reader.ReadNameOrAtom();
        item.strText = text.strName;
        item.nExtraBytes = reader.Read<WORD>();
        // The creation data follows its count WORD. Skipping it keeps the next alignment and the
        // next control in step.
        reader.Skip(item.nExtraBytes);
        dlg.items.push_back(item);
    }
    EXPECT_FALSE(reader.Short()) << "the template ends before its last control";
    return dlg;
}

// Loads and parses dialog 102 once per test process, in whichever test calls it first, and hands
// every later caller the same value. Failures raised inside the lambda are reported against that
// first test only.
const DialogTemplate& ConverterTemplate()
{
    static const DialogTemplate dlg = []
    {
        const CExecutableResources resources;
        EXPECT_TRUE(resources.Loaded()) << "quorvane.exe did not load: " << GetLastError();
        return ParseTemplate(resources.Bytes(kDialogType, 102, kEnglishUs));
    }();
    return dlg;
}

// The controls as the window's tables give them: class atom or name, identifier, text,
// rectangle in dialog units and style.
constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kStatic = 0x0082;
constexpr WORD kComboBox = 0x0085;
// Style words are compared whole with each control's nStyle, so a change to any bit in the
// resource fails that row.
constexpr DWORD kLabel = 0x50020000;
constexpr DWORD kField = 0x50810080;
constexpr DWORD kPushButton = 0x50010000;
constexpr DWORD kDefaultButton = 0x50010001;
constexpr DWORD kUpDown = 0x500001B6;
constexpr DWORD kCombo = 0x50210142;

// One row of the expected layout. nId is an int so that labels can be written as -1.
struct ExpectedControl
{
    WORD nAtom; // 0: the class is named
    const wchar_t* pszClass;
    int nId;
    const wchar_t* pszText;
    short x, y, cx, cy;
    DWORD nStyle;
};

// Rows follow the template's order, and the parameterized test pairs row i with the i-th parsed
// control. A control added to the resource needs its row inserted at the same place.
const ExpectedControl kControls[] = {
    {kStatic, L"", -1, L"&SubRip file", 8, 6, 35, 8, kLabel},
    {kEdit, L"", 1000, L"", 8, 16, 224, 12, kField},
    {kButton, L"", 1001, L"...", 232, 16, 25, 12, kPushButton},
    {kStatic, L"", -1, L"&Add this time to each subtitle (in 1/10th s)", 8, 38, 72, 16, kLabel},
    {kEdit, L"", 1002, L"", 8, 56, 72, 13, kField},
    {0, L"msctls_updown32", 1006, L"Spin1", 80, 56, 11, 14, kUpDown},
    {kStatic, L"", -1, L"Make every hour &longer by (in 1/10th s)", 96, 38, 72, 16, kLabel},
    {kEdit, L"", 1003, L"", 96, 56, 72, 13, kField},
    {0, L"msctls_updown32", 1007, L"Spin1", 168, 56, 11, 14, kUpDown},
    {kStatic, L"", -1, L"&Framerate", 184, 46, 72, 8, kLabel},
    {kComboBox, L"", 1004, L"", 184, 56, 72, 56, kCombo},
    {kButton, L"", 1005, L"&Save", 208, 80, 48, 14, kDefaultButton},
    {kButton, L"", 2, L"E&xit", 208, 96, 48, 14, kPushButton},
    {kStatic, L"", -1,
     L"This program converts subtitles from SubRip 0.7b+ format *.srt into MicroDVD format.", 8, 80,
     184, 32, kLabel},
};

// Checks the header and the font block against fixed values, and the number of controls against
// the number of rows. A missing or extra control shows up here, while each row's contents are
// checked by IsTheTablesRow.
TEST(DialogTemplate, WindowFieldsAreTheTables)
{
    const DialogTemplate& dlg = ConverterTemplate();
    EXPECT_EQ(dlg.nVersion, 1);
    EXPECT_EQ(dlg.nSignature, 0xFFFF);
    EXPECT_EQ(dlg.nHelpId, 0U);
    EXPECT_EQ(dlg.nStyle, 0x90C800C0U);
    EXPECT_EQ(dlg.nExStyle, 0x00040000U);
    EXPECT_EQ(dlg.x, 0);
    EXPECT_EQ(dlg.y, 0);
    EXPECT_EQ(dlg.cx, 264);
    EXPECT_EQ(dlg.cy, 117);
    EXPECT_EQ(dlg.menu, NameOrAtom{});
    EXPECT_EQ(dlg.windowClass, NameOrAtom{});
    EXPECT_EQ(Utf8FromUtf16(dlg.strCaption), "Quorvane 0.9 beta 1 (contact: see the README)");
    EXPECT_EQ(dlg.nPoints, 8);
    EXPECT_EQ(dlg.nWeight, 0);
    EXPECT_EQ(dlg.nItalic, 0);
    EXPECT_EQ(dlg.nCharset, 1);
    EXPECT_EQ(Utf8FromUtf16(dlg.strTypeface), "MS Sans Serif");
    EXPECT_EQ(dlg.items.size(), std::size(kControls));
}

class DialogTemplateControl : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(DialogTemplateControl, IsTheTablesRow)
{
    const std::size_t nIndex = GetParam();
    const DialogTemplate& dlg = ConverterTemplate();
    // ASSERT rather than EXPECT, because with fewer parsed controls than rows the index would run
    // past the end of items.
    ASSERT_LT(nIndex, dlg.items.size());
    const TemplateItem& item = dlg.items[nIndex];
    const ExpectedControl& expected = kControls[nIndex];
    EXPECT_EQ(item.windowClass, (NameOrAtom{expected.nAtom, expected.pszClass}));
    EXPECT_EQ(static_cast<int>(item.nId), expected.nId);
    EXPECT_EQ(item.strText, expected.pszText);
    EXPECT_EQ(item.x, expected.x);
    EXPECT_EQ(item.y, expected.y);
    EXPECT_EQ(item.cx, expected.cx);
    EXPECT_EQ(item.cy, expected.cy);
    EXPECT_EQ(item.nStyle, expected.nStyle);
    EXPECT_EQ(item.nExStyle, 0U);
    EXPECT_EQ(item.nHelpId, 0U);
    EXPECT_EQ(item.nExtraBytes, 0);
}

// One case per row, indexes 0 to 13, named control1 to control14 by adding one to the index.
INSTANTIATE_TEST_SUITE_P(InTemplateOrder, DialogTemplateControl,
                         ::testing::Range(std::size_t{0}, std::size(kControls)),
                         [](const ::testing::TestParamInfo<std::size_t>& info)
                         { return "control" + std::to_string(info.param + 1); });

#pragma pack(push, 2)
// Packed to 2 so the struct is 14 bytes, as each entry is in the resource: four BYTEs, two WORDs,
// a DWORD and a WORD. With default alignment the DWORD would pad the struct to 16, and the size
// check below would fail.
struct IconGroupEntry
{
    BYTE nWidth;
    BYTE nHeight;
    BYTE nColours;
    BYTE nReserved;
    WORD nPlanes;
    WORD nBitsPerPixel;
    DWORD nBytes;
    WORD nImageId;
};
#pragma pack(pop)

TEST(WindowResources, IconGroupLeadsWithThe16ColourImage)
{
    const CExecutableResources resources;
    const std::vector<BYTE> group = resources.Bytes(kIconGroupType, 128, kPolish);
    ASSERT_GE(group.size(), 6U);
    // The six-byte header is three WORDs. The second must be 1 for icons, and the third is the
    // number of entries.
    WORD nHead[3] = {};
    std::memcpy(nHead, group.data(), sizeof nHead);
    EXPECT_EQ(nHead[1], 1) << "an icon group";
    // The size must be exactly the header plus one entry per count: four entries give 6 + 4 * 14 =
    // 62 bytes. The check comes before the memcpy, so the copy fills the vector exactly.
    ASSERT_EQ(group.size(), 6 + nHead[2] * sizeof(IconGroupEntry));
    std::vector<IconGroupEntry> entries(nHead[2]);
    std::memcpy(entries.data(), group.data() + 6, group.size() - 6);

    // The 32 x 32 16-colour image is image 1; 0 stands for 256 pixels.
    struct Size
    {
        BYTE nPixels;
        BYTE nColours;
        WORD nBitsPerPixel;
    };
    // One row per entry in group order: the pixel count used for both width and height, the colour
    // count and the bits per pixel.
    const Size kSizes[] = {{32, 16, 4}, {16, 0, 32}, {48, 0, 32}, {0, 0, 32}};
    ASSERT_EQ(entries.size(), std::size(kSizes));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].nWidth, kSizes[i].nPixels);
        EXPECT_EQ(entries[i].nHeight, kSizes[i].nPixels);
        EXPECT_EQ(entries[i].nColours, kSizes[i].nColours);
        EXPECT_EQ(entries[i].nPlanes, 1);
        EXPECT_EQ(entries[i].nBitsPerPixel, kSizes[i].nBitsPerPixel);
        // Each entry's nBytes must equal the size of the icon image resource its nImageId names,
        // looked up in the same language.
        const std::vector<BYTE> image = resources.Bytes(kIconType, entries[i].nImageId, kPolish);
        EXPECT_EQ(image.size(), entries[i].nBytes);
    }
    EXPECT_EQ(entries[0].nImageId, 1);
    EXPECT_EQ(entries[0].nBytes, 744U);
}

TEST(WindowResources, VersionInformationNamesTheProduct)
{
    const std::wstring strExe = Utf16FromUtf8(QUORVANE_BIN_DIR "/quorvane.exe");
    DWORD nHandle = 0;
    // A size of zero means no version information could be read, and the empty vector then ends
    // the test before GetFileVersionInfoW is called.
    std::vector<BYTE> info(GetFileVersionInfoSizeW(strExe.c_str(), &nHandle));
    ASSERT_FALSE(info.empty());
    ASSERT_NE(GetFileVersionInfoW(strExe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()),
              0);
    // Looks up one string under the fixed language block and returns an empty string when the name
    // is missing. That is why the two emptiness checks below also fail for an absent name.
    const auto value = [&info](const wchar_t* pszName)
    {
        wchar_t* pszValue = nullptr;
        UINT nLength = 0;
        const std::wstring strPath = std::wstring(L"\\StringFileInfo\\040904B0\\") + pszName;
        if (VerQueryValueW(info.data(), strPath.c_str(), reinterpret_cast<void**>(&pszValue),
                           &nLength) == 0)
            return std::string();
        return Utf8FromUtf16(pszValue);
    };
    EXPECT_EQ(value(L"ProductName"), "Quorvane");
    EXPECT_EQ(value(L"ProductVersion"), "0.9 beta 1");
    EXPECT_EQ(value(L"OriginalFilename"), "quorvane.exe");
    EXPECT_FALSE(value(L"FileDescription").empty());
    EXPECT_FALSE(value(L"LegalCopyright").empty());
}

TEST(WindowResources, ManifestAsksForCommonControls6AndPerMonitorDpi)
{
    const CExecutableResources resources;
    const std::vector<BYTE> manifest = resources.Bytes(kManifestType, 1, kEnglishUs);
    // The manifest bytes are searched as narrow text, and each failure prints the whole manifest.
    const std::string strManifest(manifest.begin(), manifest.end());
    EXPECT_NE(strManifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos)
        << strManifest;
    EXPECT_NE(strManifest.find(">PerMonitorV2<"), std::string::npos) << strManifest;
}

} // namespace
