#include "checkers/CancelSignal.h"

#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

TCancelSignal::TCancelSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (fd_ < 0)
        throw std::runtime_error("cannot create an event descriptor");
}

TCancelSignal::~TCancelSignal()
{
    ::close(fd_);
}

void TCancelSignal::Raise()
{
    const uint64_t one = 1;
    // The counter is never read, so it stays readable from now on.
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

bool TCancelSignal::IsRaised() const
{
    pollfd item{fd_, POLLIN, 0};
    return ::poll(&item, 1, 0) > 0;
}
