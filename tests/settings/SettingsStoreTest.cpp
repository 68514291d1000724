#include "SettingsStore.h"

#include "Descriptor.h"
#include "TemporaryFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

constexpr const char* kFreshFile = "[Settings]\n"
                                   "Source=In.srt\n"
                                   "Output=Out.txt\n"
                                   "Offset=0\n"
                                   "TimeScale=0\n"
                                   "FrameRate=25 (PAL)\nOutputType=Text\n";

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& strBytes)
{
    std::ofstream(path, std::ios::binary) << strBytes;
}

std::string WithLineEnd(const std::string& strText, const std::string& strLineEnd)
{
    std::string strOut;
    for (const char ch : strText)
        ch == '\n' ? strOut.append(strLineEnd) : strOut.append(1, ch);
    return strOut;
}

ConversionSettings MakeSettings(std::string strSource, std::string strOutput, std::int32_t nOffset,
                                std::int32_t nTimeScale, std::string strFrameRate)
{
    return {std::move(strSource), std::move(strOutput),    nOffset,
            nTimeScale,           std::move(strFrameRate), "Text"};
}

// Values no load would give, to show that every member is set.
ConversionSettings Scribbled()
{
    return MakeSettings("scribble", "scribble", 99, 99, "scribble");
}

void ExpectSettings(const ConversionSettings& actual, const ConversionSettings& expected)
{
    EXPECT_EQ(actual.m_strSource, expected.m_strSource);
    EXPECT_EQ(actual.m_strOutput, expected.m_strOutput);
    EXPECT_EQ(actual.m_nOffset, expected.m_nOffset);
    EXPECT_EQ(actual.m_nTimeScale, expected.m_nTimeScale);
    EXPECT_EQ(actual.m_strFrameRate, expected.m_strFrameRate);
}

const ConversionSettings kDefaults = MakeSettings("In.srt", "Out.txt", 0, 0, "25");

class SettingsFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string strDir = (fs::temp_directory_path() / "quorvane-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(strDir.data()), nullptr);
        m_dir = strDir;
        m_ini = m_dir / "quorvane.ini";
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }

    ConversionSettings Load() const
    {
        ConversionSettings settings = Scribbled();
        LoadSettings(m_ini.string(), settings);
        return settings;
    }

    void Save(const ConversionSettings& settings) const { SaveSettings(m_ini.string(), settings); }

    // What the folder holds besides the settings file: a temporary file left behind shows here.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path() != m_ini)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path m_dir;
    fs::path m_ini;
};

TEST_F(SettingsFileTest, EachKeyFallsBackOnItsDefault)
{
    const struct
    {
        const char* pszName;
        const char* pszContent; // nullptr: no file
        ConversionSettings expected;
    } cases[] = {
        {"no file", nullptr, kDefaults},
        {"empty file", "", kDefaults},
        {"no Settings section", "[Other]\nSource=x.srt\nOffset=5\n", kDefaults},
        {"one key missing",
         "[Settings]\nSource=a.srt\nOutput=b.txt\nTimeScale=5\nFrameRate=30\nOutputType=Text\n",
         MakeSettings("a.srt", "b.txt", 0, 5, "30")},
        {"only the offset", "[Settings]\nOffset=-3\n",
         MakeSettings("In.srt", "Out.txt", -3, 0, "25")},
        {"empty strings stay empty", "[Settings]\nSource=\nOutput=\nFrameRate=\nOutputType=Text\n",
         MakeSettings("", "", 0, 0, "")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        fs::remove(m_ini);
        if (c.pszContent)
            WriteBytes(m_ini, c.pszContent);
        ExpectSettings(Load(), c.expected);
    }
}

TEST_F(SettingsFileTest, FirstSaveWritesTheFiveKeysInOrder)
{
    ConversionSettings settings = Load();
    settings.m_strFrameRate = "25 (PAL)"; // the preset the window shows for the default "25"
    Save(settings);
    EXPECT_EQ(ReadBytes(m_ini), kFreshFile);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SettingsFileTest, SaveAddsAMissingKeyAtTheEndOfTheSection)
{
    WriteBytes(
        m_ini,
        "[Settings]\nSource=a.srt\nOutput=b.txt\nTimeScale=5\nFrameRate=30\nOutputType=Text\n"
        "\n[Other]\nOffset=7\n");
    Save(Load());
    EXPECT_EQ(ReadBytes(m_ini),
              "[Settings]\nSource=a.srt\nOutput=b.txt\nTimeScale=5\nFrameRate=30\nOutputType=Text\n"
              "Offset=0\n\n[Other]\nOffset=7\n");
}

TEST_F(SettingsFileTest, SavedValuesReadBack)
{
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    const ConversionSettings cases[] = {
        MakeSettings("film.srt", "film.sub", -50, -12, "25 (PAL)"),
        MakeSettings("", "film.sub", 0, 0, "25"),
        MakeSettings("a=b;c.srt", "#out.txt", kMin, kMax, "23.976 (NTSC)"),
        MakeSettings("/home/u/caf\xC3\xA9 film.srt", R"(C:\Out\x.txt)", 60000, -60000, "30"),
    };
    for (const auto& settings : cases)
    {
        SCOPED_TRACE(settings.m_strSource);
        Save(settings);
        ExpectSettings(Load(), settings);
    }
}

TEST_F(SettingsFileTest, EmptiedSourceIsStoredEmpty)
{
    Save(kDefaults);
    ConversionSettings settings = kDefaults;
    settings.m_strSource.clear();
    Save(settings);
    EXPECT_EQ(ReadBytes(m_ini), "[Settings]\nSource=\nOutput=Out.txt\nOffset=0\nTimeScale=0\n"
                                "FrameRate=25\nOutputType=Text\n");
    EXPECT_EQ(Load().m_strSource, "");
}

TEST_F(SettingsFileTest, LongSourceIsWrittenWholeAndReadAs259Bytes)
{
    ConversionSettings settings = kDefaults;
    settings.m_strSource = "/" + std::string(299, 's');
    Save(settings);
    EXPECT_NE(ReadBytes(m_ini).find("Source=" + settings.m_strSource + "\n"), std::string::npos);
    EXPECT_EQ(Load().m_strSource, settings.m_strSource.substr(0, 259));
}

/// The bytes this process's system calls have read and written so far, as the kernel counts them
/// (/proc/self/io); nothing where the kernel does not count them.
std::optional<std::pair<std::uint64_t, std::uint64_t>> BytesReadAndWritten()
{
    std::ifstream in("/proc/self/io");
    std::optional<std::uint64_t> nRead;
    std::optional<std::uint64_t> nWritten;
    std::string strName;
    std::uint64_t nValue = 0;
    while (in >> strName >> nValue)
    {
        if (strName == "rchar:")
            nRead = nValue;
        else if (strName == "wchar:")
            nWritten = nValue;
    }
    if (!nRead || !nWritten)
        return std::nullopt;
    return std::pair(*nRead, *nWritten);
}

/// This process's peak resident memory in KiB since the last ResetPeakMemory (/proc/self/status);
/// none where the kernel does not tell.
std::optional<std::uint64_t> PeakMemoryKiB()
{
    std::ifstream in("/proc/self/status");
    std::string strName;
    while (in >> strName)
    {
        std::uint64_t nKiB = 0;
        if (strName == "VmHWM:" && in >> nKiB)
            return nKiB;
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

/// Makes the peak resident memory what is resident now; false where the kernel does not let it.
bool ResetPeakMemory()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// A file that gathered 100 MB of other sections around its own: one save reads it once and
// writes it once, and every byte but the values of the window's keys stays. It is held in
// memory once: no second copy is made to write it from, nor a larger buffer to read it into.
TEST_F(SettingsFileTest, LargeFileIsReadOnceAndWrittenOnce)
{
    std::string strBlock;
    for (int i = 0; strBlock.size() < 64 * 1024; ++i)
        strBlock += "[Other " + std::to_string(i) +
                    "]\r\nSource=theirs.srt\r\n; a comment\r\nOffset=" + std::to_string(i) +
                    "\r\n\r\n";
    std::string strOther;
    while (strOther.size() < std::size_t{50} * 1024 * 1024)
        strOther += strBlock;
    const std::string strOld = "[Settings]\r\nOutput=old.txt\r\nOffset=3\r\n\r\n";
    const std::string strNew = "[Settings]\r\nOutput=new.txt\r\nOffset=-1\r\nSource=new.srt\r\n"
                               "TimeScale=2\r\nFrameRate=30\r\nOutputType=Text\r\n\r\n";
    {
        std::ofstream out(m_ini, std::ios::binary);
        out << strOther << strOld << strOther;
    }
    const std::uint64_t nOldSize = 2 * strOther.size() + strOld.size();
    const std::uint64_t nNewSize = 2 * strOther.size() + strNew.size();

    const auto before = BytesReadAndWritten();
    if (!before)
        GTEST_SKIP() << "the kernel does not count this process's reads and writes";
    // The sanitizers' allocator keeps freed memory and pads the rest: no measure of the save's.
    const bool bMeasureMemory = QUORVANE_SANITIZED == 0 && ResetPeakMemory();
    const std::optional<std::uint64_t> nResidentKiB = PeakMemoryKiB();
    Save(MakeSettings("new.srt", "new.txt", -1, 2, "30"));
    const std::optional<std::uint64_t> nPeakKiB = PeakMemoryKiB();
    const auto after = BytesReadAndWritten();
    ASSERT_TRUE(after);

    if (bMeasureMemory && nResidentKiB && nPeakKiB)
    {
        EXPECT_LT(*nPeakKiB - *nResidentKiB, nOldSize / 1024 * 5 / 4)
            << "the save held more than the file once";
    }

    // Once each, with a little room for what else the process reads and writes meanwhile.
    constexpr std::uint64_t kLittle = 1024 * 1024;
    EXPECT_GE(after->first - before->first, nOldSize);
    EXPECT_LE(after->first - before->first, nOldSize + kLittle);
    EXPECT_GE(after->second - before->second, nNewSize);
    EXPECT_LE(after->second - before->second, nNewSize + kLittle);

    const std::string strSaved = ReadBytes(m_ini);
    ASSERT_EQ(strSaved.size(), nNewSize);
    EXPECT_TRUE(strSaved.compare(0, strOther.size(), strOther) == 0);
    EXPECT_EQ(strSaved.substr(strOther.size(), strNew.size()), strNew);
    EXPECT_TRUE(strSaved.compare(strOther.size() + strNew.size(), strOther.size(), strOther) == 0);
    EXPECT_TRUE(Leftovers().empty());
}

class HandEditedFileTest : public SettingsFileTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(HandEditedFileTest, SaveChangesOnlyTheKeyLines)
{
    const std::string strLineEnd = GetParam();
    const fs::path data = QUORVANE_TEST_DATA "/settings";
    WriteBytes(m_ini, WithLineEnd(ReadBytes(data / "hand-edited.ini"), strLineEnd));

    ConversionSettings settings = Load();
    ExpectSettings(settings,
                   MakeSettings(R"(C:\Movies\Film Name.srt)", R"(D:\out\film.sub)", -50, 12, "25"));

    settings.m_strSource = R"(C:\New\film.srt)";
    settings.m_strFrameRate = "23.976 (NTSC)";
    Save(settings);
    EXPECT_EQ(ReadBytes(m_ini), WithLineEnd(ReadBytes(data / "hand-edited.saved.ini"), strLineEnd));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, HandEditedFileTest, testing::Values("\n", "\r\n"),
                         [](const auto& info)
                         { return std::string(info.param) == "\n" ? "LF" : "CRLF"; });

// A file size limit makes every write beyond it fail, for root too: a full disk in small.
TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFileIntact)
{
    const std::string strOld = "; mine\n[Settings]\nSource=old.srt\n";
    WriteBytes(m_ini, strOld);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    Save(MakeSettings("new.srt", "new.txt", 1, 2, "30"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadBytes(m_ini), strOld);
    EXPECT_TRUE(Leftovers().empty());
}

constexpr uid_t kNobody = 65534;

/// Runs fnWork in a child process as the unprivileged user nobody; false when the system does not
/// let this process become nobody (the test is then skipped).
bool RunAsNobody(const std::function<void()>& fnWork)
{
    if (geteuid() != 0)
    {
        fnWork();
        return true;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(3);
        fnWork();
        _exit(0);
    }
    int nStatus = 0;
    return pid > 0 && waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus) &&
           WEXITSTATUS(nStatus) == 0;
}

// Permissions that refuse the usual way of saving: the file is written in place when the folder
// alone refuses, and left as it was when the file itself refuses.
TEST_F(SettingsFileTest, RefusedWriteLeavesTheOldFileIntactUnlessItCanBeWrittenInPlace)
{
    const std::string strOld = "[Settings]\nSource=old.srt\n";
    const std::string strNew = "[Settings]\nSource=In.srt\nOutput=Out.txt\nOffset=0\n"
                               "TimeScale=0\nFrameRate=25\nOutputType=Text\n";
    const struct
    {
        const char* pszName;
        fs::perms fileMode;
        fs::perms dirMode;
        const std::string& strAfter;
    } cases[] = {
        {"read-only folder", fs::perms::owner_read | fs::perms::owner_write,
         fs::perms::owner_read | fs::perms::owner_exec, strNew},
        {"read-only file", fs::perms::owner_read, fs::perms::owner_all, strOld},
        {"unreadable file", fs::perms::owner_write, fs::perms::owner_all, strOld},
    };
    const uid_t nOwner = geteuid() == 0 ? kNobody : geteuid();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        fs::permissions(m_dir, fs::perms::owner_all);
        fs::remove(m_ini);
        WriteBytes(m_ini, strOld);
        ASSERT_EQ(chown(m_dir.c_str(), nOwner, nOwner), 0);
        ASSERT_EQ(chown(m_ini.c_str(), nOwner, nOwner), 0);
        fs::permissions(m_ini, c.fileMode);
        fs::permissions(m_dir, c.dirMode);
        if (!RunAsNobody([&] { Save(kDefaults); }))
            GTEST_SKIP() << "this process cannot run a save as an unprivileged user";
        fs::permissions(m_dir, fs::perms::owner_all);
        fs::permissions(m_ini, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadBytes(m_ini), c.strAfter);
        EXPECT_TRUE(Leftovers().empty());
    }
}

// A save killed midway left its temporary file; the next save removes it, but never the
// temporary file of a save still going on, nor a file of the user's that is only named like one.
TEST_F(SettingsFileTest, SaveRemovesTemporaryFilesOfEarlierKilledSaves)
{
    const CFileDescriptor folder = OpenAt(AT_FDCWD, m_dir.c_str(), O_PATH | O_DIRECTORY);
    TemporaryFile stale = CreateTemporary(folder.Get(), 0600);
    TemporaryFile live = CreateTemporary(folder.Get(), 0600);
    for (TemporaryFile* pTemporary : {&stale, &live})
    {
        ASSERT_TRUE(pTemporary->fd.IsOpen());
        if (pTemporary->name.empty())
        {
            ASSERT_EQ(NameTemporary(folder.Get(), *pTemporary), 0);
        }
    }
    stale.fd.Close(); // the save that made it was killed
    // Named as earlier versions named their temporary files.
    const std::vector<std::string> users{"other.ini.0123456789ab.tmp",
                                         "quorvane.ini.0123456789ab.tmp"};
    for (const std::string& strName : users)
        WriteBytes(m_dir / strName, "[Settings]\nSource=half");

    Save(kDefaults);

    EXPECT_EQ(ReadBytes(m_ini), "[Settings]\nSource=In.srt\nOutput=Out.txt\nOffset=0\n"
                                "TimeScale=0\nFrameRate=25\nOutputType=Text\n");
    std::vector<std::string> left = Leftovers();
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = users;
    expected.push_back(live.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST_F(SettingsFileTest, PathThatIsNoFileIsLeftAlone)
{
    // A folder where the file should be, and a file where its folder should be.
    fs::create_directory(m_ini);
    WriteBytes(m_ini / "inside", "kept");
    const fs::path underFile = m_dir / "plain" / "quorvane.ini";
    WriteBytes(m_dir / "plain", "kept");

    for (const auto& path : {m_ini, underFile})
    {
        SCOPED_TRACE(path.string());
        SaveSettings(path.string(), kDefaults);
        ConversionSettings settings = Scribbled();
        LoadSettings(path.string(), settings);
        ExpectSettings(settings, kDefaults);
    }
    EXPECT_TRUE(fs::is_directory(m_ini));
    EXPECT_EQ(ReadBytes(m_ini / "inside"), "kept");
    EXPECT_EQ(ReadBytes(m_dir / "plain"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(SettingsFileTest, SaveKeepsPermissionsAndLinks)
{
    const fs::path real = m_dir / "real.ini";
    WriteBytes(real, "[Settings]\nSource=old.srt\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real.ini", m_ini);

    Save(kDefaults);

    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(m_ini)));
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadBytes(real), "[Settings]\nSource=In.srt\nOutput=Out.txt\nOffset=0\n"
                               "TimeScale=0\nFrameRate=25\nOutputType=Text\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

} // namespace
