// Runs a program and writes its peak resident memory in KiB to the file named first. A test
// cannot measure its own child: a forked process starts with its parent's memory counted as its
// own, and the count survives exec. This small process's count is what its child starts with.

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: peak_memory OUTPUT PROGRAM [ARGUMENTS]\n");
        return 126;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int nStatus = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &nStatus, 0, &usage) != pid)
        return 126;
    std::FILE* pOut = std::fopen(argv[1], "w");
    if (pOut == nullptr || std::fprintf(pOut, "%ld\n", usage.ru_maxrss) < 0 ||
        std::fclose(pOut) != 0)
        return 126;
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 125;
}
