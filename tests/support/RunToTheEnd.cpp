/*
 * Runs the body in a forked child that writes one byte to a pipe once the body has returned. The
 * parent waits for that byte and the exit status, so a child that exits early fails even with code
 * 0.
 */
#include "RunToTheEnd.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int RunToTheEnd(int argc, char **argv, const std::function<int(int, char **)> &body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        std::perror("RunToTheEnd: pipe");
        return 1;
    }
    // Output still buffered here would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("RunToTheEnd: fork");
        return 1;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // a test run that is killed takes the child along
        const int code = body(argc, argv);
        const char reachedTheEnd = 'E';
        if (::write(pipeFds[1], &reachedTheEnd, 1) != 1)
            return 1;
        ::close(pipeFds[1]);
        return code;
    }
    ::close(pipeFds[1]);
    char marker = 0;
    ssize_t n = 0;
    do
        n = ::read(pipeFds[0], &marker, 1);
    while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "test binary killed by signal %d\n", WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    // If a test calls _Exit(0), the pipe closes without a byte, read returns 0 and the result is
    // 1.
    if (n != 1 || marker != 'E') {
        std::fprintf(stderr, "test binary ended (exit code %d) before its last test had finished\n",
            WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
