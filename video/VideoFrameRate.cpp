#include "VideoFrameRate.h"

#include "MediaBytes.h"
#include "RegularFile.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace
{

// Containers whose demuxers read the one file they are given. Playlists, concatenation, image
// sequences and the like open further files or addresses and are left out.
constexpr const char* kFormatWhitelist = "matroska,mov,avi,mpeg,mpegts,flv,ogg,asf,rm,nut,mxf,dv";

// Enough for the headers and the first packets of every stream of an ordinary film; the
// defaults (5 MB and 5 s) are for players that want every detail.
constexpr const char* kProbeSize = "2000000";
constexpr const char* kAnalyzeDuration = "2000000"; // microseconds

// Whatever the bytes, the answer comes within the helper's time.
constexpr std::chrono::milliseconds kDeadline = kVideoRateDeadline;

constexpr int kIoBufferSize = 32768;

// No single allocation of the library's beyond this: an index that a few bytes of a file declare
// for millions of frames is refused rather than built.
constexpr std::size_t kMaxAllocation = std::size_t{64} << 20;

/// What the read callbacks share: the bytes, the position and the deadline.
struct IoState
{
    CMediaBytes& bytes;
    std::int64_t nPosition = 0;
    std::chrono::steady_clock::time_point deadline;

    bool TimeIsUp() const { return std::chrono::steady_clock::now() > deadline; }
};

int ReadPacket(void* pOpaque, std::uint8_t* pBuffer, int nSize)
{
    auto& state = *static_cast<IoState*>(pOpaque);
    if (state.TimeIsUp())
        return AVERROR_EXIT;
    if (state.nPosition >= state.bytes.Size())
        return AVERROR_EOF;
    const std::int64_t nRead = state.bytes.ReadAt(state.nPosition, pBuffer, nSize);
    if (nRead < 0)
        return AVERROR(static_cast<int>(-nRead));
    if (nRead == 0)
        return AVERROR_EOF;
    state.nPosition += nRead;
    return static_cast<int>(nRead);
}

std::int64_t SeekBytes(void* pOpaque, std::int64_t nOffset, int nWhence)
{
    auto& state = *static_cast<IoState*>(pOpaque);
    const std::int64_t nSize = state.bytes.Size();
    std::int64_t nBase = 0;
    switch (nWhence & ~AVSEEK_FORCE)
    {
    case AVSEEK_SIZE:
        return nSize;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        nBase = state.nPosition;
        break;
    case SEEK_END:
        nBase = nSize;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // Offsets come from the file's own fields: any value, so the sum is checked.
    std::int64_t nTarget = 0;
    if (__builtin_add_overflow(nBase, nOffset, &nTarget) || nTarget < 0)
        return AVERROR(EINVAL);
    state.nPosition = nTarget;
    return nTarget;
}

/// Demuxers that refer to other files or addresses ask for them here, and are refused.
int RefuseOpen(AVFormatContext* /*pContext*/, AVIOContext** /*ppIo*/, const char* /*szUrl*/,
               int /*nFlags*/, AVDictionary** /*ppOptions*/)
{
    return AVERROR(EPERM);
}

int Interrupted(void* pOpaque)
{
    return static_cast<const IoState*>(pOpaque)->TimeIsUp() ? 1 : 0;
}

struct IoContextDeleter
{
    void operator()(AVIOContext* pIo) const
    {
        // The buffer may have been replaced by a larger one: free the one it holds now.
        av_freep(&pIo->buffer);
        avio_context_free(&pIo);
    }
};

struct FormatContextDeleter
{
    void operator()(AVFormatContext* pContext) const { avformat_close_input(&pContext); }
};

struct DictionaryDeleter
{
    void operator()(AVDictionary* pDictionary) const { av_dict_free(&pDictionary); }
};

bool IsKnown(AVRational rate)
{
    return rate.num > 0 && rate.den > 0;
}

/// The first stream of moving pictures; cover art is not one.
const AVStream* FirstVideoStream(const AVFormatContext& context)
{
    for (unsigned int nStream = 0; nStream < context.nb_streams; ++nStream)
    {
        const AVStream* pStream = context.streams[nStream];
        if (pStream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (pStream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return pStream;
    }
    return nullptr;
}

// Above this, a rate of one frame per clock tick is the clock's (MPEG's 90 kHz, a millisecond
// clock), not the video's; at or below it, the container's clock ticks once a frame (Ogg, MXF,
// DV, AVI).
constexpr AVRational kMaxTickRate{100, 1};

// The base rate is the finest one all the timestamps seen fit, so a video that slows down or
// drops frames averages below it; below by more than this share, it has no one rate. An average
// above the base says nothing: timestamps read without a decoder (B-frames in MPEG-TS or ASF,
// a millisecond clock over a few frames) give that.
constexpr double kMaxAverageShortfall = 0.01;

/// A rate that says only how fast the container's clock ticks.
bool IsClockRate(AVRational rate, AVRational timeBase)
{
    return av_cmp_q(rate, av_inv_q(timeBase)) == 0 && av_cmp_q(rate, kMaxTickRate) > 0;
}

/// The stream's rate: its base rate (the one ffprobe reports for constant-rate video), the
/// average only where the base is missing. The average alone is wrong where the packets'
/// timestamps are read without a decoder: MPEG-TS with H.264 gives twice the rate.
VideoRateResult RateOf(const AVStream& stream)
{
    const bool bBaseKnown =
        IsKnown(stream.r_frame_rate) && !IsClockRate(stream.r_frame_rate, stream.time_base);
    const bool bAverageKnown =
        IsKnown(stream.avg_frame_rate) && !IsClockRate(stream.avg_frame_rate, stream.time_base);
    if (!bBaseKnown && !bAverageKnown)
        return VideoRateProblemResult(VideoRateProblem::UnknownRate);
    const AVRational rate = bBaseKnown ? stream.r_frame_rate : stream.avg_frame_rate;
    // A variable frame rate (30 then 15, say) has no one rate to give.
    if (bBaseKnown && bAverageKnown &&
        av_q2d(stream.avg_frame_rate) < av_q2d(stream.r_frame_rate) * (1 - kMaxAverageShortfall))
        return VideoRateProblemResult(VideoRateProblem::VariableRate);
    return {VideoRate{rate.num, rate.den}, VideoRateProblem::None, {}};
}

/// A stream that declares more frames than the file has bytes is not to be believed.
bool HasImpossibleFrameCount(const AVStream& stream, std::int64_t nFileSize)
{
    return stream.nb_frames > nFileSize;
}

VideoRateResult ReadRate(CMediaBytes& bytes, const char* szName)
{
    // The library's own messages would reach the terminal or the window's log.
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(kMaxAllocation);

    IoState state{bytes, 0, std::chrono::steady_clock::now() + kDeadline};
    auto* pBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (pBuffer == nullptr)
        return VideoRateProblemResult(VideoRateProblem::CannotOpen, std::strerror(ENOMEM));
    std::unique_ptr<AVIOContext, IoContextDeleter> pIo(
        avio_alloc_context(pBuffer, kIoBufferSize, 0, &state, ReadPacket, nullptr, SeekBytes));
    if (!pIo)
    {
        av_free(pBuffer);
        return VideoRateProblemResult(VideoRateProblem::CannotOpen, std::strerror(ENOMEM));
    }

    AVFormatContext* pRawContext = avformat_alloc_context();
    if (pRawContext == nullptr)
        return VideoRateProblemResult(VideoRateProblem::CannotOpen, std::strerror(ENOMEM));
    pRawContext->pb = pIo.get();
    pRawContext->io_open = RefuseOpen;
    pRawContext->interrupt_callback = {Interrupted, &state};

    AVDictionary* pRawOptions = nullptr;
    av_dict_set(&pRawOptions, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set(&pRawOptions, "protocol_whitelist", "file", 0);
    av_dict_set(&pRawOptions, "probesize", kProbeSize, 0);
    av_dict_set(&pRawOptions, "formatprobesize", kProbeSize, 0);
    av_dict_set(&pRawOptions, "analyzeduration", kAnalyzeDuration, 0);
    // Transport and program streams would read their end for the duration, not needed here.
    av_dict_set(&pRawOptions, "skip_estimate_duration_from_pts", "1", 0);
    av_dict_set(&pRawOptions, "max_streams", "64", 0);
    // No decoder runs: timestamps and headers tell the rate.
    av_dict_set(&pRawOptions, "codec_whitelist", "none", 0);
    std::unique_ptr<AVDictionary, DictionaryDeleter> pOptions(pRawOptions);

    // On failure the library frees the context itself.
    pRawOptions = pOptions.release();
    const int nOpened = avformat_open_input(&pRawContext, szName, nullptr, &pRawOptions);
    pOptions.reset(pRawOptions);
    if (nOpened < 0 && state.TimeIsUp())
        return VideoRateProblemResult(VideoRateProblem::TooSlow);
    if (nOpened < 0)
        return VideoRateProblemResult(VideoRateProblem::NotMedia);
    std::unique_ptr<AVFormatContext, FormatContextDeleter> pContext(pRawContext);
    if (state.TimeIsUp())
        return VideoRateProblemResult(VideoRateProblem::TooSlow);

    const AVStream* pStream = FirstVideoStream(*pContext);
    if (pStream != nullptr && HasImpossibleFrameCount(*pStream, bytes.Size()))
        return VideoRateProblemResult(VideoRateProblem::UnknownRate);
    // The base rate comes from the first packets' timestamps, whatever the headers state. A
    // failure here shows below as no stream or no rate.
    avformat_find_stream_info(pContext.get(), nullptr);
    // Whatever the packets seen by then told, an answer after the deadline is none.
    if (state.TimeIsUp())
        return VideoRateProblemResult(VideoRateProblem::TooSlow);
    pStream = FirstVideoStream(*pContext);
    if (pStream == nullptr)
        return VideoRateProblemResult(VideoRateProblem::NoVideoStream);
    return RateOf(*pStream);
}

} // namespace

VideoFileOpening OpenVideoFile(const std::string& strPath)
{
    RegularFileOpening file = OpenRegularFile(AT_FDCWD, strPath.c_str(), O_RDONLY);
    if (file.notRegular)
        return {-1, VideoRateProblem::NotRegularFile, 0};
    if (!file.fd.IsOpen())
        return {-1, VideoRateProblem::CannotOpen, file.error};
    return {file.fd.Release(), VideoRateProblem::None, 0};
}

VideoRateResult ReadVideoFrameRate(const std::string& strPath)
{
    const VideoFileOpening opening = OpenVideoFile(strPath);
    if (opening.nFd < 0)
        return VideoRateProblemResult(
            opening.eProblem, opening.nError != 0 ? std::strerror(opening.nError) : std::string());
    return ReadVideoFrameRateFromDescriptor(opening.nFd, strPath);
}

VideoRateResult ReadVideoFrameRateFromDescriptor(int nFd, const std::string& strName)
{
    const std::unique_ptr<CMediaBytes> pBytes = DescriptorMediaBytes(nFd);
    if (!pBytes)
        return VideoRateProblemResult(VideoRateProblem::NotRegularFile);
    // The name only hints at the container by its extension; the bytes decide.
    return ReadRate(*pBytes, strName.c_str());
}

VideoRateResult ReadVideoFrameRateFromBytes(std::span<const unsigned char> bytes)
{
    CMemoryMediaBytes memory(bytes);
    return ReadRate(memory, "");
}
