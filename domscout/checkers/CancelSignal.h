#pragma once

// A one-shot signal that another thread can raise to cut blocking socket
// waits: its descriptor becomes readable for good once raised, so a poll on
// it together with a socket wakes at once, and every later wait fails too.
class TCancelSignal {
public:
    TCancelSignal();
    ~TCancelSignal();
    TCancelSignal(const TCancelSignal &) = delete;
    TCancelSignal &operator=(const TCancelSignal &) = delete;

    void Raise();
    bool IsRaised() const;
    int Descriptor() const { return fd_; }

private:
    int fd_;
};
