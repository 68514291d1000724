// The installed program's window on a real X server under a real window manager (openbox): where
// the frame ends up, and how a logout (SIGTERM) ends the process. Skipped where no X server can
// start.

#include "TestFiles.h"
#include "XSession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

namespace
{

using namespace std::chrono_literals;
using testfiles::CTempDir;

constexpr const char* kStoredIni = "[Settings]\nSource=stored.srt\nOutput=out.txt\nOffset=4\n"
                                   "TimeScale=7\nFrameRate=24\nOutputType=Text\n";

// The program reads its settings beside itself when it may: a copy in the test's folder keeps
// them there, and a fresh home keeps the user's own out of reach.
class RealWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string strWhyNot = m_session.Start({1280, 800});
        if (!strWhyNot.empty())
            GTEST_SKIP() << "no X server with a window manager: " << strWhyNot;
        std::filesystem::copy_file(std::filesystem::path(QUORVANE_BIN_DIR) / "quorvane",
                                   m_folder / "quorvane");
        std::filesystem::create_directories(m_folder / "home");
        testfiles::WriteBytes(IniPath(), kStoredIni);
        m_nWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(m_nWatch, 0);
        ASSERT_GE(inotify_add_watch(m_nWatch, m_folder.Path().c_str(),
                                    IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO),
                  0);
    }

    void TearDown() override
    {
        if (m_window.state() != QProcess::NotRunning)
        {
            m_window.kill();
            m_window.waitForFinished(5000);
        }
        if (m_nWatch >= 0)
            close(m_nWatch);
    }

    std::filesystem::path IniPath() const { return m_folder / "quorvane.ini"; }

    /// Starts the window and waits until the manager has framed and focused it.
    xcb_window_t StartWindow()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_session.Display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // libxkbcommon-x11 hands strndup a name that has no NUL within its buffer; ASan's strict
        // string checks read on to the end and stop the window before it shows.
        const QString strAsan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        if (!strAsan.isEmpty())
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               strAsan + QStringLiteral(":strict_string_checks=0"));
        const QString strHome = QString::fromStdString((m_folder / "home").string());
        environment.insert(QStringLiteral("HOME"), strHome);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), strHome + QStringLiteral("/.config"));
        m_window.setProcessEnvironment(environment);
        m_window.setProgram(QString::fromStdString((m_folder / "quorvane").string()));
        m_window.start();
        if (!m_window.waitForStarted(10000))
            return 0;
        xcb_window_t window = 0;
        m_session.WaitUntil(
            [&]
            {
                const auto clients = m_session.ClientsOf(m_window.processId());
                window = clients.empty() ? 0 : clients.front();
                return window != 0 && m_session.ActiveWindow() == window;
            },
            20s);
        return window;
    }

    /// Keys typed through the server, as a keyboard would.
    static bool Keys(const CXSession& session, const QStringList& arguments)
    {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), session.Display());
        xdotool.setProcessEnvironment(environment);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    }

    /// How many times the settings file was written (replaced or closed after writing).
    int IniWrites()
    {
        int nWrites = 0;
        bool bModified = false;
        alignas(inotify_event) std::array<char, 4096> buffer{};
        ssize_t nRead = 0;
        while ((nRead = read(m_nWatch, buffer.data(), buffer.size())) > 0)
        {
            for (ssize_t nAt = 0; nAt < nRead;)
            {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer.data() + nAt);
                if (pEvent->len > 0 && std::string(pEvent->name) == "quorvane.ini")
                {
                    // Written in place (closed after a change) or replaced by a new file.
                    if ((pEvent->mask & IN_MODIFY) != 0)
                        bModified = true;
                    else if ((pEvent->mask & IN_MOVED_TO) != 0 || std::exchange(bModified, false))
                        ++nWrites;
                }
                nAt += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
            }
        }
        return nWrites;
    }

    CXSession m_session;
    CTempDir m_folder;
    QProcess m_window;
    int m_nWatch = -1;
};

TEST_F(RealWindow, FrameIsCentredInTheWorkArea)
{
    const xcb_window_t window = StartWindow();
    ASSERT_NE(window, 0u) << "the window was not managed";
    const QRect rcWork = m_session.WorkArea();
    ASSERT_FALSE(rcWork.isEmpty());
    std::optional<QRect> rcFrame;
    // The frame arrives after the window is shown; the window follows it.
    const bool bCentred = m_session.WaitUntil(
        [&]
        {
            rcFrame = m_session.FrameOf(window);
            if (!rcFrame)
                return false;
            const QPoint ptOff = rcFrame->center() - rcWork.center();
            return std::abs(ptOff.x()) <= 2 && std::abs(ptOff.y()) <= 2;
        },
        10s);
    ASSERT_TRUE(rcFrame) << "openbox set no frame extents";
    EXPECT_TRUE(bCentred) << "frame at " << rcFrame->x() << "," << rcFrame->y() << " size "
                          << rcFrame->width() << "x" << rcFrame->height() << " in a work area of "
                          << rcWork.width() << "x" << rcWork.height();
}

struct LogoutCase
{
    const char* szName;
    const char* szStretch; // typed in the stretch field
    bool bSave;            // Save (Enter) rather than Browse
    bool bDismissFirst;    // the window that opened is closed before the signal
    const char* szExpectedIni;
};

class LogoutWhileEditing : public RealWindow, public ::testing::WithParamInterface<LogoutCase>
{
};

// Fields are read back in their order up to a field that holds no integer: with "abc" in the
// stretch, the source and offset typed before it are kept and the stretch and frame rate stay as
// stored. Browse opens its chooser, or first says the stretch is no integer; Save says so and
// does nothing else, so once its message is closed nothing but the window is open.
// The program ends at once after a logout; how long that takes is printed, not asserted: on a
// loaded machine, or under the sanitizers (LeakSanitizer goes through the whole heap at exit), the
// same correct ending takes longer. The bound only tells a hang from an ending.
constexpr auto kHangAfterSignal = 30s;

const LogoutCase kLogoutCases[] = {
    {"chooser_open", "6", false, false,
     "[Settings]\nSource=typed.srt\nOutput=out.txt\nOffset=5\nTimeScale=6\nFrameRate="
     "30\nOutputType=Text\n"},
    {"bad_stretch_message_open", "abc", false, false,
     "[Settings]\nSource=typed.srt\nOutput=out.txt\nOffset=5\nTimeScale=7\nFrameRate="
     "24\nOutputType=Text\n"},
    {"bad_stretch_nothing_open", "abc", true, true,
     "[Settings]\nSource=typed.srt\nOutput=out.txt\nOffset=5\nTimeScale=7\nFrameRate="
     "24\nOutputType=Text\n"},
};

TEST_P(LogoutWhileEditing, EndsAtOnceSavingOnceWithoutABox)
{
    const LogoutCase& c = GetParam();
    const xcb_window_t window = StartWindow();
    ASSERT_NE(window, 0u) << "the window was not managed";
    // The source field has the focus with its text selected; Tab selects the next field's text.
    ASSERT_TRUE(Keys(m_session, {"type", "typed.srt"}));
    ASSERT_TRUE(Keys(m_session, {"key", "Tab", "Tab"}));
    ASSERT_TRUE(Keys(m_session, {"type", "5"}));
    ASSERT_TRUE(Keys(m_session, {"key", "Tab"}));
    ASSERT_TRUE(Keys(m_session, {"type", c.szStretch}));
    ASSERT_TRUE(Keys(m_session, {"key", "Tab"}));
    ASSERT_TRUE(Keys(m_session, {"type", "30"}));
    // Save (Enter), or back to Browse ("...") and press it: the window that opens shows the
    // keys were read.
    if (c.bSave)
        ASSERT_TRUE(Keys(m_session, {"key", "Return"}));
    else
        ASSERT_TRUE(Keys(m_session, {"key", "shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    ASSERT_TRUE(m_session.WaitUntil(
        [&] { return m_session.ClientsOf(m_window.processId()).size() == 2; }, 20s))
        << "neither chooser nor message opened";
    if (c.bDismissFirst)
    {
        ASSERT_TRUE(m_session.WaitUntil(
            [&]
            {
                const auto clients = m_session.ClientsOf(m_window.processId());
                const xcb_window_t active = m_session.ActiveWindow();
                return active != window && std::ranges::find(clients, active) != clients.end();
            },
            20s))
            << "the message never took the focus";
        ASSERT_TRUE(Keys(m_session, {"key", "Return"}));
        ASSERT_TRUE(m_session.WaitUntil(
            [&]
            {
                return m_session.ClientsOf(m_window.processId()).size() == 1 &&
                       m_session.ActiveWindow() == window;
            },
            20s))
            << "the message did not close";
    }
    ASSERT_EQ(IniWrites(), 0);
    m_session.TakeNewClientCount();

    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(m_window.processId()), SIGTERM), 0);
    ASSERT_TRUE(m_window.waitForFinished(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kHangAfterSignal).count())))
        << "still running " << kHangAfterSignal.count() << " s after SIGTERM: it hangs";
    const auto ending = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - signalled);
    std::cout << "ended " << ending.count() << " ms after SIGTERM\n";
    RecordProperty("ms_after_sigterm", static_cast<int>(ending.count()));
    EXPECT_EQ(m_window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_window.exitCode(), 0);
    EXPECT_EQ(m_session.TakeNewClientCount(), 0) << "a window (a message box) opened after SIGTERM";
    EXPECT_EQ(IniWrites(), 1);
    EXPECT_EQ(testfiles::ReadBytes(IniPath()), c.szExpectedIni);
}

INSTANTIATE_TEST_SUITE_P(Rows, LogoutWhileEditing, ::testing::ValuesIn(kLogoutCases),
                         testfiles::CaseName());

} // namespace

int main(int argc, char** argv)
{
    // QProcess wants an application object for its notifications.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
