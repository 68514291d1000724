// Starts a program on the X server of DISPLAY and prints, on one line: the milliseconds from its
// start to the mapping of its first top-level window, its peak resident memory in KiB (after it
// was ended with SIGTERM), and how many FFmpeg libraries (libav*) its process had mapped.
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace
{

int LibavCount(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    for (std::string strLine; std::getline(maps, strLine);)
    {
        const auto nAt = strLine.find("/libav");
        if (nAt != std::string::npos)
            libraries.insert(strLine.substr(nAt));
    }
    return static_cast<int>(libraries.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* pConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(pConnection) != 0)
    {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(pConnection)).data->root;
    // A window manager maps the new top-level's frame, a child of the root.
    const std::uint32_t nMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(pConnection, root, XCB_CW_EVENT_MASK, &nMask);
    std::free(xcb_get_input_focus_reply(pConnection, xcb_get_input_focus(pConnection), nullptr));

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double dMs = -1;
    pollfd fd{xcb_get_file_descriptor(pConnection), POLLIN, 0};
    while (dMs < 0 && poll(&fd, 1, 20000) > 0)
    {
        while (xcb_generic_event_t* pEvent = xcb_poll_for_event(pConnection))
        {
            if ((pEvent->response_type & 0x7f) == XCB_MAP_NOTIFY && dMs < 0)
                dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                start)
                          .count();
            std::free(pEvent);
        }
    }
    const int nLibav = LibavCount(pid);
    kill(pid, SIGTERM);
    int nStatus = 0;
    rusage usage{};
    wait4(pid, &nStatus, 0, &usage);
    xcb_disconnect(pConnection);
    if (dMs < 0)
    {
        std::fprintf(stderr, "%s mapped no window\n", argv[1]);
        return 1;
    }
    std::printf("%.1f %ld %d\n", dMs, usage.ru_maxrss, nLibav);
    return 0;
}
