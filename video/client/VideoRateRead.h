// Reading a video's frame rate in the helper process quorvane-video-rate, which alone links
// libavformat: a crafted file can cost it its memory, time or life, never the caller's.
#pragma once

#include "VideoRate.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

/// Why a video gave no frame rate.
enum class VideoRateProblem
{
    None,           ///< a rate was read
    NotRegularFile, ///< a folder, FIFO, device or socket: never opened
    CannotOpen,     ///< missing or unreadable
    NotMedia,       ///< not in one of the video containers read here
    NoVideoStream,  ///< a container without a video stream (sound only, say)
    UnknownRate,    ///< a video stream whose rate the container does not tell
    VariableRate,   ///< a video stream whose frame rate changes
    TooSlow,        ///< no answer within the deadline (a slow disk or a hostile file)
    Unreadable,     ///< the helper crashed, hit one of its limits or gave no sound answer
    NotInstalled,   ///< the helper could not be started
};

/// A frame rate, or none and why.
struct VideoRateResult
{
    std::optional<VideoRate> rate;
    VideoRateProblem eProblem = VideoRateProblem::None;
    std::string strReason; ///< the problem in words; empty with a rate
};

/// The words for a problem that carries no detail of its own ("no video stream").
const char* VideoRateProblemText(VideoRateProblem eProblem);

/// No rate, for eProblem; strReason in words, by default VideoRateProblemText's.
VideoRateResult VideoRateProblemResult(VideoRateProblem eProblem, std::string strReason = {});

/// The time a helper has from its start to its answer; it is killed then. Its own limit is
/// processor time (3 s); this only ends a read that waits (a stalled disk or FUSE folder), so it
/// is long enough that a loaded machine never reaches it.
inline constexpr std::chrono::milliseconds kVideoRateDeadline{10000};

/// False in a build without video reading, whose every read answers NotInstalled: the command
/// line then offers no option to read one.
bool VideoRateReadingBuilt();

/// The installed helper, at its fixed place relative to the running executable.
std::string VideoRateHelperProgram();

/// The line the helper writes on its pipe for a rate, or for a problem the video itself gave;
/// nError is the system's error number of a CannotOpen.
std::string VideoRateAnswerLine(const std::optional<VideoRate>& rate, VideoRateProblem eProblem,
                                int nError = 0);

/// A sound answer is one short line; anything longer is not one.
inline constexpr std::size_t kMaxVideoRateAnswer = 64;

/// How a helper process ended.
struct VideoRateHelperEnd
{
    bool bDeadlinePassed = false; ///< it was killed at the deadline, or answered after it
    bool bExited = false;         ///< it exited (rather than died of a signal)
    int nExitCode = 0;            ///< its exit status, when it exited
};

/// The result a finished helper gives: its answer line when it exited cleanly in time; "took too
/// long to read" at the deadline; "could not be read" when it crashed, hit a limit or wrote
/// anything but an answer. Shared by every way of waiting for the helper.
VideoRateResult InterpretVideoRateHelper(std::string_view svOutput, const VideoRateHelperEnd& end);

/// One read of a video's rate in a helper process: started at construction, never blocking
/// after that, so that an event loop can watch ExitDescriptor() and the deadline.
class CVideoRateRead
{
public:
    /// Starts the helper strProgram on the video at strVideo, to answer within timeAllowed. The
    /// helper opens it, and refuses anything but a regular file unopened: nothing here looks at
    /// the video, so a stalled disk holds up only the helper, until the deadline.
    CVideoRateRead(const std::string& strVideo, const std::string& strProgram,
                   std::chrono::milliseconds timeAllowed = kVideoRateDeadline);
    /// A helper still running is killed, and reaped once it ends without anyone waiting for it:
    /// one inside a stalled disk's request ends only when the disk answers.
    ~CVideoRateRead();
    CVideoRateRead(const CVideoRateRead&) = delete;
    CVideoRateRead& operator=(const CVideoRateRead&) = delete;
    CVideoRateRead(CVideoRateRead&&) = delete;
    CVideoRateRead& operator=(CVideoRateRead&&) = delete;

    /// True while there is a helper to wait for; false when the start already gave the result.
    bool Running() const { return m_pid > 0; }
    /// The helper's process id; -1 when not running.
    int Pid() const { return m_pid; }
    /// Becomes readable when the helper has ended (a process descriptor); -1 when not running.
    int ExitDescriptor() const { return m_nExitFd; }
    /// When the helper's time is up.
    std::chrono::steady_clock::time_point Deadline() const { return m_deadline; }

    /// The result: call once ExitDescriptor() is readable or the deadline has come. A helper
    /// still running is killed, and then, like any answer after the deadline, gives no rate.
    VideoRateResult Finish();

private:
    void Stop();

    int m_pid = -1;
    int m_nExitFd = -1;
    int m_nOutputFd = -1;
    std::chrono::steady_clock::time_point m_deadline;
    VideoRateResult m_startFailure;
};

/// Reads the rate of the video at strVideo in the helper strProgram (VideoRateHelperProgram()
/// but in tests), waiting for it at most until its deadline.
VideoRateResult
ReadVideoFrameRateInHelper(const std::string& strVideo, const std::string& strProgram,
                           std::chrono::milliseconds timeAllowed = kVideoRateDeadline);
