// A stand-in for quorvane-video-rate that does what its "video" (the file its argument names)
// tells it, so
// that the client's handling of every way a helper can end is tested without a hostile file.

#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
void Write(std::string_view svText)
{
    if (::write(STDOUT_FILENO, svText.data(), svText.size()) < 0)
        std::_Exit(2);
}

/// Never returns: the client must kill it.
[[noreturn]] void WaitForEver()
{
    for (;;)
        ::pause();
}

int OpenDescriptorCount()
{
    int nCount = 0;
    for (int nFd = 0; nFd < 1024; ++nFd)
        if (::fcntl(nFd, F_GETFD) != -1)
            ++nCount;
    return nCount;
}
} // namespace

int main(int argc, char** argv)
{
    // Counted before the video is open: what the helper was given.
    const int nInherited = OpenDescriptorCount();
    const int nVideo = argc > 1 ? ::open(argv[1], O_RDONLY | O_CLOEXEC) : -1;
    std::string strCommand;
    std::array<char, 256> buffer{};
    ssize_t nRead = 0;
    while ((nRead = ::read(nVideo, buffer.data(), buffer.size())) > 0)
        strCommand.append(buffer.data(), static_cast<std::size_t>(nRead));

    if (strCommand == "wait\n")
        WaitForEver();
    if (strCommand == "answer then wait\n")
    {
        Write("rate 25 1\n");
        WaitForEver();
    }
    if (strCommand == "crash\n")
    {
        Write("rate 25 1\n");
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::raise(SIGSEGV);
    }
    if (strCommand == "fail\n")
    {
        Write("rate 25 1\n");
        return 3;
    }
    if (strCommand == "count descriptors\n")
    {
        // The rate's numerator is the number of descriptors open here.
        Write("rate " + std::to_string(nInherited) + " 1\n");
        return 0;
    }
    // Anything else is the answer itself.
    Write(strCommand);
    return 0;
}
