#pragma once

// Files for tests: temporary folders, fixtures, bytes in and out, and names for table cases.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace testfiles
{
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& strBytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

inline std::filesystem::path Fixture(const char* szArea, const std::string& strName)
{
    return std::filesystem::path(QUORVANE_TEST_DATA) / szArea / strName;
}

/// Names each case of a table after its szName, in test names and in failure reports.
struct CaseName
{
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return info.param.szName;
    }
};

/// A fresh folder for one test, removed with everything in it afterwards.
class CTempDir
{
public:
    CTempDir()
    {
        const auto* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string strName = std::string("quorvane-") + pInfo->test_suite_name() + "-" +
                              pInfo->name() + "-" + std::to_string(::getpid());
        for (char& c : strName)
            if (c == '/')
                c = '_';
        m_path = std::filesystem::temp_directory_path() / strName;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CTempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    std::filesystem::path operator/(const std::string& strName) const { return m_path / strName; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
} // namespace testfiles
